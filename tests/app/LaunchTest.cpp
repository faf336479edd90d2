/*
 * Tests the launch path end to end on the fixture: the window, view and root controller it builds
 * and how it attaches them by system version, the engine view and frame loop, the 23 script
 * registrations and their order, the channel file feeding analytics, the one-time seeding of
 * project.manifest into Documents, a full relaunch on script restart, what AppDelegate's
 * destructor drops, and AppController's calls from scripts. Most tests call launch() and read
 * results through the controller, engine singletons, SDK recorders or eval. A few call
 * AppEnvironment::prepare and AppDelegate directly to test one step alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <thread>

#include "app/AppController.h"
#include "app/AppEnvironment.h"
#include "app/CCEAGLView.h"
#include "app/RootViewController.h"
#include "app/shangCheng.h"
#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLViewImpl.h"
#include "engine/scripting/ScriptEngineManager.h"
#include "engine/scripting/ScriptingCore.h"
#include "frameworks/runtime-src/Classes/AppDelegate.h"
#include "frameworks/runtime-src/Classes/LaunchConfig.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "sdk/crashreport/CrashReporter.h"
#include "sdk/umeng/MobClickCpp.h"
#include "tests/app/AppShellFixture.h"

namespace fs = std::filesystem;
using apptest::AppShellFixture;

namespace {

// The channels the analytics kit was started with, in order.
std::vector<std::string> analyticsStarts() {
    // Only "start" calls are kept, so a count of 2 after a restart means the launch ran twice, not
    // that other calls were recorded.
    std::vector<std::string> channels;
    for (const auto& entry : umeng::MobClickCpp::recorded()) {
        if (entry["call"].stringValue() == "start")
            channels.push_back(entry["channel"].stringValue());
    }
    return channels;
}

}  // namespace

// --- the launch steps ---

TEST_F(AppShellFixture, LaunchBuildsWindowViewAndControllerAndRunsTheEngine) {
    launch();
    auto window = controller->window();
    ASSERT_TRUE(window);
    // The window covers the whole main screen and is key and visible after the launch.
    EXPECT_EQ(window->frame(), ui::Screen::main().bounds());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_FALSE(window->isHidden());

    auto view = controller->eaglView();
    ASSERT_TRUE(view);
    // The view fills the window's bounds, with the pixel, depth and sampling formats checked
    // below.
    EXPECT_EQ(view->frame(), window->bounds());
    EXPECT_EQ(view->format().pixelFormat, CCEAGLView::kEAGLColorFormatRGBA8);
    EXPECT_EQ(view->format().depthFormat, 0x88F0u);
    EXPECT_FALSE(view->format().preserveBackbuffer);
    EXPECT_FALSE(view->format().multiSampling);
    EXPECT_EQ(view->format().numberOfSamples, 0u);
    EXPECT_TRUE(view->isMultipleTouchEnabled());

    auto root = controller->viewController();
    ASSERT_TRUE(root);
    EXPECT_EQ(window->rootViewController(), root);
    EXPECT_EQ(root->view(), view);
    EXPECT_TRUE(root->wantsFullScreenLayout());
    EXPECT_TRUE(root->isFirstResponder()) << "shakes must reach the root view controller";

    // The object shangCheng::deDaoEaglView returns for a null argument holds the same view and the
    // launching controller.
    auto mall = shangCheng::deDaoEaglView(nullptr);
    EXPECT_EQ(mall->MyEaglView(), view);
    EXPECT_EQ(mall->rootController(), controller);

    auto& app = ui::Application::shared();
    // Both flags are set by the launch itself.
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_TRUE(app.isIdleTimerDisabled());

    // Crash reporting starts with the key from the settings and the shipped channel, and the
    // launch leaves exactly one breadcrumb.
    EXPECT_TRUE(crashreport::CrashReporter::isStarted());
    EXPECT_EQ(crashreport::CrashReporter::appKey(),
              foundation::Settings::instance().string("crashReportAppKey"));
    EXPECT_EQ(crashreport::CrashReporter::channel(), "razaz_ediz");
    EXPECT_EQ(crashreport::CrashReporter::breadcrumbs(),
              std::vector<std::string>{"this is crumb log"});

    // dynamic_cast gives null if the engine's view is of another type, and the ASSERT stops the
    // test there.
    auto* glView =
        dynamic_cast<cocos2d::GLViewImpl*>(cocos2d::Director::getInstance()->getOpenGLView());
    ASSERT_TRUE(glView);
    // The engine view wraps the platform view itself, and its frame size follows that view's width
    // and height.
    EXPECT_EQ(glView->getEAGLView(), static_cast<void*>(view.get()));
    EXPECT_EQ(glView->getFrameSize(), cocos2d::Size(view->getWidth(), view->getHeight()));
    // One frame every 1/60 s, with animation already running.
    EXPECT_DOUBLE_EQ(cocos2d::Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_TRUE(cocos2d::Director::getInstance()->isAnimationRunning());
    EXPECT_EQ(eval("entryRan"), "true");

    // The display link draws frames and the view shows them.
    uint64_t before = cocos2d::Director::getInstance()->getTotalFrames();
    // Half a second at 60 frames per second is 30 frames; 29 leaves one frame of slack for where
    // the first tick falls.
    advance(0.5);
    EXPECT_GE(cocos2d::Director::getInstance()->getTotalFrames() - before, 29u);
}

// version is the system version string; addedAsSubview is how the view is expected to be attached
// under it.
struct SystemVersionCase {
    const char* version;
    bool addedAsSubview;
};

void PrintTo(const SystemVersionCase& c, std::ostream* os) { *os << c.version; }

class LaunchSystemVersion : public AppShellFixture,
                            public ::testing::WithParamInterface<SystemVersionCase> {};

TEST_P(LaunchSystemVersion, BelowSixAddsTheViewAsSubviewOtherwiseSetsTheRootController) {
    // Set before launch, since the attachment is chosen while the window is built.
    options.systemVersion = GetParam().version;
    launch();
    auto window = controller->window();
    auto view = controller->eaglView();
    // Below 6 the window has no root controller and the view is its only subview; from 6 on the
    // root controller is set, and either way the view ends up in the window.
    if (GetParam().addedAsSubview) {
        EXPECT_EQ(window->rootViewController(), nullptr);
        ASSERT_EQ(window->subviews().size(), 1u);
        EXPECT_EQ(window->subviews()[0], view);
    } else {
        EXPECT_EQ(window->rootViewController(), controller->viewController());
    }
    EXPECT_EQ(view->superview(), window);
    EXPECT_TRUE(window->isKeyWindow());
    // Either way the controller appears and takes shakes, which reach the scripts.
    auto root = controller->viewController();
    EXPECT_TRUE(root->isVisible());
    EXPECT_TRUE(root->isFirstResponder());
    // With the burst flag set to 'YES', a shake calls burstAwardYaoYiYao instead of yaoYiYao, so
    // record holds only that name.
    eval("jsb.reflection.callStaticMethod('RootViewController', 'setBurstAwardYaoYao:', 'YES')");
    EXPECT_TRUE(ui::Application::shared().sendMotion(ui::MotionType::Shake));
    EXPECT_EQ(eval("record.join(',')"), "burstAwardYaoYiYao");
}

// "5.1.1" checks that a three-part version still counts as below 6, and "6.0" is the first version
// on the other side.
INSTANTIATE_TEST_SUITE_P(Versions, LaunchSystemVersion,
                         ::testing::Values(SystemVersionCase{"5.0", true},
                                           SystemVersionCase{"5.1", true},
                                           SystemVersionCase{"5.1.1", true},
                                           SystemVersionCase{"6.0", false},
                                           SystemVersionCase{"7.0.3", false}));

// No AppController here: prepare, then a bare AppDelegate, whose construction makes it the
// engine's application, so applicationDidFinishLaunching finds no platform view and builds one
// from config.json.
TEST_F(AppShellFixture, LaunchMakesAnEngineViewFromTheConfigurationWhenThePlatformMadeNone) {
    writeBundleFile("config.json",
                    R"({"init_cfg": {"name": "TestView", "width": 640, "height": 1136}})");
    std::string error;
    ASSERT_TRUE(AppEnvironment::prepare(options, error)) << error;
    AppDelegate delegate;
    ASSERT_TRUE(cocos2d::Application::getInstance()->applicationDidFinishLaunching());
    auto* view = cocos2d::Director::getInstance()->getOpenGLView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getViewName(), "TestView");
    // The configured width 640 and height 1136 come back as a 1136 by 640 frame.
    EXPECT_EQ(view->getFrameSize(), cocos2d::Size(1136, 640));
    EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), 1.0f);
}

TEST_F(AppShellFixture, LaunchRunsTheEntryScriptNamedByTheConfiguration) {
    // The named entry replaces main.js, which SetUp still put into the bundle.
    writeBundleFile("config.json", R"({"init_cfg": {"entry": "game/start.js"}})");
    writeBundleFile("game/start.js", "var startedFrom = 'game/start.js';");
    launch();
    EXPECT_EQ(eval("startedFrom"), "game/start.js");
    EXPECT_EQ(eval("typeof entryRan"), "undefined")
        << "main.js must not run when another entry is named";
}

TEST_F(AppShellFixture, LaunchGoesOnWhenTheEntryScriptFails) {
    // before is set on the first line, so seeing it afterwards shows the script ran up to the
    // throw.
    writeBundleFile("main.js", "var before = 1;\nthrow new Error('broken entry');\n");
    launch();
    EXPECT_EQ(eval("before"), "1");
    // The engine keeps animating although the entry threw.
    EXPECT_TRUE(cocos2d::Director::getInstance()->isAnimationRunning());
    EXPECT_TRUE(fs::exists(documentsPath() + "/project.manifest"))
        << "the seed still follows a failed entry";
}

// --- the 23 registrations ---

TEST_F(AppShellFixture, LaunchRegistersTwentyThreeModulesWithQdAfterTheEngineModules) {
    launch();
    auto* core = cocos2d::ScriptingCore::getInstance();
    // Exactly 23 callbacks, and ScriptingCore is the script engine the manager holds.
    EXPECT_EQ(core->registerCallbackCount(), 23u);
    EXPECT_EQ(cocos2d::ScriptEngineManager::getInstance()->getScriptEngine(), core);
    EXPECT_EQ(eval("typeof qd"), "object");
    EXPECT_EQ(eval("typeof jsb.reflection.callStaticMethod"), "function");
    // Namespaces are made in registration order, so the global's own names show the order.
    std::string order = eval(R"JS(
        var wanted = ["cc", "sys", "cp", "gl", "ccui", "ccs", "sp", "XMLHttpRequest", "WebSocket",
                      "SocketIO", "jsb", "qd"];
        Object.getOwnPropertyNames(globalThis).filter(function (n) { return wanted.indexOf(n) >= 0; }).join(","))JS");
    // Object.getOwnPropertyNames lists non-index string keys in creation order, so the filtered
    // list shows the order the namespaces were made in.
    EXPECT_EQ(order, "cc,sys,cp,gl,ccui,ccs,sp,XMLHttpRequest,WebSocket,SocketIO,jsb,qd");
}

TEST_F(AppShellFixture, LaunchNamespaceQdExistsBeforeTheBootScriptRuns) {
    // The boot script only records typeof qd, so "object" shows qd is registered before the boot
    // script runs.
    writeBundleFile("script/jsb_boot.js", "var qdAtBoot = typeof qd;");
    launch();
    EXPECT_EQ(eval("qdAtBoot"), "object");
}

// --- channel file ---

struct ChannelCase {
    const char* name;
    const char* file;  // null: no channel file
    const char* channel;
};

void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

class LaunchChannel : public AppShellFixture, public ::testing::WithParamInterface<ChannelCase> {};

// Every file that is missing, unreadable, not a JSON object or lacking a string channelName falls
// back to "unknowChannel", and analytics starts exactly once with the channel found.
TEST_P(LaunchChannel, AnalyticsStartsWithTheChannelOfTheFile) {
    if (GetParam().file) writeBundleFile("res/tov_Config.json", GetParam().file);
    launch();
    EXPECT_EQ(AppDelegate::readChannelName(), GetParam().channel);
    ASSERT_EQ(analyticsStarts(), std::vector<std::string>{GetParam().channel});
    // The first recorded call is that start, carrying the analytics key from the settings.
    auto start = umeng::MobClickCpp::recorded().front();
    EXPECT_EQ(start["appKey"].stringValue(),
              foundation::Settings::instance().string("analyticsAppKey"));
    EXPECT_TRUE(umeng::MobClickCpp::isStarted());
}

// "Unicode" checks that non-ASCII text passes through unchanged; "NumberMember" that 42 is not
// turned into the string "42".
INSTANTIATE_TEST_SUITE_P(
    Files, LaunchChannel,
    ::testing::Values(ChannelCase{"Missing", nullptr, "unknowChannel"},
                      ChannelCase{"Abc", R"({"channelName": "abc"})", "abc"},
                      ChannelCase{"Unicode", R"({"channelName": "渠道_9"})", "渠道_9"},
                      ChannelCase{"NotJson", "channelName=abc", "unknowChannel"},
                      ChannelCase{"Truncated", R"({"channelName": "abc")", "unknowChannel"},
                      ChannelCase{"NoMember", R"({"channel": "abc"})", "unknowChannel"},
                      ChannelCase{"NumberMember", R"({"channelName": 42})", "unknowChannel"},
                      ChannelCase{"ArrayRoot", R"(["abc"])", "unknowChannel"},
                      ChannelCase{"Empty", "", "unknowChannel"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- project.manifest seed ---

TEST_F(AppShellFixture, LaunchSeedsTheManifestOnceAndNeverOverAnExistingCopy) {
    // The bundle copy starts at version 1.0.0.
    writeBundleFile("res/project.manifest", "{\"version\": \"1.0.0\"}");
    // The entry script runs before the seed; work in a later frame finds the copy.
    writeBundleFile("main.js", std::string(recordingEntryScript()) + R"JS(
        var manifestPath = cc.fileUtils.getWritablePath() + "project.manifest";
        var seededDuringEntry = cc.fileUtils.isFileExist(manifestPath);
        var seededLater = null;
        cc.eventManager.addCustomListener("later", function () { seededLater = cc.fileUtils.isFileExist(manifestPath); });
    )JS");
    launch();
    std::string copy = documentsPath() + "/project.manifest";
    EXPECT_EQ(readFile(copy), "{\"version\": \"1.0.0\"}");
    // The entry script runs before the seed, so the copy is missing while it runs and present when
    // "later" is dispatched after the launch.
    EXPECT_EQ(eval("seededDuringEntry"), "false");
    cocos2d::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("later");
    EXPECT_EQ(eval("seededLater"), "true");

    // A newer bundle manifest does not replace the copy, neither on a restart of the VM nor on
    // the next launch.
    writeBundleFile("res/project.manifest", "{\"version\": \"2.0.0\"}");
    // advance lets the restart happen in a frame; the second analytics start shows the launch ran
    // again, and the copy still holds 1.0.0.
    cocos2d::Director::getInstance()->restart();
    advance(0.05);
    EXPECT_EQ(analyticsStarts().size(), 2u) << "the restart must launch again";
    EXPECT_EQ(readFile(copy), "{\"version\": \"1.0.0\"}");

    // Destroying the delegate and seeding again under a new one stands for the next launch; the
    // 1.0.0 copy is kept here too.
    destroyApplication();
    AppDelegate next;
    AppDelegate::seedProjectManifest();
    EXPECT_EQ(readFile(copy), "{\"version\": \"1.0.0\"}");
}

TEST_F(AppShellFixture, LaunchSeedsAnEmptyManifestWhenTheBundleHasNone) {
    launch();
    std::string copy = documentsPath() + "/project.manifest";
    ASSERT_TRUE(fs::exists(copy));
    // With no bundle manifest the copy is an empty file.
    EXPECT_EQ(fs::file_size(copy), 0u);
    // Now it exists, a manifest that appears in the bundle later is not copied.
    writeBundleFile("res/project.manifest", "{}");
    // Existence alone blocks the copy, even when the existing copy is empty.
    AppDelegate::seedProjectManifest();
    EXPECT_EQ(fs::file_size(copy), 0u);
}

TEST_F(AppShellFixture, LaunchSeedWritesNothingIntoAnUnwritableDirectoryAndLeavesNoTemporaryFile) {
    writeBundleFile("res/project.manifest", "{}");
    std::string error;
    // prepare only, with no launch, so nothing but the seed writes.
    ASSERT_TRUE(AppEnvironment::prepare(options, error)) << error;
    std::string missing = bundlePath() + "/no-such-dir/";
    // The writable path names a directory that does not exist; the seed must neither create it nor
    // write there.
    cocos2d::FileUtils::getInstance()->setWritablePath(missing);
    AppDelegate::seedProjectManifest();
    EXPECT_FALSE(fs::exists(missing));
    cocos2d::FileUtils::getInstance()->setWritablePath("");
    // Any name holding ".tmp-" in Documents would be a temporary file left behind by a failed
    // write.
    for (const auto& entry : fs::directory_iterator(documentsPath())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
    }
}

// --- restart and process exit ---

TEST_F(AppShellFixture, LaunchRunsAgainInFullWhenTheScriptsRestartTheEngine) {
    writeBundleFile("res/tov_Config.json", R"({"channelName": "first"})");
    launch();
    EXPECT_EQ(eval("var survivor = 1; survivor"), "1");
    // The channel file changes after launch, so "second" in the second start shows the restart
    // read the file again.
    writeBundleFile("res/tov_Config.json", R"({"channelName": "second"})");
    // The restart is asked for from script; the advance below lets it run.
    eval("cc.game.restart()");
    advance(0.05);
    EXPECT_EQ(analyticsStarts(), (std::vector<std::string>{"first", "second"}));
    auto* core = cocos2d::ScriptingCore::getInstance();
    EXPECT_EQ(core->registerCallbackCount(), 23u) << "the list is rebuilt, not appended to";
    // survivor, defined before the restart, is gone, so the scripts run in a new VM.
    EXPECT_EQ(eval("typeof survivor"), "undefined") << "a fresh VM";
    EXPECT_EQ(eval("entryRan"), "true");
    EXPECT_EQ(eval("typeof qd"), "object");
    EXPECT_TRUE(cocos2d::Director::getInstance()->isAnimationRunning());
}

TEST_F(AppShellFixture, LaunchDestructorDropsTheScriptEngineThenTheConfiguration) {
    // isLandscape is true at launch, then the file says false; false after the destroy shows the
    // configuration was purged and read again.
    writeBundleFile("config.json", R"({"init_cfg": {"isLandscape": true}})");
    launch();
    ASSERT_TRUE(cocos2d::ScriptingCore::getInstance()->isRunning());
    ASSERT_TRUE(LaunchConfig::getInstance()->isLandscape());
    writeBundleFile("config.json", R"({"init_cfg": {"isLandscape": false}})");

    destroyApplication();
    // The delegate was the engine's application; destroying it clears that instance and the
    // manager's script engine.
    EXPECT_EQ(cocos2d::Application::getInstance(), nullptr);
    EXPECT_EQ(cocos2d::ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
    EXPECT_FALSE(cocos2d::ScriptingCore::getInstance()->isRunning());
    // The configuration was purged: the next reader reads the file again.
    EXPECT_FALSE(LaunchConfig::getInstance()->isLandscape());
}

TEST_F(AppShellFixture, LaunchContextAttributesHookSetsTheViewFormat) {
    // Every field starts at a value the hook must change, so each of 8, 8, 8, 8, 24, 8 read back
    // shows the hook wrote it.
    cocos2d::GLContextAttrs odd;
    odd.redBits = odd.greenBits = odd.blueBits = 5;
    odd.alphaBits = 0;
    odd.depthBits = 16;
    odd.stencilBits = 0;
    cocos2d::GLView::setGLContextAttrs(odd);
    AppDelegate delegate;
    // The hook sets the global attributes, read back through the static getter.
    delegate.initGLContextAttrs();
    auto attrs = cocos2d::GLView::getGLContextAttrs();
    EXPECT_EQ(std::vector<int>({attrs.redBits, attrs.greenBits, attrs.blueBits, attrs.alphaBits,
                                attrs.depthBits, attrs.stencilBits}),
              std::vector<int>({8, 8, 8, 8, 24, 8}));
}

// --- class methods and operations of AppController ---

TEST_F(AppShellFixture, AppShellSetQVRMIdLogsTheIdAndHandsItToCrashReporting) {
    launch();
    // null and undefined both reach the native side as "(null)", and an empty string stays empty.
    const struct {
        const char* argument;  // script text of the argument
        const char* id;        // as logged and as handed to crash reporting
    } cases[] = {
        {R"("user 10001 ü")", "user 10001 ü"},
        {R"("")", ""},
        {"null", "(null)"},
        {"undefined", "(null)"},
    };
    for (const auto& c : cases) {
        // Clearing the capture per case keeps a line logged by an earlier case from matching.
        foundation::Log::clearCapture();
        eval(std::string(R"(jsb.reflection.callStaticMethod("AppController", "setQVRMId:", )") +
             c.argument + ")");
        EXPECT_TRUE(foundation::Log::contains(std::string("@@@@@@@@@@@@@@@-------------") + c.id))
            << c.argument;
        EXPECT_EQ(crashreport::CrashReporter::userIdentifier(), c.id) << c.argument;
    }
}

TEST_F(AppShellFixture, AppShellCrashNotificationOnlyLogs) {
    launch();
    // reportCrash answers true; the controller only logs kCrashLine, and the engine keeps running.
    ASSERT_TRUE(crashreport::CrashReporter::reportCrash("test crash"));
    EXPECT_TRUE(foundation::Log::contains(AppController::kCrashLine));
    EXPECT_TRUE(cocos2d::Director::getInstance()->isAnimationRunning());
}

TEST_F(AppShellFixture, AppShellShareLinkRequestsAreTakenOnTheMainThread) {
    launch();
    auto mall = shangCheng::deDaoEaglView(nullptr);
    mall->rootController()->weiXinSendLinkContent("content a", "image a.png");
    // The call from the worker thread is not taken until the main loop runs, so after join only
    // the first request is listed.
    std::thread worker(
        [&] { mall->rootController()->qqSendLinkContent("content b", "image b.png"); });
    worker.join();
    ASSERT_EQ(controller->linkRequests().size(), 1u)
        << "a call from another thread waits for the main thread";
    // runPending takes the worker's request, so it comes second, before the third call made from
    // the main thread.
    loop->runPending();
    mall->rootController()->weiboSendLinkContent("content c", "image c.png");
    ASSERT_EQ(controller->linkRequests().size(), 3u);
    const auto& r = controller->linkRequests();
    EXPECT_EQ(r[0].platform + "|" + r[0].content + "|" + r[0].name, "weixin|content a|image a.png");
    EXPECT_EQ(r[1].platform + "|" + r[1].content + "|" + r[1].name, "qq|content b|image b.png");
    EXPECT_EQ(r[2].platform + "|" + r[2].content + "|" + r[2].name, "weibo|content c|image c.png");
}
