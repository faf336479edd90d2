/*
 * Keeps a stack of child controllers and shows the top one's view in its own view, under a
 * fixed-height bar. Push, pop and pop-to-root change stack_ first and then go through transition.
 * That step inserts the new view, sends the appearance calls and the delegate's will/did calls,
 * and detaches removed children only when the move finishes, either at once or after kPushDuration
 * on the main run loop. moving_ stays set for the whole move and makes further pushes and pops be
 * refused. setViewControllers swaps the stack without animation and without delegate calls.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NibProperties.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

// The navigation controller's own view: its content follows its size.
class NavigationView : public View {
public:
    explicit NavigationView(const Rect& frame) : View(frame) {}
    std::string className() const override { return "NavigationView"; }
    // Laying out the controller's view also re-lays the bar and the top view, so resizing the
    // navigation view keeps its content in step.
    void layoutSubviews() override {
        View::layoutSubviews();
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(viewController())) {
            nav->layoutContent();
        }
    }
};

}  // namespace

std::shared_ptr<NavigationController> NavigationController::create(
    std::shared_ptr<ViewController> root) {
    auto nav = std::make_shared<NavigationController>();
    if (root) nav->setViewControllers({std::move(root)});
    return nav;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    if (auto presented = presentedViewController()) return presented;
    return topViewController();
}

void NavigationController::loadView() {
    // The view starts at the main screen's bounds; later sizes come through layoutSubviews.
    auto view = std::make_shared<NavigationView>(Screen::main().bounds());
    setView(view);
}

void NavigationController::viewDidLoad() {
    auto bar = navigationBar();
    view()->addSubview(bar);
    // Index 0 puts the top controller's view below the bar added just before.
    if (auto top = topViewController()) view()->insertSubview(top->view(), 0);
    layoutContent();
}

std::shared_ptr<View> NavigationController::navigationBar() {
    // The bar is made lazily and only once. It takes its hidden state from barHidden_, so hiding
    // the bar before it exists still applies.
    if (!bar_) {
        bar_ = View::create();
        bar_->setIdentifier("navigationBar");
        bar_->setBackgroundColor(Color::rgb(0xf7f7f7));
        bar_->setHidden(barHidden_);
    }
    return bar_;
}

Rect NavigationController::contentFrame() {
    Rect b = view()->bounds();
    if (barHidden_) return b;
    // Example: 320×480 bounds with the bar shown give a content frame at y 44 with height 436.
    // Bounds shorter than the bar give a height of 0 rather than a negative one.
    return {b.origin.x, b.origin.y + kBarHeight, b.size.width,
            std::max(0.0, b.size.height - kBarHeight)};
}

void NavigationController::layoutContent() {
    // Also reached from setNavigationBarHidden before the view exists, hence this check.
    if (!isViewLoaded()) return;
    Rect b = view()->bounds();
    navigationBar()->setFrame({b.origin.x, b.origin.y, b.size.width, kBarHeight});
    if (auto top = topViewController(); top && top->isViewLoaded()) {
        // Only a top view that this view still holds is resized, so a view moved elsewhere is left
        // alone.
        if (top->view()->superview() == view()) top->view()->setFrame(contentFrame());
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
    barHidden_ = hidden;
    if (bar_) bar_->setHidden(hidden);
    layoutContent();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearingChildren() const {
    // During a move, transition sends its own appearance calls, so no child is reported then.
    if (moving_ || stack_.empty()) return {};
    return {stack_.back()};
}

void NavigationController::setViewControllers(
    std::vector<std::shared_ptr<ViewController>> controllers) {
    auto old = topViewController();
    // Controllers leaving the stack lose their parent now; those kept in the new list keep it.
    for (auto& c : stack_) {
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            c->setParentViewController(nullptr);
        }
    }
    stack_.clear();
    auto me = std::static_pointer_cast<ViewController>(shared_from_this());
    for (auto& c : controllers) {
        // Null entries and repeats are dropped, so the stack holds each controller at most once.
        if (!c || std::find(stack_.begin(), stack_.end(), c) != stack_.end()) continue;
        c->setParentViewController(me);
        stack_.push_back(c);
    }
    auto top = topViewController();
    // Appearance calls and view changes happen only when the view is loaded and the top controller
    // actually changes.
    if (!isViewLoaded() || top == old) return;
    bool shown = isVisible();
    // Begin and end calls are paired around the view swap, always non-animated.
    if (shown && old) old->beginAppearanceTransition(false, false);
    if (shown && top) top->beginAppearanceTransition(true, false);
    if (old && old->isViewLoaded() && old->view()->superview() == view()) {
        old->view()->removeFromSuperview();
    }
    if (top) {
        // Inserted at index 0, below the bar, and sized to the content area.
        view()->insertSubview(top->view(), 0);
        top->view()->setFrame(contentFrame());
    }
    if (shown && old) old->endAppearanceTransition();
    if (shown && top) top->endAppearanceTransition();
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller,
                                              bool animated) {
    if (!controller) return;
    if (moving_) {
        foundation::Log::line("NavigationController: push refused while a transition runs");
        return;
    }
    // A controller that already has a parent or a presenter, or the navigation controller itself,
    // is refused. This keeps one controller from sitting in two places.
    if (controller->parentViewController() || controller->presentingViewController() ||
        controller.get() == this) {
        foundation::Log::line(
            "Pushing the same view controller instance more than once is not "
            "supported (" +
            controller->className() + ")");
        return;
    }
    auto from = topViewController();
    controller->setParentViewController(
        std::static_pointer_cast<ViewController>(shared_from_this()));
    // The stack changes before the transition, so topViewController already answers with the new
    // controller while the move runs.
    stack_.push_back(controller);
    transition(from, controller, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    if (moving_ || stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    stack_.pop_back();
    // Example: the stack [A, B, C] pops C and moves from C to B. C loses its parent when the move
    // finishes, or at once if the view is not loaded.
    transition(popped, stack_.back(), animated, {popped});
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(
    bool animated) {
    if (moving_ || stack_.size() < 2) return {};
    auto from = stack_.back();
    // Every controller above the root is returned in stack order, but only the old top's view is
    // moved out.
    std::vector<std::shared_ptr<ViewController>> popped(stack_.begin() + 1, stack_.end());
    stack_.resize(1);
    transition(from, stack_.front(), animated, popped);
    return popped;
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated,
                                      std::vector<std::shared_ptr<ViewController>> removed) {
    if (!isViewLoaded()) {
        // Nothing shows yet: the stack change is all there is.
        for (auto& c : removed) c->setParentViewController(nullptr);
        return;
    }
    // shown also counts a navigation controller that is itself appearing or disappearing, so its
    // children get appearance calls then. Animation needs the controller to be fully visible.
    bool shown = isVisible() || isBeingTransitioned();
    bool animate = animated && isVisible();
    auto me = std::static_pointer_cast<NavigationController>(shared_from_this());
    // The delegate hears willShow before any appearance call or view change.
    if (auto d = delegate()) d->willShowViewController(*this, *to, animate);
    if (shown && from) from->beginAppearanceTransition(false, animate);
    if (shown) to->beginAppearanceTransition(true, animate);
    auto toView = to->view();
    toView->setFrame(contentFrame());
    if (from && from->isViewLoaded() && from->view()->superview() == view()) {
        // Below the bar, above the old view.
        view()->insertSubview(toView, 1);
    } else {
        view()->insertSubview(toView, 0);
    }

    // finish holds a strong reference to the navigation controller, so it stays alive until a
    // scheduled move completes. moving_ is cleared first, so didShowViewController may push or pop
    // again.
    auto finish = [me, from, to, shown, animate, removed = std::move(removed)]() {
        me->moving_ = false;
        if (from && from->isViewLoaded() && from->view()->superview() == me->view()) {
            from->view()->removeFromSuperview();
        }
        if (shown && from) from->endAppearanceTransition();
        if (shown) to->endAppearanceTransition();
        for (auto& c : removed) c->setParentViewController(nullptr);
        if (auto d = me->delegate()) d->didShowViewController(*me, *to, animate);
    };
    // Set before the non-animated path as well, where finish clears it at once.
    moving_ = true;
    if (!animate) {
        finish();
        return;
    }
    // Touches are ignored while an animated move runs and are accepted again just before finish.
    Application::shared().beginIgnoringInteractionEvents();
    foundation::RunLoop::main().schedule(foundation::seconds(kPushDuration), [finish] {
        Application::shared().endIgnoringInteractionEvents();
        finish();
    });
}

int NavigationController::supportedInterfaceOrientations() const {
    if (auto d = delegate()) {
        // shared_from_this on a const object yields a const pointer; the casts give the delegate
        // the non-const reference it takes.
        auto self = std::const_pointer_cast<NavigationController>(
            std::static_pointer_cast<const NavigationController>(shared_from_this()));
        if (auto answer = d->navigationControllerSupportedInterfaceOrientations(*self)) {
            return *answer;
        }
    }
    return ViewController::supportedInterfaceOrientations();
}

bool NavigationController::shouldAutorotate() const {
    // With an empty stack, rotation is allowed.
    if (auto top = topViewController()) return top->shouldAutorotate();
    return true;
}

bool NavigationController::shouldAutorotateToInterfaceOrientation(
    InterfaceOrientation orientation) const {
    if (auto top = topViewController())
        return top->shouldAutorotateToInterfaceOrientation(orientation);
    return ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

void NavigationController::registerNibClass(NibRegistry& registry) {
    registry.add<NavigationController, ViewController>();
}

}  // namespace ui
