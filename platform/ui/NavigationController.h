#pragma once
// Stands for the platform's navigation controller: a stack of controllers with animated push
// and pop, a bar that can be hidden and a delegate; leaves out the toolbar, bar items, back
// button titles and interactive pop.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController&, ViewController&, bool /*animated*/) {
    }
    virtual void didShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
    // None: not implemented, the navigation controller answers for itself.
    virtual std::optional<int> navigationControllerSupportedInterfaceOrientations(
        NavigationController&) {
        return std::nullopt;
    }
};

class NavigationController : public ViewController {
public:
    NavigationController() = default;
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root);

    UI_NIB_CLASS(NavigationController);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    std::shared_ptr<ViewController> topViewController() const;
    // The top controller, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    // Refused with a log line: a controller already in a stack, or a push or pop while one is
    // running. Animated moves take kPushDuration on the main run loop.
    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    bool isMoving() const { return moving_; }

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    std::shared_ptr<View> navigationBar();

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<NavigationControllerDelegate>& d) { delegate_ = d; }

    // The delegate's answer when it gives one, else the platform default.
    int supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    // Before system 6 the top controller answers for the stack.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const override;

    void loadView() override;
    void viewDidLoad() override;
    void layoutContent();
    std::vector<std::shared_ptr<ViewController>> appearingChildren() const override;

    static constexpr double kPushDuration = 0.35;
    static constexpr double kBarHeight = 44;

private:
    // The content area: the view's bounds below the bar when the bar shows.
    Rect contentFrame();
    void transition(const std::shared_ptr<ViewController>& from,
                    const std::shared_ptr<ViewController>& to, bool animated,
                    std::vector<std::shared_ptr<ViewController>> removed);

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::shared_ptr<View> bar_;
    bool barHidden_ = false;
    bool moving_ = false;
};

}  // namespace ui
