// The launch configuration ("config.json" in the writable folder) and the channel file
// ("res/tov_Config.json" in the bundle), both read at every launch.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/FileUtils.h"
#include "frameworks/runtime-src/Classes/AppDelegate.h"
#include "frameworks/runtime-src/Classes/LaunchConfig.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Made once as a static by the entry point, so the scratch folders are created and the engine's
// file lookups are pointed at them only on the first input; the single empty search path makes
// bare names resolve against the bundle root.
struct Folders {
    std::string bundle = fuzzsupport::scratchDir() + "/bundle";
    std::string writable = fuzzsupport::scratchDir() + "/writable";
    Folders() {
        std::filesystem::create_directories(bundle + "/res");
        std::filesystem::create_directories(writable);
        auto* files = cocos2d::FileUtils::getInstance();
        files->setDefaultResourceRootPath(bundle);
        files->setWritablePath(writable);
        files->setSearchPaths({""});
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folders folders;
    fuzzsupport::quietLog();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The same text goes to both files, so one input exercises the launch configuration reader and
    // the channel file reader.
    fuzzsupport::writeFile(folders.writable + "/config.json", text);
    fuzzsupport::writeFile(folders.bundle + "/" + AppDelegate::kChannelFile, text);

    // Purging first drops any cached instance, so getInstance reads the file just written rather
    // than a previous input's.
    LaunchConfig::purge();
    const LaunchConfig* config = LaunchConfig::getInstance();
    const auto viewSize = config->initViewSize();
    fuzzsupport::check(viewSize.width >= viewSize.height, "the view is never taller than wide");
    fuzzsupport::check(config->consolePort() >= 1 && config->uploadPort() >= 1 && config->debugPort() >= 1,
          "a port below 1 falls back to its default");
    (void)config->viewName();
    (void)config->entryFile();
    // Purged again so no parsed configuration outlives this input.
    LaunchConfig::purge();

    (void)AppDelegate::readChannelName();
    return 0;
}
