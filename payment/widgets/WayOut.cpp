#include "payment/widgets/WayOut.h"

#include <algorithm>

WayOut wayOutThrough(const std::shared_ptr<ui::Button>& button, ui::View& root,
                     const ui::Responder* owner, const std::vector<ui::NibLoader::Action>& actions,
                     std::initializer_list<std::string_view> selectors) {
    if (!button) return WayOut::Missing;
    if (!button->isEnabled() || button->actionCount(ui::ControlEvent::TouchUpInside) == 0)
        return WayOut::SendsNothing;
    const bool leaves = std::any_of(actions.begin(), actions.end(), [&](const auto& a) {
        return a.source.lock() == button && a.target.lock().get() == owner &&
               std::find(selectors.begin(), selectors.end(), a.selector) != selectors.end();
    });
    if (!leaves) return WayOut::SendsElsewhere;
    if (!button->isDescendantOf(root)) return WayOut::CannotBeTapped;
    auto hit = root.hitTest(button->convertPointToView(button->bounds().center(), &root));
    if (!hit || !hit->isDescendantOf(*button)) return WayOut::CannotBeTapped;
    return WayOut::Usable;
}
