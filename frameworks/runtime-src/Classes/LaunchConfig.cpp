#include "frameworks/runtime-src/Classes/LaunchConfig.h"

#include <limits>
#include <optional>

#include "engine/Console.h"
#include "engine/FileUtils.h"
#include "frameworks/runtime-src/Classes/WritableRootProvider.h"
#include "platform/foundation/Budgets.h"
#include "platform/foundation/Json.h"

namespace {

LaunchConfig* sharedConfig = nullptr;

using foundation::Value;

// A whole number within [low, high]; fractions, texts and booleans are not read as numbers.
template <typename T>
std::optional<T> wholeNumber(const Value& value) {
    constexpr auto low = std::numeric_limits<T>::min();
    constexpr auto high = std::numeric_limits<T>::max();
    if (value.kind() == Value::Kind::Int) {
        int64_t v = value.integerValue();
        if (v >= static_cast<int64_t>(low) && v <= static_cast<int64_t>(high))
            return static_cast<T>(v);
    }
    return std::nullopt;  // larger than int64 fits no field here
}

// A port read as a signed integer; anything below 1 falls back to the default. A value that is
// not a 32-bit integer (a fraction, a text) leaves the default too.
int32_t portValue(const Value& object, const char* key, int32_t fallback) {
    auto value = wholeNumber<int32_t>(object[key]);
    return !value || *value < 1 ? fallback : *value;
}

}  // namespace

LaunchConfig* LaunchConfig::getInstance() {
    if (sharedConfig == nullptr) {
        sharedConfig = new LaunchConfig();
        sharedConfig->readConfig();
    }
    return sharedConfig;
}

void LaunchConfig::purge() {
    delete sharedConfig;
    sharedConfig = nullptr;
}

void LaunchConfig::readConfig() {
    auto* files = cocos2d::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), WritableRootProvider::getInstance()->writableRoot());
    files->setSearchPaths(paths);
    const std::string full = files->fullPathForFilename("config.json");
    paths.erase(paths.begin());
    files->setSearchPaths(paths);
    if (full.empty()) return;

    // Over its budget it is refused by its size, before a byte of it is read; the length is
    // checked again after the read, for a file that grew in between.
    const auto tooLong = [&] {
        cocos2d::log("read json file %s failed because of JSON text longer than %zu bytes",
                     full.c_str(), foundation::budget::kLaunchConfigFileBytes);
    };
    if (files->getFileSize(full) > static_cast<long>(foundation::budget::kLaunchConfigFileBytes))
        return tooLong();
    const std::string text = files->getStringFromFile(full);
    if (text.empty()) return;
    if (text.size() > foundation::budget::kLaunchConfigFileBytes) return tooLong();
    // The platform parser: iterative with a depth limit, so a hostile file cannot take the stack.
    auto parsed =
        foundation::Json::parseStored(text, full, foundation::budget::kLaunchConfigFileValues);
    if (!parsed) {
        cocos2d::log("read json file %s failed because of %s", full.c_str(), parsed.error.c_str());
        return;
    }
    configDocument_ = std::move(*parsed.value);
    if (!configDocument_.isDict()) return;

    const Value& init = configDocument_["init_cfg"];
    if (init.isDict()) applyInitConfig(init);
    const Value& sizes = configDocument_["simulator_screen_size"];
    if (sizes.isList()) applyScreenSizes(sizes.list());
}

void LaunchConfig::applyInitConfig(const Value& init) {
    // Both, as unsigned integers, or neither.
    auto width = wholeNumber<uint32_t>(init["width"]);
    auto height = wholeNumber<uint32_t>(init["height"]);
    if (width && height) {
        if (auto refusal = SimulatorScreenSize::refusal(*width, *height)) {
            cocos2d::log("config.json: init_cfg: %s; the view keeps its size", refusal->c_str());
            width = height = std::nullopt;
        }
    }
    if (width && height) {
        float w = static_cast<float>(*width);
        float h = static_cast<float>(*height);
        initViewSize_ = h > w ? cocos2d::Size(h, w) : cocos2d::Size(w, h);
    }
    if (init["name"].isString()) viewName_ = init["name"].string();
    if (init["isLandscape"].isBool()) isLandscape_ = init["isLandscape"].boolValue();
    if (init["entry"].isString()) entryFile_ = init["entry"].string();
    consolePort_ = portValue(init, "consolePort", kDefaultConsolePort);
    debugPort_ = portValue(init, "debugPort", kDefaultDebugPort);
    uploadPort_ = portValue(init, "uploadPort", kDefaultUploadPort);
    if (init["isWindowTop"].isBool()) isWindowTop_ = init["isWindowTop"].boolValue();
}

void LaunchConfig::applyScreenSizes(const foundation::ValueList& list) {
    for (const auto& item : list) {
        if (!item.isDict() || !item["title"].isString()) continue;
        auto width = wholeNumber<int32_t>(item["width"]);
        auto height = wholeNumber<int32_t>(item["height"]);
        if (!width || !height) continue;
        if (auto refusal = SimulatorScreenSize::refusal(*width, *height)) {
            cocos2d::log("config.json: simulator_screen_size \"%s\": %s; left out",
                         item["title"].string().c_str(), refusal->c_str());
            continue;
        }
        simulatorScreenSizes_.emplace_back(item["title"].string(), *width, *height);
    }
}
