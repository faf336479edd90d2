/*
 * Checks that the bank-card plugin's screen and a simulated outside-app window stay whole and
 * centred on phone and pad, both as they open and after the device turns. One helper holds the
 * geometry check. It is used for the plugin screen inside a game window and for a
 * SimulatedAppWindow that is both its own holder and its own window.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "sdk/bankcard/BankCardPlugin.h"
#include "sdk/wallet/SimulatedAppWindow.h"
#include "tests/support/ui/UiAppTest.h"

// The outside apps' stand-in screens (the bank-card plugin, the wallet and messenger app
// windows): whole and centred when they open and after the device turns, whichever way the
// device was held.
namespace {

// Every part inside the area and centred across it; each button takes a tap at its centre.
void expectWholeAndCentred(const ui::View& holder, const ui::Window& window,
                           const std::vector<std::string>& buttons) {
    // Each subview must lie within the holder's bounds horizontally and be centred within half a
    // point; vertical placement is not checked.
    const ui::Rect area = holder.bounds();
    for (const auto& part : holder.subviews()) {
        const ui::Rect f = part->frame();
        EXPECT_GE(f.minX(), area.minX()) << f.description();
        EXPECT_LE(f.maxX(), area.maxX()) << f.description();
        EXPECT_NEAR(f.midX(), area.midX(), 0.5) << f.description();
    }
    for (const auto& id : buttons) {
        // viewWithIdentifier and hitTest are called on non-const references, hence the casts.
        auto button = const_cast<ui::View&>(holder).viewWithIdentifier(id);
        ASSERT_TRUE(button) << id;
        // Hit-tested only: a tap would end the payment.
        const ui::Rect r = button->convertRectToView(button->bounds(), &window);
        EXPECT_EQ(const_cast<ui::Window&>(window).hitTest({r.midX(), r.midY()}).get(), button.get())
            << id;
    }
}

using bankcard::BankCardPlugin;

// Resets the plugin singleton after each test so no presented screen carries over.
class StandInScreens : public testsupport::UiAppTest {
protected:
    void TearDown() override {
        BankCardPlugin::shared().reset();
        UiAppTest::TearDown();
    }
};

TEST_F(StandInScreens, IsWholeAndCentredInEitherShape) {
    struct Case {
        const char* name;
        ui::Size held;
        bool pad;
        ui::InterfaceOrientation turnedTo;
    } cases[] = {
        {"phone held landscape, turned portrait",
         {568, 320},
         false,
         ui::InterfaceOrientation::Portrait},
        {"phone held portrait, turned landscape",
         {320, 568},
         false,
         ui::InterfaceOrientation::LandscapeRight},
        {"pad held landscape, turned portrait",
         {1024, 768},
         true,
         ui::InterfaceOrientation::Portrait},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Application::reset();
        ui::Screen::main().setBounds({{0, 0}, c.held});
        ui::Device::current().setUserInterfaceIdiom(c.pad ? ui::UserInterfaceIdiom::Pad
                                                          : ui::UserInterfaceIdiom::Phone);
        ui::Device::current().setSystemVersion("7.0");
        auto root = std::make_shared<ui::ViewController>();
        auto window = showWindow(root);
        ASSERT_TRUE(BankCardPlugin::shared().startPay("tn1", "00", root, {}));
        advance(0.5);

        for (int turned = 0; turned < 2; ++turned) {
            SCOPED_TRACE(turned ? "after the turn" : "as it opens");
            if (turned) {
                ui::Application::shared().rotate(c.turnedTo);
                advance(0.1);
                // The turn must change the window size, or the second pass would only repeat the
                // first.
                ASSERT_NE(window->bounds().size, c.held);
            }
            auto screen = root->presentedViewController();
            ASSERT_TRUE(screen);
            ui::View::layoutAllWindows();
            // The plugin's view must cover exactly the window.
            EXPECT_EQ(screen->view()->bounds(), window->bounds());
            ASSERT_EQ(screen->view()->subviews().size(), 4u);
            expectWholeAndCentred(*screen->view(), *window,
                                  {BankCardPlugin::kSuccessButton, BankCardPlugin::kFailButton,
                                   BankCardPlugin::kCancelButton});
        }
        BankCardPlugin::shared().reset();
    }
}

// A SimulatedAppWindow with Pay and Cancel buttons, shown over a game window, must take the game
// window's bounds after the rotation and stay whole and centred.
TEST_F(StandInScreens, AnOutsideAppWindowFollowsTheTurnedScreen) {
    struct Case {
        const char* name;
        ui::Size held;
        ui::InterfaceOrientation turnedTo;
    } cases[] = {
        {"held landscape, turned portrait", {568, 320}, ui::InterfaceOrientation::Portrait},
        {"held portrait, turned landscape", {320, 568}, ui::InterfaceOrientation::LandscapeLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Application::reset();
        ui::Screen::main().setBounds({{0, 0}, c.held});
        ui::Device::current().setSystemVersion("7.0");
        auto game = showWindow(std::make_shared<ui::ViewController>());
        auto app = wallet::SimulatedAppWindow::show(
            "app", "Wallet", {{"app.pay", "Pay", nullptr}, {"app.cancel", "Cancel", nullptr}});
        ui::View::layoutAllWindows();
        {
            SCOPED_TRACE("as it opens");
            // The app window serves as both the holder and the window for hit-testing.
            expectWholeAndCentred(*app, *app, {"app.pay", "app.cancel"});
        }
        ui::Application::shared().rotate(c.turnedTo);
        ui::View::layoutAllWindows();
        // Matching the game window shows the app window followed the rotation as the main window
        // did.
        ASSERT_EQ(app->bounds(), game->bounds());
        ASSERT_NE(app->bounds().size, c.held);
        {
            SCOPED_TRACE("after the turn");
            expectWholeAndCentred(*app, *app, {"app.pay", "app.cancel"});
        }
    }
}

}  // namespace
