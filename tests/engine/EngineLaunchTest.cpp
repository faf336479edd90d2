#include <cstring>
#include <fstream>

#include "engine/Application.h"
#include "engine/Console.h"
#include "engine/GLViewImpl.h"
#include "engine/Image.h"
#include "engine/scripting/EngineBindings.h"
#include "engine/scripting/ReflectionBridge.h"
#include "tests/engine/EngineTestFixture.h"
#include "tests/engine/PngFixtures.h"

using namespace cocos2d;
using foundation::Value;

namespace {

int g_ownRuns = 0;
bool g_ownSawBridge = true;
bool g_ownSaw3d = false;

// Stands in for the application's own binding: 21st, after the 3D modules, before the bridge.
void registerOwnBinding(JSContext* cx, JS::HandleObject global) {
    ++g_ownRuns;
    JS::RootedValue jsb(cx);
    JS_GetProperty(cx, global, "jsb", &jsb);
    g_ownSaw3d = jsb.isObject();
    JS::RootedValue reflection(cx);
    if (jsb.isObject()) {
        JS::RootedObject o(cx, &jsb.toObject());
        JS_GetProperty(cx, o, "reflection", &reflection);
    }
    g_ownSawBridge = !reflection.isUndefined();
    JS::RootedObject qd(cx, jsb_namespace(cx, global, "qd"));
}

class TestApplication : public Application {
public:
    int launches = 0;
    bool applicationDidFinishLaunching() override {
        ++launches;
        Director* d = Director::getInstance();
        if (!d->getOpenGLView())
            d->setOpenGLView(GLViewImpl::createWithRect("test", Rect(0, 0, 8, 6)));
        d->setAnimationInterval(1.0 / 60.0);
        ScriptingCore* sc = ScriptingCore::getInstance();
        addLaunchRegisterCallbacks(sc, registerOwnBinding);
        sc->start();
        sc->runScript("script/jsb_boot.js");
        ScriptEngineManager::getInstance()->setScriptEngine(sc);
        sc->runScript("main.js");
        return true;
    }
    void applicationDidEnterBackground() override {
        Director::getInstance()->stopAnimation();
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("game_on_hide");
        SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
        SimpleAudioEngine::getInstance()->pauseAllEffects();
    }
    void applicationWillEnterForeground() override {
        Director::getInstance()->startAnimation();
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("game_on_show");
        SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
        SimpleAudioEngine::getInstance()->resumeAllEffects();
    }
};

class EngineLaunchTest : public EngineTestFixture {
protected:
    void SetUp() override {
        EngineTestFixture::SetUp();
        FileUtils::getInstance()->setSearchPaths(
            {std::string(VELLIMOR_SOURCE_DIR) + "/tests/engine/fixtures",
             std::string(VELLIMOR_SOURCE_DIR) + "/Resources"});
        ReflectionBridge::instance().registerClassMethod(
            "netWork", "getNetInfo:", [this](const std::vector<Value>& a) {
                bridgeArgs = a;
                return ReflectionBridge::Result::object(Value("net:" + a[0].stringValue()));
            });
        g_ownRuns = 0;
    }
    void TearDown() override {
        ReflectionBridge::instance().unregisterClass("netWork");
        EngineTestFixture::TearDown();
    }
    void runFrames(int n) {
        uint64_t target = Director::getInstance()->getTotalFrames() + static_cast<uint64_t>(n);
        loop->runUntil([&] { return Director::getInstance()->getTotalFrames() >= target; },
                       foundation::seconds(5));
    }
    std::vector<Value> bridgeArgs;
};

TEST_F(EngineLaunchTest, LaunchRunsBootAndEntryScriptsCallsTheBridgeAndReceivesFramesAndEvents) {
    TestApplication app;
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(ScriptingCore::getInstance()->registerCallbackCount(), 23u);
    EXPECT_EQ(g_ownRuns, 1);
    EXPECT_TRUE(g_ownSaw3d);
    EXPECT_FALSE(g_ownSawBridge);
    EXPECT_TRUE(logged("main.js ran fresh"));
    EXPECT_EQ(eval("bridgeAnswer"), "net:wifi");
    EXPECT_EQ(bridgeArgs, (std::vector<Value>{Value("wifi")}));
    for (const char* ns :
         {"cc", "sys", "cp", "gl", "ccui", "ccs", "sp", "jsb", "qd", "cc.game", "jsb.reflection"})
        EXPECT_EQ(eval("typeof " + std::string(ns)), "object") << ns;
    for (const char* cls : {"XMLHttpRequest", "WebSocket", "SocketIO"}) {
        EXPECT_EQ(eval("typeof " + std::string(cls)), "function");
        EXPECT_EQ(eval("(function(){ try { new " + std::string(cls) +
                       "(); return 'made'; } catch (e) { return e.message; } })()"),
                  std::string(cls) + " is not provided on this platform");
    }

    runFrames(3);
    EXPECT_GE(Director::getInstance()->getTotalFrames(), 3u);

    SimpleAudioEngine::getInstance()->playBackgroundMusic("bgm.mp3");
    app.applicationDidEnterBackground();
    uint64_t frames = Director::getInstance()->getTotalFrames();
    loop->runFor(foundation::seconds(1));
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames);
    EXPECT_EQ(eval("hides + '/' + shows + '/' + lastEvent"), "1/0/game_on_hide");
    EXPECT_FALSE(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
    app.applicationWillEnterForeground();
    runFrames(2);
    EXPECT_EQ(eval("hides + '/' + shows"), "1/1");
    EXPECT_TRUE(SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());

    // Director pause and resume from script.
    EXPECT_EQ(eval("(cc.director.pause(), cc.director.isPaused())"), "true");
    EXPECT_TRUE(Director::getInstance()->isPaused());
    EXPECT_EQ(eval("(cc.director.resume(), cc.director.isPaused())"), "false");
}

TEST_F(EngineLaunchTest, RestartRunsLaunchAgainWithAFreshGlobal) {
    TestApplication app;
    app.run();
    ASSERT_TRUE(
        ScriptingCore::getInstance()->evalString("leftover = 'old VM'; cc.game.restart();"));
    EXPECT_EQ(app.launches, 1);  // not under the running script
    runFrames(1);
    EXPECT_EQ(app.launches, 2);
    EXPECT_EQ(g_ownRuns, 2);
    EXPECT_EQ(ScriptingCore::getInstance()->registerCallbackCount(),
              23u);  // the list was cleared first
    EXPECT_EQ(eval("typeof leftover"), "undefined");
    EXPECT_TRUE(logged("main.js ran fresh"));
    EXPECT_FALSE(logged("main.js ran stale"));
    // The old VM's listeners are gone; the new launch's listeners work once each.
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->listenerCount("game_on_hide"), 1u);
    app.applicationDidEnterBackground();
    EXPECT_EQ(eval("hides"), "1");
    app.applicationWillEnterForeground();
    runFrames(2);
    EXPECT_TRUE(Director::getInstance()->isAnimationRunning());
}

