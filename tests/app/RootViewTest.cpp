/*
 * Checks the root view controller's shake handling and its orientation answers, and how the game's
 * view maps to the engine's frame size and rendered pixels. Shake tests run once per system
 * version string, through a fixture that sets options.systemVersion before launch(). They arm two
 * flags through the scripting reflection bridge and read the callbacks that fired from the
 * scripts' record array. Orientation tests write an optional config.json into the bundle before
 * launch(), then compare the window shape, the autorotation answers and the orientation mask.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "app/AppController.h"
#include "app/CCEAGLView.h"
#include "app/RootViewController.h"
#include "engine/Director.h"
#include "engine/scripting/ReflectionBridge.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/app/AppShellFixture.h"

using apptest::AppShellFixture;

namespace {

// Every shake row runs on a system that adds the controller's view to the window as a subview
// (before 6) and on ones where it is the window's root view controller.
class RootViewShake : public AppShellFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The version goes into options before launch() so the launch sees it.
    void SetUp() override {
        AppShellFixture::SetUp();
        options.systemVersion = GetParam();
        launch();
    }
    // A failed ASSERT returns from this helper only, but the failure is still recorded against the
    // test.
    void shake(int times = 1) {
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(ui::Application::shared().sendMotion(ui::MotionType::Shake));
    }
    // Splices method and text into single-quoted JS literals, so text must not contain a quote.
    void bridge(const char* method, const char* text) {
        eval(std::string("jsb.reflection.callStaticMethod('RootViewController', '") + method +
             "', '" + text + "')");
    }
    std::string record() { return eval("record.join(',')"); }
};

}  // namespace

TEST_P(RootViewShake, ShakeBeforeAnySetterDoesNothing) {
    EXPECT_FALSE(RootViewController::runYaoYaoFlag());
    EXPECT_FALSE(RootViewController::burstAwardYaoYaoFlag());
    shake(2);
    EXPECT_EQ(record(), "");
}

// Arming the one-shot flag must log its marker line twice. The first shake fires the callback and
// resets the flag to "NO", so the second shake adds nothing.
TEST_P(RootViewShake, RunFlagFiresOnceThenIsReset) {
    foundation::Log::clearCapture();
    bridge("setRunYaoYao:", "YES");
    EXPECT_EQ(foundation::Log::captured().size() >= 2 ? 1 : 0, 1);
    auto lines = foundation::Log::captured();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("$$$$$$$$$$$$setRunYaoYaoYES") != std::string::npos;
                            }),
              2);
    shake();
    EXPECT_TRUE(foundation::Log::contains("$$$$$$$$$$$$手机摇一摇!!!!!!!YES"));
    shake();
    EXPECT_EQ(record(), "yaoYiYao");
    EXPECT_EQ(RootViewController::runYaoYaoFlag(), std::optional<std::string>("NO"));
}

// Firing does not reset the burst flag. Three shakes give three callbacks, and the flag reads
// "YES" until it is set to "NO".
TEST_P(RootViewShake, BurstFlagFiresOnEveryShakeAndStaysArmed) {
    bridge("setBurstAwardYaoYao:", "YES");
    shake(3);
    EXPECT_EQ(record(), "burstAwardYaoYiYao,burstAwardYaoYiYao,burstAwardYaoYiYao");
    EXPECT_EQ(RootViewController::burstAwardYaoYaoFlag(), std::optional<std::string>("YES"));
    bridge("setBurstAwardYaoYao:", "NO");
    shake();
    EXPECT_EQ(eval("record.length"), "3");
}

// With both flags armed, the first shake runs the one-shot callback before the burst callback, and
// the second shake runs only the burst one.
TEST_P(RootViewShake, BothArmedRunTheOneShotFirst) {
    bridge("setBurstAwardYaoYao:", "YES");
    bridge("setRunYaoYao:", "YES");
    shake(2);
    EXPECT_EQ(record(), "yaoYiYao,burstAwardYaoYiYao,burstAwardYaoYiYao");
}

// Matching is exact and case-sensitive. Lower-case, padded, numeric, boolean-like and empty texts
// all leave both flags disarmed.
TEST_P(RootViewShake, OnlyTheExactTextYesArms) {
    for (const char* text : {"yes", "Yes", "YES ", " YES", "NO", "1", "true", ""}) {
        SCOPED_TRACE(text);
        bridge("setRunYaoYao:", text);
        bridge("setBurstAwardYaoYao:", text);
        shake();
    }
    EXPECT_EQ(record(), "");
}

// The callback re-arms the flag, but the reset after the callback wins, so the second shake adds
// nothing.
TEST_P(RootViewShake, ReArmingInsideTheCallbackIsOverwritten) {
    eval(R"JS(tqn.yaoYiYao = function () {
        record.push("yaoYiYao");
        jsb.reflection.callStaticMethod("RootViewController", "setRunYaoYao:", "YES");
    };)JS");
    bridge("setRunYaoYao:", "YES");
    shake(2);
    EXPECT_EQ(record(), "yaoYiYao");
    EXPECT_EQ(RootViewController::runYaoYaoFlag(), std::optional<std::string>("NO"));
}

// A thrown script error must neither skip the flag reset nor stop the director.
TEST_P(RootViewShake, AFailingScriptFunctionStillResetsTheFlag) {
    eval("tqn.yaoYiYao = function () { throw new Error('game bug'); };");
    bridge("setRunYaoYao:", "YES");
    shake();
    EXPECT_EQ(RootViewController::runYaoYaoFlag(), std::optional<std::string>("NO"));
    EXPECT_TRUE(cocos2d::Director::getInstance()->isAnimationRunning());
}

// Dots become underscores because test names allow only identifier characters. For example, "6.0"
// becomes "System6_0".
INSTANTIATE_TEST_SUITE_P(Systems, RootViewShake, ::testing::Values("5.1", "6.0", "7.0"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return "System" + name;
                         });

// --- orientation answers ---

struct OrientationCase {
    const char* name;
    const char* config;  // null: no config.json
    bool landscape;
    // Expected mask, with bit (1 << o) set for each allowed orientation o.
    int mask;
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }

class RootViewOrientation : public AppShellFixture,
                            public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(RootViewOrientation, AnswersFollowTheLandscapeFlagAndAgreeWithEachOther) {
    // The config is written before launch so startup reads it. A null config leaves no file at
    // all.
    if (GetParam().config) writeBundleFile("config.json", GetParam().config);
    options.screen = ui::Size{320, 568};  // held portrait
    launch();
    auto root = controller->viewController();
    // The game's window takes the shape its orientations allow, whichever way it is held.
    const ui::Size shape = GetParam().landscape ? ui::Size{568, 320} : ui::Size{320, 568};
    EXPECT_EQ(controller->window()->frame().size, shape);
    EXPECT_EQ(controller->eaglView()->frame().size, shape);
    EXPECT_EQ(root->shouldAutorotate(), GetParam().landscape);
    EXPECT_EQ(root->supportedInterfaceOrientations(), GetParam().mask);
    EXPECT_TRUE(root->prefersStatusBarHidden());
    EXPECT_TRUE(root->canBecomeFirstResponder());
    // Orientations 1 to 4 are checked, with 3 and 4 counting as landscape. Each answer must match
    // both the landscape flag and the mask bit. For example, mask 24 = (1<<3)|(1<<4) allows only 3
    // and 4, and 6 = (1<<1)|(1<<2) allows only 1 and 2.
    for (int o = 1; o <= 4; ++o) {
        auto orientation = static_cast<ui::InterfaceOrientation>(o);
        bool landscapeOrientation = o == 3 || o == 4;
        EXPECT_EQ(root->shouldAutorotateToInterfaceOrientation(orientation),
                  landscapeOrientation == GetParam().landscape)
            << "orientation " << o;
        EXPECT_EQ(root->shouldAutorotateToInterfaceOrientation(orientation),
                  (GetParam().mask & (1 << o)) != 0)
            << "the mask must match the per-orientation answer for " << o;
    }
}

// A missing config and the string "false" both give landscape; only a boolean false selects
// portrait.
INSTANTIATE_TEST_SUITE_P(
    Configs, RootViewOrientation,
    ::testing::Values(
        OrientationCase{"Default", nullptr, true, 24},
        OrientationCase{"Landscape", R"({"init_cfg": {"isLandscape": true}})", true, 24},
        OrientationCase{"Portrait", R"({"init_cfg": {"isLandscape": false}})", false, 6},
        OrientationCase{"StringIgnored", R"({"init_cfg": {"isLandscape": "false"}})", true, 24}),
    [](const auto& info) { return std::string(info.param.name); });

// After the view is set to 480x320 points and rotated, the engine's frame size must equal the
// view's pixel width and height. The expected 960x640 is twice the point size.
TEST_F(AppShellFixture, RootViewRotationTellsTheEngineTheViewsPixelSize) {
    launch();
    auto view = controller->eaglView();
    view->setFrame(ui::Rect(0, 0, 480, 320));
    controller->viewController()->didRotateFromInterfaceOrientation(
        ui::InterfaceOrientation::LandscapeLeft);
    auto* glView = cocos2d::Director::getInstance()->getOpenGLView();
    EXPECT_EQ(glView->getFrameSize(), cocos2d::Size(view->getWidth(), view->getHeight()));
    EXPECT_EQ(glView->getFrameSize(), cocos2d::Size(960, 640));
}

TEST_F(AppShellFixture, RootViewTheViewShowsTheEnginesFrames) {
    launch();
    auto* director = cocos2d::Director::getInstance();
    // The draw hook clears every frame to one colour, so the centre pixel of the window image can
    // be compared with it.
    director->addDrawHook([](cocos2d::GLView* view) { view->clear(0xff2060a0u); });
    advance(0.1);
    auto image = ui::Renderer::renderToImage(*controller->window(), 1.0);
    ASSERT_TRUE(image);
    // Flushing first makes sure pending drawing is in the buffer before its raw memory is read.
    cairo_surface_flush(image->surface());
    auto* data = cairo_image_surface_get_data(image->surface());
    int stride = cairo_image_surface_get_stride(image->surface());
    // Reads the centre pixel as one 32-bit word. The row offset is the stride times half the
    // height, and the column offset is 4 bytes per pixel times half the width.
    uint32_t centre = *reinterpret_cast<uint32_t*>(data + stride * (image->pixelHeight() / 2) +
                                                   4 * (image->pixelWidth() / 2));
    EXPECT_EQ(centre, 0xff2060a0u);
}
