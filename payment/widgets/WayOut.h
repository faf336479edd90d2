#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/View.h"

// Whether a modal's button can take the person out of it, as loaded from a nib that may be
// damaged on disk.
enum class WayOut {
    Usable,
    Missing,         // no button
    SendsNothing,    // disabled, or no action on a tap
    SendsElsewhere,  // its nib action is not one of the owner's own leaving actions
    CannotBeTapped,  // hidden, covered, empty or outside `root`
};

// `button` as laid out inside `root`: a tap at its centre must reach it, and the nib's
// `actions` must send one of `selectors` from it to `owner`.
WayOut wayOutThrough(const std::shared_ptr<ui::Button>& button, ui::View& root,
                     const ui::Responder* owner, const std::vector<ui::NibLoader::Action>& actions,
                     std::initializer_list<std::string_view> selectors);
