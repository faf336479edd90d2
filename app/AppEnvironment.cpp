/*
 * Gets the platform and the engine ready for a launch. It checks and loads the bundle, sets the
 * sandbox home, loads Settings.json, points the engine's file reader at the bundle and installs
 * the PNG de-scrambling reader. It then confirms the entry script is there, configures the share
 * client, and applies any device and screen overrides. The first step that fails writes its reason
 * into error and returns false.
 */
#include "app/AppEnvironment.h"

#include <filesystem>

#include "app/LaunchOptions.h"
#include "engine-ext/PngDescramblingReader.h"
#include "engine/FileUtils.h"
#include "frameworks/runtime-src/Classes/LaunchConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "sdk/share/ShareClient.h"

bool AppEnvironment::prepare(const LaunchOptions& options, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.bundle, ec)) {
        error = "no bundle at " + options.bundle;
        return false;
    }
    // The path is made absolute and normalised, and a trailing slash is dropped unless the path is
    // the root itself: "Resources/" becomes the working directory plus "/Resources".
    std::string bundle = std::filesystem::absolute(options.bundle, ec).lexically_normal().string();
    if (bundle.size() > 1 && bundle.back() == '/') bundle.pop_back();

    // An empty home keeps the sandbox's default.
    if (!options.home.empty() && !foundation::Sandbox::current().setHome(options.home)) {
        error = "cannot make the sandbox home " + options.home;
        return false;
    }
    if (!foundation::Bundle::main().load(bundle)) {
        error = "cannot load the bundle at " + bundle;
        return false;
    }

    // A bundle without these would launch an application that does nothing.
    for (const char* name : {"Info.json", "Settings.json"}) {
        if (!std::filesystem::is_regular_file(bundle + "/" + name, ec)) {
            error = "the bundle at " + bundle + " has no " + name;
            return false;
        }
    }

    std::string settingsPath = bundle + "/Settings.json";
    foundation::Settings::instance().load(settingsPath);

    auto* files = cocos2d::FileUtils::getInstance();
    files->setDefaultResourceRootPath(bundle);
    // An empty search-path list makes lookups resolve against the bundle root set just above.
    files->setSearchPaths({});
    // Without usable constants the plain reader stays: the reader has logged why.
    engine_ext::PngDescramblingReader::installFromSettings(settingsPath);

    const std::string entry = LaunchConfig::getInstance()->entryFile();
    // The entry script is resolved through the file reader, so this check needs the root path set
    // first.
    if (!files->isFileExist(files->fullPathForFilename(entry))) {
        error = "the bundle at " + bundle + " has no entry script " + entry;
        return false;
    }

    // From the settings read above, not from the file again.
    foundation::ValueDict shareKeys;
    for (const char* key : {"weiboAppKey", "messengerAppId", "qqAppId"})
        shareKeys[key] = foundation::Settings::instance().value(key);
    share::ShareClient::getInstance().configureFromSettings(
        foundation::Value(std::move(shareKeys)), foundation::Bundle::main().urlSchemes());

    // The model name follows the idiom: pad gives "iPad", phone gives "iPhone".
    if (options.device) {
        ui::Device::current().setUserInterfaceIdiom(*options.device);
        ui::Device::current().setModel(*options.device == ui::UserInterfaceIdiom::Pad ? "iPad"
                                                                                      : "iPhone");
    }
    if (!options.systemVersion.empty())
        ui::Device::current().setSystemVersion(options.systemVersion);
    // The scale is applied only together with an explicit screen, taking the value the options
    // chose for that size.
    if (options.screen) {
        ui::Screen::main().setBounds(ui::Rect({0, 0}, *options.screen));
        ui::Screen::main().setScale(options.screenScale);
    }
    return true;
}
