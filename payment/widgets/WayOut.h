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

// Lays out every view of `root`'s subtree at its present size, as the layout pass will before
// the view is shown: a nested view fitted to its container is only placed by its container's
// own layout.
void layOutWhole(ui::View& root);

// `button` as laid out inside `root` (the whole subtree is laid out first): a tap at its centre
// must reach it, and the nib's `actions` must send one of `selectors` from it to `owner`.
WayOut wayOutThrough(const std::shared_ptr<ui::Button>& button, ui::View& root,
                     const ui::Responder* owner, const std::vector<ui::NibLoader::Action>& actions,
                     std::initializer_list<std::string_view> selectors);

// The way out by `selector`: through any button the nib wires to that action of `owner`, found
// from the nib's connected actions rather than from outlets (which a memory warning clears while
// the views stay). When no such button is usable, the answer says what is wrong with the first
// of them or, when there is none, with `named`, the button the nib meant for it.
WayOut wayOutBy(std::string_view selector, ui::View& root, const ui::Responder* owner,
                const std::vector<ui::NibLoader::Action>& actions,
                const std::shared_ptr<ui::Button>& named);
