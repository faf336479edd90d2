#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "app/AppController.h"
#include "app/CCEAGLView.h"
#include "app/RootViewController.h"
#include "engine/Director.h"
#include "payment/ThirdPartPayMgr.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "tests/app/AppShellFixture.h"

namespace fs = std::filesystem;
using apptest::AppShellFixture;

namespace {

struct Held {
    const char* system;
    ui::UserInterfaceIdiom device;
    ui::Size screen;  // as the device is held at launch
};

void PrintTo(const Held& h, std::ostream* os) {
    *os << h.system << (h.device == ui::UserInterfaceIdiom::Pad ? " pad " : " phone ")
        << h.screen.width << "x" << h.screen.height;
}

// The game launched as on the device, with the payment screens' nibs and images in its bundle.
class WindowEvents : public AppShellFixture, public ::testing::WithParamInterface<Held> {
protected:
    void SetUp() override {
        AppShellFixture::SetUp();
        const fs::path resources = fs::path(VELLIMOR_SOURCE_DIR) / "Resources";
        fs::copy(resources / "nibs", fs::path(bundlePath()) / "nibs",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const auto& entry : fs::directory_iterator(resources)) {
            if (entry.path().extension() == ".png")
                fs::copy_file(entry.path(), fs::path(bundlePath()) / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        }
        options.systemVersion = GetParam().system;
        options.device = GetParam().device;
        options.screen = GetParam().screen;
        launch();
    }

    // Turns the device to the other landscape side and back; answers how many of the two turns
    // told the engine the view's size (the root view controller's notice after a turn).
    int noticesOverTwoTurns() {
        auto& app = ui::Application::shared();
        auto* glView = cocos2d::Director::getInstance()->getOpenGLView();
        auto view = controller->eaglView();
        using O = ui::InterfaceOrientation;
        const O away =
            app.interfaceOrientation() == O::LandscapeLeft ? O::LandscapeRight : O::LandscapeLeft;
        const O back = away == O::LandscapeLeft ? O::LandscapeRight : O::LandscapeLeft;
        int notices = 0;
        for (O to : {away, back}) {
            glView->setFrameSize(1, 1);
            EXPECT_TRUE(app.rotate(to));
            advance(0.1);
            const cocos2d::Size told = glView->getFrameSize();
            if (told.width > 1 && told == cocos2d::Size(view->getWidth(), view->getHeight()))
                ++notices;
        }
        return notices;
    }
};

// Memory warnings and device turns reach the controllers that show, whether the game's view is
// the window's root controller's or, before system 6, a plain view of the window.
TEST_P(WindowEvents, MemoryWarningsAndTurnsReachTheGameAndThePaymentScreens) {
    auto window = controller->window();
    auto game = controller->viewController();
    EXPECT_EQ(noticesOverTwoTurns(), 2) << "the game alone";

    ASSERT_TRUE(ThirdPartPayMgr::payWithProduct("60元宝", "6", "u1", {5, 6, 7}, ""));
    advance(0.5);
    auto start = PurchaseStartCtrl::getInstance();
    ASSERT_EQ(window->topViewController().get(), start->navigationController().get());
    ASSERT_TRUE(start->labelTitle) << "the nib is loaded";
    EXPECT_EQ(noticesOverTwoTurns(), 2) << "with the payment centre open";

    ui::Application::shared().receiveMemoryWarning();
    EXPECT_FALSE(start->labelTitle) << "the screen's memory-warning rule ran";
    EXPECT_EQ(game->view().get(), controller->eaglView().get()) << "the game's view is kept";

    // The centre goes: the game's own view is back in the window and still hears turns.
    start->back();
    advance(0.5);
    EXPECT_EQ(window->topViewController().get(), game.get());
    EXPECT_EQ(controller->eaglView()->window().get(), window.get());
    EXPECT_EQ(noticesOverTwoTurns(), 2) << "after the centre";
}

INSTANTIATE_TEST_SUITE_P(Systems, WindowEvents,
                         ::testing::Values(Held{"5.1", ui::UserInterfaceIdiom::Phone, {568, 320}},
                                           Held{"5.1", ui::UserInterfaceIdiom::Phone, {320, 568}},
                                           Held{"5.1", ui::UserInterfaceIdiom::Pad, {1024, 768}},
                                           Held{"5.1", ui::UserInterfaceIdiom::Pad, {768, 1024}},
                                           Held{"6.0", ui::UserInterfaceIdiom::Phone, {568, 320}},
                                           Held{"6.1", ui::UserInterfaceIdiom::Pad, {768, 1024}},
                                           Held{"7.0", ui::UserInterfaceIdiom::Phone, {320, 480}},
                                           Held{"7.0", ui::UserInterfaceIdiom::Pad, {1024, 768}}));

}  // namespace
