#pragma once
// The window's root view controller: its view is the engine's OpenGL ES view. Decides the game
// screen's orientations from the launch configuration, keeps the status bar hidden and turns a
// shake into calls of the scripts' tqn.yaoYiYao and tqn.burstAwardYaoYiYao.

#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

class RootViewController : public ui::ViewController {
public:
    RootViewController() = default;

    std::string className() const override { return "RootViewController"; }

    // Class methods the scripts reach through the reflection bridge.
    static void setRunYaoYao(const std::string& text);
    static void setBurstAwardYaoYao(const std::string& text);
    // Puts both class methods on the bridge under "RootViewController".
    static void registerClassMethods();

    // The flags' texts; none until their setter is first called.
    static std::optional<std::string> runYaoYaoFlag();
    static std::optional<std::string> burstAwardYaoYaoFlag();
    // Tests: back to the state before any setter ran.
    static void resetFlags();

    bool shouldAutorotateToInterfaceOrientation(
        ui::InterfaceOrientation orientation) const override;
    // Landscape: both landscape orientations (24). Portrait: both portrait orientations (6), the
    // same two that shouldAutorotateToInterfaceOrientation accepts.
    int supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;
    bool prefersStatusBarHidden() const override { return true; }
    bool canBecomeFirstResponder() const override { return true; }
    void viewDidAppear(bool animated) override;
    // Any motion that begins is taken as a shake.
    void motionBegan(ui::MotionType motion) override;

    static constexpr const char* kYes = "YES";
    static constexpr const char* kNo = "NO";
};
