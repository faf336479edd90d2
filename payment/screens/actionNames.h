#pragma once

#include <array>
#include <string>

// The action names indexed by pay type; also the base names of the channel buttons' images.
inline constexpr std::array<const char*, 8> actionNames = {
    "ActNone", "btn_alipay", "btn_weixin", "btn_union",
    "btn_mo9", "btn_mobile", "btn_gamecard", "btn_yibao"};

// The position of `name` in actionNames, or -1.
int actionTypeForName(const std::string& name);
