/*
 * Keeps a tree of rectangles: each view owns its subviews through shared pointers and reaches its
 * superview and controller through weak ones. attach and removeFromSuperview change the tree,
 * calling the move hooks and giving up the first responder in the order below. Marking a view for
 * layout installs a main-run-loop observer that runs layoutAllWindows. That pass calls
 * layoutSubviews on marked views top-down, whose base form pins subviews by edge constraints.
 * hitTest and the point conversions walk the tree, taking frame origins and bounds origins (scroll
 * offsets) into account.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/NibProperties.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The layout pass runs as an observer of the main run loop; installed again when tests swap
// the main loop.
std::weak_ptr<foundation::RunLoop> g_layoutLoop;

// Called on every mark; the stored weak loop makes the observer go in once per main loop, and
// again after the main loop is replaced.
void ensureLayoutObserver() {
    auto loop = foundation::RunLoop::mainShared();
    if (g_layoutLoop.lock() == loop) return;
    g_layoutLoop = loop;
    loop->addObserver([] { View::layoutAllWindows(); });
}

// One axis of an edge constraint: the item's origin and length along it, pinned inside the
// superview's bounds that start at `start` and are `length` long.
void pinAlongAxis(const LayoutConstraint& c, double start, double length, double& itemOrigin,
                  double& itemLength) {
    // Example: start 0, length 300, leading 10, trailing 20 give origin 10 and length 270. Only
    // trailing 20 with length 50 gives origin 230. With neither edge nothing changes.
    if (c.leading && c.trailing) {
        itemOrigin = start + *c.leading;
        itemLength = length - *c.leading - *c.trailing;
    } else if (c.leading) {
        itemOrigin = start + *c.leading;
    } else if (c.trailing) {
        itemOrigin = start + length - *c.trailing - itemLength;
    }
}

void layoutTree(View& view) {
    view.layoutIfNeeded();
    // The copy keeps the loop valid, and the superview check skips children that a layout moved
    // elsewhere.
    auto children = view.subviews();  // a layout may change the list
    for (auto& child : children) {
        if (child->superview().get() == &view) layoutTree(*child);
    }
}

}  // namespace

View::View(const Rect& frame) : frame_(frame) {}

View::~View() = default;

std::shared_ptr<View> View::create(const Rect& frame) { return std::make_shared<View>(frame); }

// Only a real change is noted for animation, and only a new size relayouts the subtree; a pure
// move marks nothing.
void View::setFrame(const Rect& frame) {
    bool resized = frame.size != frame_.size;
    if (frame != frame_) Animation::noteChange(*this);
    frame_ = frame;
    if (resized) setNeedsLayoutBelow();
}

void View::setNeedsLayoutBelow() {
    // A new size reaches every view below, as views fitted to an ancestor fit themselves in
    // their own layoutSubviews.
    setNeedsLayout();
    std::vector<View*> stack{this};
    while (!stack.empty()) {
        View* v = stack.back();
        stack.pop_back();
        v->needsLayout_ = true;
        for (auto& child : v->subviews_) stack.push_back(child.get());
    }
}

void View::setBounds(const Rect& bounds) {
    Rect f = frame_;
    // The size changes around the centre, as the platform does.
    f.origin.x += (f.size.width - bounds.size.width) / 2;
    f.origin.y += (f.size.height - bounds.size.height) / 2;
    f.size = bounds.size;
    boundsOrigin_ = bounds.origin;
    setFrame(f);
}

void View::setCenter(Point center) {
    Rect f = frame_;
    f.origin = {center.x - f.size.width / 2, center.y - f.size.height / 2};
    setFrame(f);
}

void View::setAlpha(double alpha) {
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha != alpha_) Animation::noteChange(*this);
    alpha_ = alpha;
}

bool View::isDescendantOf(const View& ancestor) const {
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        if (v == &ancestor) return true;
    }
    return false;
}

std::shared_ptr<View> View::root() {
    std::shared_ptr<View> v = self();
    while (auto up = v->superview()) v = up;
    return v;
}

std::shared_ptr<Window> View::window() const {
    auto v = std::const_pointer_cast<View>(self());
    while (v) {
        if (auto w = std::dynamic_pointer_cast<Window>(v)) return w;
        v = v->superview();
    }
    return nullptr;
}

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) { attach(view, index); }

void View::attach(const std::shared_ptr<View>& view, size_t index) {
    if (!view) return;
    // Also catches adding a view to itself, as isDescendantOf counts the view itself.
    if (isDescendantOf(*view)) {
        // Adding a view to itself or to its own subtree would make a cycle.
        foundation::Log::line("View: refused to add a view inside its own subtree");
        return;
    }
    auto me = self();
    // A view already here is only reordered, without move hooks or layout marks. Erasing it shifts
    // later slots, hence the decrement. Example: [A,B,C], A to index 3: old 0, index 2, result
    // [B,C,A].
    if (view->superview().get() == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        size_t old = static_cast<size_t>(it - subviews_.begin());
        subviews_.erase(it);
        if (index > old) --index;
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
        return;
    }
    view->willMoveToSuperview(this);
    // A subview moved within its own window keeps its first responder; any other move gives it up.
    if (auto from = view->window(); from && from != window()) view->resignFirstResponderWithin();
    view->detachFromSuperview();
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = me;
    view->setNeedsLayout();
    setNeedsLayout();
    didAddSubview(view.get());
    view->didMoveToSuperview();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    if (view && view->superview().get() == this) attach(view, subviews_.size());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    if (view && view->superview().get() == this) attach(view, 0);
}

void View::detachFromSuperview() {
    auto parent = superview_.lock();
    if (!parent) return;
    // The parent hears of the removal while the view is still in its list.
    parent->willRemoveSubview(this);
    auto& list = parent->subviews_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& v) { return v.get() == this; });
    if (it != list.end()) list.erase(it);
    superview_.reset();
}

void View::removeFromSuperview() {
    // Held so the view outlives its own detach and the didMoveToSuperview call after it.
    auto keep = weak_from_this().lock();  // the superview may hold the last reference
    if (!superview_.lock()) return;
    willMoveToSuperview(nullptr);
    resignFirstResponderWithin();
    detachFromSuperview();
    didMoveToSuperview();
}

void View::resignFirstResponderWithin() {
    // As on the platform, a focused field does not stay focused outside its window: the
    // keyboard goes down with its will-hide notification.
    auto holder = std::dynamic_pointer_cast<View>(currentFirstResponder());
    // Only a responder inside this subtree resigns; focus elsewhere stays.
    if (holder && holder->isDescendantOf(*this)) holder->resignFirstResponder();
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    ensureLayoutObserver();
}

void View::layoutIfNeeded() {
    if (!needsLayout_) return;
    // Cleared before layoutSubviews, so a layout that marks this view again leaves it marked for
    // the next round.
    needsLayout_ = false;
    layoutSubviews();
}

void View::layoutSubviews() { applyConstraints(); }

void View::layoutAllWindows() {
    if (!Application::exists()) return;
    // A few rounds: a layout may mark views that were already passed.
    for (int round = 0; round < 4; ++round) {
        bool again = false;
        for (auto& window : Application::shared().windows()) {
            layoutTree(*window);
        }
        for (auto& window : Application::shared().windows()) {
            std::vector<View*> stack{window.get()};
            while (!stack.empty() && !again) {
                View* v = stack.back();
                stack.pop_back();
                if (v->needsLayout_) again = true;
                for (auto& c : v->subviews_) stack.push_back(c.get());
            }
        }
        if (!again) return;
    }
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool on) {
    translatesMask_ = on;
    // The parent's constraints decide this view's frame, so the parent relayouts.
    if (auto parent = superview()) parent->setNeedsLayout();
}

void View::addConstraints(const std::vector<LayoutConstraint>& constraints) {
    constraints_.insert(constraints_.end(), constraints.begin(), constraints.end());
    setNeedsLayout();
}

void View::applyConstraints() {
    Rect b = bounds();
    for (const auto& c : constraints_) {
        auto item = c.item.lock();
        // Skips items that are gone, are no longer direct subviews, or still translate their mask.
        if (!item || item->superview().get() != this || item->translatesMask_) continue;
        Rect f = item->frame();
        if (c.axis == LayoutConstraint::Axis::Horizontal) {
            pinAlongAxis(c, b.origin.x, b.size.width, f.origin.x, f.size.width);
        } else {
            pinAlongAxis(c, b.origin.y, b.size.height, f.origin.y, f.size.height);
        }
        // setFrame only on a change; a new size marks the item's subtree for layout.
        if (f != item->frame()) item->setFrame(f);
    }
}

bool View::pointInside(Point point) const { return bounds().contains(point); }

std::shared_ptr<View> View::hitTest(Point point) {
    // Hidden, nearly transparent, non-interactive or animating views and all their subviews take
    // no hits.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || isAnimating()) return nullptr;
    if (!pointInside(point)) return nullptr;
    auto ordered = subviewsInDrawingOrder();
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        const View& child = **it;
        // Into the child's coordinates: less its frame origin, plus its scroll offset. Example:
        // frame origin 50,40, bounds origin 0,100, point 60,50 gives 10,110.
        Point local{point.x - child.frame_.origin.x + child.boundsOrigin_.x,
                    point.y - child.frame_.origin.y + child.boundsOrigin_.y};
        if (auto hit = (*it)->hitTest(local)) return hit;
    }
    // No subview took the point, so this view answers.
    return self();
}

Point View::originInRoot() const {
    // Each step up: the frame origin in the parent, less this view's own scroll offset. The
    // root's own frame and offset are not part of its coordinate space.
    Point p;
    for (const View* v = this;;) {
        auto parent = v->superview_.lock();
        if (!parent) break;
        p.x += v->frame_.origin.x - v->boundsOrigin_.x;
        p.y += v->frame_.origin.y - v->boundsOrigin_.y;
        v = parent.get();
    }
    return p;
}

Point View::convertPointToView(Point point, const View* target) const {
    Point origin = originInRoot();
    Point inRoot{point.x + origin.x, point.y + origin.y};
    // A null target answers root coordinates.
    if (!target) return inRoot;
    Point t = target->originInRoot();
    return {inRoot.x - t.x, inRoot.y - t.y};
}

Point View::convertPointFromView(Point point, const View* source) const {
    // A null source means the point is already in root coordinates.
    Point inRoot = source ? source->convertPointToView(point, nullptr) : point;
    Point origin = originInRoot();
    return {inRoot.x - origin.x, inRoot.y - origin.y};
}

Rect View::convertRectToView(const Rect& rect, const View* target) const {
    // Only the origin is converted; the size is kept as is.
    return {convertPointToView(rect.origin, target), rect.size};
}

std::shared_ptr<View> View::viewWithIdentifier(const std::string& identifier) {
    // Depth first in tree order, this view before its subviews; the first match wins.
    if (identifier_ == identifier) return self();
    for (auto& child : subviews_) {
        if (auto found = child->viewWithIdentifier(identifier)) return found;
    }
    return nullptr;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    // Views keep the default tag 0, so asking for 0 usually answers this view.
    if (tag_ == tag) return self();
    for (auto& child : subviews_) {
        if (auto found = child->viewWithTag(tag)) return found;
    }
    return nullptr;
}

std::vector<std::shared_ptr<View>> View::subviewsInDrawingOrder() const {
    auto ordered = subviews_;
    // stable_sort keeps tree order among equal z positions.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a->zPosition_ < b->zPosition_; });
    return ordered;
}

bool View::isVisibleInTree() const {
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        if (v->hidden_ || v->alpha_ < 0.01) return false;
    }
    return true;
}

std::shared_ptr<Responder> View::nextResponder() const {
    // The controller whose root view this is comes before the superview.
    if (auto controller = controller_.lock()) return controller;
    return superview();
}

void View::registerNibClass(NibRegistry& registry) {
    using foundation::Value;
    registry.add<View>()
        .property("backgroundColor", nib::color<View>(&View::setBackgroundColor))
        .property("alpha", nib::number<View>(&View::setAlpha))
        .property("zPosition", nib::number<View>(&View::setZPosition))
        .property("hidden", nib::flag<View>(&View::setHidden))
        .property("clipsToBounds", nib::flag<View>(&View::setClipsToBounds))
        .property("userInteractionEnabled", nib::flag<View>(&View::setUserInteractionEnabled))
        .property("tag", [](View& view, const Value& v, std::string& error) {
            // A value that is not a number fails the property, with error filled in by needNumber.
            if (!nib::needNumber(v, error)) return false;
            view.setTag(v.intValue());
            return true;
        });
}

}  // namespace ui
