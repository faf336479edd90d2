/*
 * Holds a payment screen in landscape. At load its view gets the screen's bounds with the long
 * side as the width, and rotation is allowed only to the two landscape orientations. Before
 * version 6 the orientation masks answer 0. While the screen is visible the status bar shows, in
 * light content from version 7 on, and it is hidden again when the screen is about to leave.
 */
#include "payment/screens/OrientationViewCtrl.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

double OrientationViewCtrl::systemVersion() { return ui::Device::current().systemVersionNumber(); }

void OrientationViewCtrl::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // From version 7 on, scroll view insets are not adjusted for the bars.
    if (systemVersion() >= 7) setAutomaticallyAdjustsScrollViewInsets(false);
    adjustFrameForLanscape();
}

void OrientationViewCtrl::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    auto& app = ui::Application::shared();
    app.setStatusBarHidden(false);
    app.setStatusBarStyle(systemVersion() >= 7 ? 1 : 0, false);
}

void OrientationViewCtrl::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    ui::Application::shared().setStatusBarHidden(true);
}

ui::Rect OrientationViewCtrl::landscapeFrame() {
    ui::Rect screen = ui::Screen::main().bounds();
    double longSide = std::max(screen.width(), screen.height());
    double shortSide = std::min(screen.width(), screen.height());
    // Example: bounds of 320×568 become 568×320, with the origin kept.
    return {screen.origin, {longSide, shortSide}};
}

void OrientationViewCtrl::adjustFrameForLanscape() { view()->setFrame(landscapeFrame()); }

bool OrientationViewCtrl::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const {
    return orientation == ui::InterfaceOrientation::LandscapeRight ||
           orientation == ui::InterfaceOrientation::LandscapeLeft;
}

int OrientationViewCtrl::supportedInterfaceOrientations() const {
    return systemVersion() >= 6 ? ui::kOrientationMaskLandscape : 0;
}

std::optional<int> OrientationViewCtrl::navigationControllerSupportedInterfaceOrientations(
    ui::NavigationController& navigationController) {
    auto own = this->navigationController();
    // Only its own navigation controller gets the landscape mask; any other gets 0, never an empty
    // answer.
    if (own.get() == &navigationController && systemVersion() >= 6)
        return ui::kOrientationMaskLandscape;
    return 0;
}

ui::StatusBarStyle OrientationViewCtrl::preferredStatusBarStyle() const {
    return systemVersion() >= 7 ? ui::StatusBarStyle::LightContent : ui::StatusBarStyle::Default;
}
