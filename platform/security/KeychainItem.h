#pragma once

#include <optional>
#include <string>

namespace security {

// A generic-password item: the account names it; the text lives in the generic attribute.
struct KeychainItem {
    std::string account;
    std::optional<std::string> generic;
    std::optional<std::string> service;

    bool operator==(const KeychainItem&) const = default;
};

}  // namespace security
