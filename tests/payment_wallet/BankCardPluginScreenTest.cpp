/*
 * Checks that the bank-card plugin's payment screen, presented over a plain root, fills the window
 * and keeps its four parts inside it and horizontally centred. This holds as it opens and after
 * one rotation, on phone and pad held either way. Each case resets the application and sets screen
 * bounds, idiom and system version. It then shows a window, starts a payment and hit-tests the
 * three buttons at their centres.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "sdk/bankcard/BankCardPlugin.h"
#include "tests/support/ui/UiAppTest.h"

// The plugin's screen over a plain root that follows the device: whole and centred when it
// opens and after the device turns, whichever way the device was held.
namespace {

using bankcard::BankCardPlugin;

// Resetting the plugin singleton after each test keeps a screen left open from reaching the next
// test.
class BankCardPluginScreen : public testsupport::UiAppTest {
protected:
    void TearDown() override {
        BankCardPlugin::shared().reset();
        UiAppTest::TearDown();
    }
};

TEST_F(BankCardPluginScreen, IsWholeAndCentredInEitherShape) {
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
        // Mode 00 with an empty receiver; advance lets the presentation settle before the first
        // check.
        ASSERT_TRUE(BankCardPlugin::shared().startPay("tn1", "00", root, {}));
        advance(0.5);

        for (int turned = 0; turned < 2; ++turned) {
            SCOPED_TRACE(turned ? "after the turn" : "as it opens");
            if (turned) {
                ui::Application::shared().rotate(c.turnedTo);
                advance(0.1);
                // The rotation must really change the window size, otherwise the after-turn pass
                // would repeat the first.
                ASSERT_NE(window->bounds().size, c.held);
            }
            auto screen = root->presentedViewController();
            ASSERT_TRUE(screen);
            ui::View::layoutAllWindows();
            const ui::Rect area = screen->view()->bounds();
            EXPECT_EQ(area, window->bounds());
            ASSERT_EQ(screen->view()->subviews().size(), 4u);
            for (const auto& part : screen->view()->subviews()) {
                const ui::Rect f = part->frame();
                EXPECT_GE(f.minX(), area.minX()) << f.description();
                EXPECT_LE(f.maxX(), area.maxX()) << f.description();
                // The half-point tolerance allows for rounding when a part is centred on whole
                // points.
                EXPECT_NEAR(f.midX(), area.midX(), 0.5) << f.description();
            }
            for (const char* id : {BankCardPlugin::kSuccessButton, BankCardPlugin::kFailButton,
                                   BankCardPlugin::kCancelButton}) {
                auto button = screen->view()->viewWithIdentifier(id);
                ASSERT_TRUE(button) << id;
                // Hit-tested only: a tap would end the payment.
                const ui::Rect r = button->convertRectToView(button->bounds(), window.get());
                EXPECT_EQ(window->hitTest({r.midX(), r.midY()}).get(), button.get()) << id;
            }
        }
        // Clears the presented screen so the next case starts without one.
        BankCardPlugin::shared().reset();
    }
}

}  // namespace
