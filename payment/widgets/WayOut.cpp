/*
 * Judges whether a button loaded from a nib can really close a modal. wayOutThrough checks, in
 * order, that the button exists, is enabled with a touch-up action, is wired by the nib to one of
 * the owner's leaving selectors, sits under root, and, after layOutWhole has laid out the subtree,
 * is what a hit test at its centre reaches; the first failing check names the answer. wayOutBy
 * tries each button the nib wires to one selector of the owner and answers Usable for the first
 * that passes.
 */
#include "payment/widgets/WayOut.h"

#include <algorithm>
#include <optional>

namespace {

// A layout may move views that were already passed; the window's layout pass takes as many.
constexpr int kLayoutRounds = 4;

// Depth-first over the subtree with an explicit stack, stopping at the first view still waiting
// for layout.
bool anyNeedsLayout(ui::View& root) {
    std::vector<ui::View*> stack{&root};
    while (!stack.empty()) {
        ui::View* v = stack.back();
        stack.pop_back();
        if (v->needsLayout()) return true;
        for (auto& child : v->subviews()) stack.push_back(child.get());
    }
    return false;
}

}  // namespace

void layOutWhole(ui::View& root) {
    // Repeats while any view still needs layout, for at most kLayoutRounds passes, so a layout
    // that dirties a view already passed is caught by the next round.
    for (int round = 0; round < kLayoutRounds && anyNeedsLayout(root); ++round) {
        // Parents before children: a container places its subviews before they lay out theirs.
        std::vector<std::shared_ptr<ui::View>> stack{root.self()};
        while (!stack.empty()) {
            auto v = std::move(stack.back());
            stack.pop_back();
            v->layoutIfNeeded();
            // A layout may change the list; only views still below `root` are laid out.
            auto children = v->subviews();
            // Pushed in reverse so they pop in order, the first subview first.
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                if ((*it)->superview() == v) stack.push_back(*it);
            }
        }
    }
}

WayOut wayOutThrough(const std::shared_ptr<ui::Button>& button, ui::View& root,
                     const ui::Responder* owner, const std::vector<ui::NibLoader::Action>& actions,
                     std::initializer_list<std::string_view> selectors) {
    if (!button) return WayOut::Missing;
    if (!button->isEnabled() || button->actionCount(ui::ControlEvent::TouchUpInside) == 0)
        return WayOut::SendsNothing;
    // An action counts only while its source and target are alive and are this button and owner,
    // and its selector is one of those given.
    const bool leaves = std::any_of(actions.begin(), actions.end(), [&](const auto& a) {
        return a.source.lock() == button && a.target.lock().get() == owner &&
               std::find(selectors.begin(), selectors.end(), a.selector) != selectors.end();
    });
    if (!leaves) return WayOut::SendsElsewhere;
    if (!button->isDescendantOf(root)) return WayOut::CannotBeTapped;
    layOutWhole(root);
    // The centre is converted into root's coordinates; the hit must be the button itself or a view
    // inside it, otherwise the answer is CannotBeTapped.
    auto hit = root.hitTest(button->convertPointToView(button->bounds().center(), &root));
    if (!hit || !hit->isDescendantOf(*button)) return WayOut::CannotBeTapped;
    return WayOut::Usable;
}

WayOut wayOutBy(std::string_view selector, ui::View& root, const ui::Responder* owner,
                const std::vector<ui::NibLoader::Action>& actions,
                const std::shared_ptr<ui::Button>& named) {
    std::optional<WayOut> first;
    for (const auto& a : actions) {
        if (a.selector != selector || a.target.lock().get() != owner) continue;
        auto button = std::dynamic_pointer_cast<ui::Button>(a.source.lock());
        if (!button) continue;
        const WayOut way = wayOutThrough(button, root, owner, actions, {selector});
        if (way == WayOut::Usable) return way;
        // Only the first failure is kept: a disabled first button (SendsNothing) and a covered
        // second one (CannotBeTapped) give SendsNothing.
        if (!first) first = way;
    }
    if (first) return *first;
    // Reached only when no live button is wired by the nib to this selector of owner.
    return wayOutThrough(named, root, owner, actions, {selector});
}
