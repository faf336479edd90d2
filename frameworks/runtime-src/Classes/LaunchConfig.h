#pragma once
// The process-wide project configuration: built-in defaults that "config.json" may override. The
// file is searched in the writable directory before the bundle, read once on first use.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Size.h"
#include "frameworks/runtime-src/Classes/SimulatorScreenSize.h"
#include "platform/foundation/Value.h"

class LaunchConfig {
public:
    // The first call constructs the instance with the defaults and reads "config.json".
    static LaunchConfig* getInstance();
    // Deletes the instance; a later getInstance constructs and reads again.
    static void purge();

    std::string viewName() const { return viewName_; }
    std::string entryFile() const { return entryFile_; }
    cocos2d::Size initViewSize() const { return initViewSize_; }
    bool isLandscape() const { return isLandscape_; }

    // Stored for the project's tools; nothing in the application reads them.
    bool isWindowTop() const { return isWindowTop_; }
    int32_t consolePort() const { return consolePort_; }
    int32_t uploadPort() const { return uploadPort_; }
    int32_t debugPort() const { return debugPort_; }
    const std::vector<SimulatorScreenSize>& simulatorScreenSizes() const {
        return simulatorScreenSizes_;
    }

    static constexpr int32_t kDefaultConsolePort = 6050;
    static constexpr int32_t kDefaultUploadPort = 6060;
    static constexpr int32_t kDefaultDebugPort = 5086;

private:
    LaunchConfig() = default;
    void readConfig();
    void applyInitConfig(const foundation::Value& init);
    void applyScreenSizes(const foundation::ValueList& list);

    std::vector<SimulatorScreenSize> simulatorScreenSizes_;
    cocos2d::Size initViewSize_{960, 640};
    std::string viewName_ = "VellimorPhone";
    std::string entryFile_ = "main.js";
    bool isLandscape_ = true;
    bool isWindowTop_ = false;
    int32_t consolePort_ = kDefaultConsolePort;
    int32_t uploadPort_ = kDefaultUploadPort;
    int32_t debugPort_ = kDefaultDebugPort;
    foundation::Value configDocument_;  // the parsed file
};
