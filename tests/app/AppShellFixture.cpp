/*
 * Gives each test a fresh in-process app shell. SetUp clears every engine and SDK singleton,
 * empties the home folder and rebuilds the bundle from three shipped files plus a recording
 * main.js. launch then prepares the environment from options and starts AppController with a new
 * AppDelegate. Both folders live in one temporary directory made once per process. TearDown drops
 * the delegate and controller and clears the singletons again, so each test starts from the same
 * state whether the one before passed or not.
 */
#include "tests/app/AppShellFixture.h"

#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <jsapi.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/AppController.h"
#include "app/AppEnvironment.h"
#include "app/RootViewController.h"
#include "app/shangCheng.h"
#include "engine-ext/PngDescramblingReader.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/SimpleAudioEngine.h"
#include "engine/scripting/ScriptEngineManager.h"
#include "engine/scripting/ScriptingCore.h"
#include "frameworks/runtime-src/Classes/AppDelegate.h"
#include "frameworks/runtime-src/Classes/LaunchConfig.h"
#include "payment/ThirdPartPayMgr.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "sdk/crashreport/CrashReporter.h"
#include "sdk/share/ShareClient.h"
#include "sdk/umeng/MobClickCpp.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace apptest {

namespace {

// Members initialise in declaration order, so dir exists before bundle and home are named inside
// it.
struct Folders {
    testsupport::TempDir dir;
    std::string bundle = dir.file("bundle");
    std::string home = dir.file("home");
};

Folders& folders() {
    // Static, so every test in the process gets the same paths; SetUp empties them rather than
    // making new ones.
    static Folders f;
    return f;
}

void copyFromResources(const std::string& name) {
    fs::path target = fs::path(folders().bundle) / name;
    fs::create_directories(target.parent_path());
    fs::copy_file(fs::path(VELLIMOR_SOURCE_DIR) / "Resources" / name, target,
                  fs::copy_options::overwrite_existing);
}

void resetProcessState() {
    // Also run at the start of SetUp, so state left by a test that stopped mid-launch is cleared
    // before the next one.
    cocos2d::ScriptEngineManager::destroyInstance();
    cocos2d::ScriptingCore::destroyInstance();
    cocos2d::Director::destroyInstance();
    engine_ext::PngDescramblingReader::uninstall();
    cocos2d::FileUtils::destroyInstance();
    CocosDenshion::SimpleAudioEngine::end();
    LaunchConfig::purge();
    RootViewController::resetFlags();
    shangCheng::freeInstance();
    ThirdPartPayMgr::freeInstance();
    umeng::MobClickCpp::reset();
    crashreport::CrashReporter::reset();
    share::ShareClient::getInstance().reset();
    ui::Application::reset();
}

}  // namespace

void AppShellFixture::SetUp() {
    ManualLoopTest::SetUp();
    resetProcessState();

    // A fresh bundle and an empty sandbox for every test.
    fs::remove_all(folders().bundle);
    fs::remove_all(folders().home);
    fs::create_directories(folders().bundle);
    // Only these three shipped files are copied; any other bundle file a test needs, it writes
    // itself.
    for (const char* name : {"Info.json", "Settings.json", "script/jsb_boot.js"})
        copyFromResources(name);
    writeBundleFile("main.js", recordingEntryScript());

    options = LaunchOptions{};
    options.bundle = folders().bundle;
    options.home = folders().home;
}

void AppShellFixture::TearDown() {
    // The delegate goes first, while the engine singletons its destruction drops still exist.
    appDelegate.reset();
    controller.reset();
    resetProcessState();
}

std::string AppShellFixture::bundlePath() { return folders().bundle; }
std::string AppShellFixture::bundleFile(const std::string& name) {
    return folders().bundle + "/" + name;
}
std::string AppShellFixture::documentsPath() { return foundation::Sandbox::current().documents(); }

void AppShellFixture::writeBundleFile(const std::string& name, const std::string& text) {
    fs::path target = fs::path(folders().bundle) / name;
    fs::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << text;
}

void AppShellFixture::removeBundleFile(const std::string& name) {
    fs::remove(fs::path(folders().bundle) / name);
}

std::string AppShellFixture::readFile(const std::string& path) {
    // A file that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void AppShellFixture::launch() {
    std::string error;
    // A failed assertion here returns from launch only; the calling test goes on unless it checks
    // for a fatal failure.
    ASSERT_TRUE(AppEnvironment::prepare(options, error)) << error;
    appDelegate = std::make_unique<AppDelegate>();
    controller = std::make_shared<AppController>();
    auto& application = ui::Application::shared();
    application.setDelegate(controller);
    application.finishLaunching();
    // Runs what launching posted to the manual loop, so the shell is fully up when launch returns.
    loop->runPending();
}

void AppShellFixture::destroyApplication() { appDelegate.reset(); }

std::string AppShellFixture::eval(const std::string& script) {
    auto* core = cocos2d::ScriptingCore::getInstance();
    JSContext* cx = core->getGlobalContext();
    // The bracketed answers tell "nothing launched" and "evaluation or conversion failed" apart
    // from a real result.
    if (!cx) return "<no script engine>";
    JS::RootedValue result(cx);
    if (!core->evalString(script, &result, "(test)")) return "<error>";
    if (result.isUndefined()) return "";
    JS::RootedString text(cx, JS::ToString(cx, result));
    if (!text) return "<error>";
    JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, text);
    return utf8 ? utf8.get() : "<error>";
}

// record collects the names of the tqn functions a shake calls and of the two custom lifecycle
// events; entryRan shows the entry script ran to its end.
const char* AppShellFixture::recordingEntryScript() {
    return R"JS(
var tqn = {};
var record = [];
tqn.yaoYiYao = function () { record.push("yaoYiYao"); };
tqn.burstAwardYaoYiYao = function () { record.push("burstAwardYaoYiYao"); };
cc.eventManager.addCustomListener("game_on_hide", function () { record.push("game_on_hide"); });
cc.eventManager.addCustomListener("game_on_show", function () { record.push("game_on_show"); });
var entryRan = true;
)JS";
}

}  // namespace apptest
