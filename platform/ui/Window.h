#pragma once
// Stands for the platform's window: the root of a view tree with a root view controller and
// key status, which delivers taps to the views under them; leaves out window levels, screens
// other than the main one, rotation transforms and touch phases (a window that fills the
// screen takes the interface orientation's shape instead of a transform).

#include <memory>

#include "platform/ui/View.h"

namespace ui {

class ViewController;

class Window : public View {
public:
    explicit Window(const Rect& frame);
    // Makes a window and registers it with the application (windows start hidden).
    static std::shared_ptr<Window> create(const Rect& frame);

    std::string className() const override { return "Window"; }

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // The controller's view fills the window; when the window is visible the old root
    // disappears and the new one appears.
    void setRootViewController(std::shared_ptr<ViewController> controller);

    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // The controller on top: the root's last presented controller, or the root. A window
    // filled with plain subviews answers through the controller of its first such view.
    std::shared_ptr<ViewController> topViewController() const;
    // The controller that speaks for the window: the root, else the controller of the window's
    // first view (systems before 6 fill windows with plain subviews). It gets the appearance
    // callbacks when the window shows.
    std::shared_ptr<ViewController> mainViewController() const;

    // A tap at a point in the window's coordinates, delivered as the touch system does: the
    // view the hit test finds is offered it first, then its superviews, until one takes it.
    // Answers the view that took it; none when nothing did, the window is hidden or the
    // application ignores touches.
    std::shared_ptr<View> sendTap(Point point);

    std::shared_ptr<Responder> nextResponder() const override;
    // The controllers' views placed in the window fill it, as they follow its size.
    void layoutSubviews() override;

private:
    std::shared_ptr<ViewController> root_;
};

}  // namespace ui
