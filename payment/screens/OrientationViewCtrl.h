#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

// Keeps a payment screen in landscape whatever the application's own rules are, gives it a
// landscape frame and shows the status bar while it is visible.
class OrientationViewCtrl : public ui::ViewController, public ui::NavigationControllerDelegate {
public:
    using ui::ViewController::ViewController;
    std::string className() const override { return "OrientationViewCtrl"; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void adjustFrameForLanscape();

    bool shouldAutorotate() const override { return true; }
    bool shouldAutorotateToInterfaceOrientation(
        ui::InterfaceOrientation orientation) const override;
    int supportedInterfaceOrientations() const override;
    std::optional<int> navigationControllerSupportedInterfaceOrientations(
        ui::NavigationController& navigationController) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation) override {}
    ui::StatusBarStyle preferredStatusBarStyle() const override;
    bool prefersStatusBarHidden() const override { return false; }

    // The platform's version text read as a number.
    static double systemVersion();
    // The main screen's bounds with the longer side as the width.
    static ui::Rect landscapeFrame();
};
