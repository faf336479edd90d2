#pragma once
// The engine's application object: reads the channel, starts analytics, registers the script
// bindings, runs the boot and entry scripts and seeds the hot-update manifest; turns background
// and foreground into script events and pauses the game's audio.

#include <string>

#include "engine/Application.h"

class AppDelegate : private cocos2d::Application {
public:
    AppDelegate();
    // Destroys the script engine manager with its engine, then the launch configuration.
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;

    // The channel under "channelName" of "res/tov_Config.json"; "unknowChannel" otherwise.
    static std::string readChannelName();
    // Copies "res/project.manifest" to the writable directory when no copy is there yet.
    static void seedProjectManifest();

    static constexpr const char* kDefaultChannel = "unknowChannel";
    static constexpr const char* kChannelFile = "res/tov_Config.json";
    static constexpr const char* kManifestSource = "res/project.manifest";
    static constexpr const char* kManifestName = "project.manifest";
    static constexpr const char* kBootScript = "script/jsb_boot.js";
};
