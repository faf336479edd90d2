#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

namespace ui {

Window::Window(const Rect& frame) : View(frame) { setHidden(true); }

std::shared_ptr<Window> Window::create(const Rect& frame) {
    auto window = std::make_shared<Window>(frame);
    Application::shared().addWindow(window);
    return window;
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    bool visible = !isHidden();
    auto old = root_;
    if (old) {
        if (visible) old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded()) old->view()->removeFromSuperview();
        if (visible) old->endAppearanceTransition();
    }
    root_ = std::move(controller);
    if (!root_) return;
    if (visible) root_->beginAppearanceTransition(true, false);
    auto view = root_->view();
    view->setFrame(bounds());
    insertSubview(view, 0);
    if (visible) root_->endAppearanceTransition();
    if (isKeyWindow()) Application::shared().updateInterfaceOrientation();
}

void Window::makeKeyAndVisible() {
    bool wasHidden = isHidden();
    Application::shared().addWindow(std::static_pointer_cast<Window>(self()));
    Application::shared().setKeyWindow(std::static_pointer_cast<Window>(self()));
    if (!wasHidden) return;
    Application::shared().updateInterfaceOrientation();
    auto shown = mainViewController();
    if (shown) shown->beginAppearanceTransition(true, false);
    setHidden(false);
    if (shown) shown->endAppearanceTransition();
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

std::shared_ptr<ViewController> Window::mainViewController() const {
    if (root_) return root_;
    // Without a root controller, the controller of the window's first view answers, as
    // systems before 6 ask it. While it presents a screen its view has left the window and the
    // first view is the presented one's: the controller that presented it still answers.
    for (auto& view : subviews()) {
        auto controller = view->viewController();
        if (!controller) continue;
        while (auto presenter = controller->presentingViewController()) controller = presenter;
        return controller;
    }
    return nullptr;
}

std::shared_ptr<ViewController> Window::topViewController() const {
    auto top = mainViewController();
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

std::shared_ptr<View> Window::sendTap(Point point) {
    if (isHidden() || Application::shared().isIgnoringInteractionEvents()) return nullptr;
    // Each receiver is held while it runs: its action may remove it, or this window's tree.
    for (auto receiver = hitTest(point); receiver; receiver = receiver->superview()) {
        if (receiver->handleTap(receiver->convertPointFromView(point, this))) return receiver;
    }
    return nullptr;
}

std::shared_ptr<Responder> Window::nextResponder() const { return nullptr; }

void Window::layoutSubviews() {
    View::layoutSubviews();
    for (auto& view : subviews()) {
        if (view->viewController() && view->frame() != bounds()) view->setFrame(bounds());
    }
}

}  // namespace ui
