/*
 * Drives the application's lifecycle. Launch starts analytics with the channel from a bundled
 * config file, creates the GL view from LaunchConfig when none exists, registers the script
 * bindings, starts the script core, runs the boot script, installs the core as the script engine
 * and runs the entry script, then seeds the update manifest. Going to the background and back
 * pauses or resumes analytics, animation and audio and sends game_on_hide or game_on_show to
 * listeners. The destructor tears down the script engine before the launch configuration.
 */
#include "frameworks/runtime-src/Classes/AppDelegate.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLViewImpl.h"
#include "engine/SimpleAudioEngine.h"
#include "engine/scripting/EngineBindings.h"
#include "engine/scripting/ScriptEngineManager.h"
#include "engine/scripting/ScriptingCore.h"
#include "frameworks/runtime-src/Classes/LaunchConfig.h"
#include "frameworks/runtime-src/Classes/jsb_qd_auto.h"
#include "platform/foundation/Budgets.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Settings.h"
#include "sdk/umeng/MobClickCpp.h"

using namespace cocos2d;

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    // The engine goes first, while the launch configuration still exists.
    ScriptEngineManager::destroyInstance();
    LaunchConfig::purge();
}

void AppDelegate::initGLContextAttrs() {
    GLContextAttrs attrs;
    // 8-bit colour and alpha, 24-bit depth and 8-bit stencil, applied to GL views created
    // afterwards.
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    std::string channel = readChannelName();
    std::string appKey = foundation::Settings::instance().string("analyticsAppKey");
    MOBCLICKCPP_START_WITH_APPKEY_AND_CHANNEL(appKey.c_str(), channel.c_str());

    Director* director = Director::getInstance();
    // A view already set is kept; only a missing one is created at the configured size with scale
    // 1.
    if (!director->getOpenGLView()) {
        LaunchConfig* config = LaunchConfig::getInstance();
        Size size = config->initViewSize();
        director->setOpenGLView(GLViewImpl::createWithRect(
            config->viewName(), Rect(0, 0, size.width, size.height), 1.0f));
    }
    director->setAnimationInterval(1.0 / 60.0);

    ScriptingCore* core = ScriptingCore::getInstance();
    // Registered before start, so the bindings exist when the boot script runs.
    addLaunchRegisterCallbacks(core, registerQdBindings);
    core->start();
    core->runScript(kBootScript);
    // The boot script runs before the core becomes the script engine, the entry script after.
    ScriptEngineManager::getInstance()->setScriptEngine(core);
    core->runScript(LaunchConfig::getInstance()->entryFile());

    // Runs after the scripts; an existing manifest is never replaced, so an updated one survives.
    seedProjectManifest();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    umeng::MobClickCpp::applicationDidEnterBackground();
    Director::getInstance()->stopAnimation();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("game_on_hide");
    SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
    SimpleAudioEngine::getInstance()->pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    umeng::MobClickCpp::applicationWillEnterForeground();
    Director::getInstance()->startAnimation();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("game_on_show");
    SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
    SimpleAudioEngine::getInstance()->resumeAllEffects();
}

std::string AppDelegate::readChannelName() {
    std::string result = kDefaultChannel;
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(kChannelFile);
    // Like any text that names no channel, a longer one gives the default, silently; it is
    // refused by its size before it is read.
    if (files->getFileSize(path) > static_cast<long>(foundation::budget::kChannelFileBytes))
        return result;
    if (!path.empty() && files->isFileExist(path)) {
        std::string text = files->getStringFromFile(path);
        // Checked again after the read, for a file that grew in between.
        if (text.size() > foundation::budget::kChannelFileBytes) return result;
        auto parsed =
            foundation::Json::parseStored(text, nullptr, foundation::budget::kChannelFileValues);
        // A parse failure, a missing key or a non-string value keeps the default.
        if (parsed && (*parsed.value)["channelName"].isString())
            result = (*parsed.value)["channelName"].string();
    }
    return result;
}

void AppDelegate::seedProjectManifest() {
    FileUtils* files = FileUtils::getInstance();
    std::string destination = files->getWritablePath() + kManifestName;
    // Once any copy exists it is left alone.
    if (files->isFileExist(destination)) return;
    // Atomic, so a manifest cut short by a crash never stands as the seeded copy, and a kill
    // leaves no temporary file behind.
    foundation::Sandbox::writeFileAtomically(destination, files->getStringFromFile(kManifestSource),
                                             0644);
}