using pngfixture::makePng;
using pngfixture::withDeclaredSize;

TEST(ImageDecoding, SizesAGpuCannotTakeAreRefusedFromTheHeader) {
    const int kMax = static_cast<int>(cocos2d::Image::kMaxSide);
    const std::string small = makePng(3, 2);
    struct Case {
        std::string png;
        bool decodes;
        const char* what;
    } cases[] = {
        {small, true, "3x2"},
        {makePng(kMax, 1), true, "as wide as a texture can be"},
        {makePng(kMax + 1, 1), false, "one pixel wider"},
        {makePng(1, kMax + 1), false, "one pixel taller"},
        // A few bytes that declare terabytes of pixels (libpng's own ceiling is a million a side).
        {withDeclaredSize(small, 1000000, 1000000), false, "a million a side"},
        {withDeclaredSize(small, 0x7fffffff, 0x7fffffff), false, "the largest a header holds"},
    };
    for (const auto& c : cases) {
        cocos2d::Image image;
        EXPECT_EQ(image.initWithImageData(reinterpret_cast<const unsigned char*>(c.png.data()),
                                          c.png.size()),
                  c.decodes)
            << c.what;
        if (c.decodes)
            EXPECT_EQ(image.getData().size(),
                      size_t(image.getWidth()) * size_t(image.getHeight()) * 4)
                << c.what;
        else
            EXPECT_TRUE(image.getData().empty()) << c.what;
    }
}

TEST_F(EngineLaunchTest, ScriptsLoadATextureThroughTheFileReaderAndLearnItsSize) {
    testsupport::TempDir dir;
    std::string png = makePng(3, 2);
    std::ofstream(dir.file("ok.png"), std::ios::binary) << png;
    std::ofstream(dir.file("cut.png"), std::ios::binary) << png.substr(0, png.size() / 2);
    std::ofstream(dir.file("text.png"), std::ios::binary) << "not an image";
    startScripts({registerCoreClasses, registerCoreExtras});
    FileUtils::getInstance()->addSearchPath(dir.path(), true);

    std::vector<std::string> reads;
    FileUtils::getInstance()->setWholeFileReader([&](const std::string& name, bool textMode) {
        reads.push_back(name + (textMode ? ":text" : ":bytes"));
        return FileUtils::defaultWholeFileReader(name, textMode);
    });
    EXPECT_EQ(eval("(function(){ var t = cc.textureCache.addImage('ok.png'); return t.width + 'x' "
                   "+ t.height; })()"),
              "3x2");
    EXPECT_EQ(reads, (std::vector<std::string>{dir.file("ok.png") + ":bytes"}));
    EXPECT_EQ(eval("cc.textureCache.addImage('cut.png')"), "null");
    EXPECT_EQ(eval("cc.textureCache.addImage('text.png')"), "null");
    EXPECT_EQ(eval("cc.textureCache.addImage('missing.png')"), "null");
    EXPECT_TRUE(logged("cocos2d: cannot load the image cut.png"));

    // Cached until a purge.
    reads.clear();
    eval("cc.textureCache.addImage('ok.png')");
    EXPECT_TRUE(reads.empty());
    Director::getInstance()->purgeCachedData();
    eval("cc.textureCache.addImage('ok.png')");
    EXPECT_EQ(reads.size(), 1u);
}

TEST_F(EngineLaunchTest, EngineLogIsOnePrintfStyleLine) {
    foundation::Log::clearCapture();
    cocos2d::log("#### %d %d %s", 2, 200, "ok\n");
    auto lines = foundation::Log::captured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "#### 2 200 ok");
    startScripts({registerCoreClasses, registerCoreExtras});
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString("cc.log('a', 1, null, {})"));
    EXPECT_TRUE(logged("a 1 null [object Object]"));
}

}  // namespace
