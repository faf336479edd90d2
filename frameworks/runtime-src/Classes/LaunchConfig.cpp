#include "frameworks/runtime-src/Classes/LaunchConfig.h"

#include <rapidjson/error/en.h>

#include "engine/Console.h"
#include "engine/FileUtils.h"
#include "frameworks/runtime-src/Classes/WritableRootProvider.h"

namespace {

LaunchConfig* sharedConfig = nullptr;

// A port read as a signed integer; anything below 1 falls back to the default. A value that is
// not a 32-bit integer (a fraction, a text) leaves the default too.
int32_t portValue(const rapidjson::Value& object, const char* key, int32_t fallback) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsInt()) return fallback;
    int value = it->value.GetInt();
    return value < 1 ? fallback : value;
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
    const std::string text = files->getStringFromFile(full);
    paths.erase(paths.begin());
    files->setSearchPaths(paths);

    if (text.empty()) return;
    configDocument_.Parse(text.c_str(), text.size());
    if (configDocument_.HasParseError()) {
        cocos2d::log("read json file %s failed because of %s", full.c_str(),
                     rapidjson::GetParseError_En(configDocument_.GetParseError()));
        return;
    }
    if (!configDocument_.IsObject()) return;

    auto init = configDocument_.FindMember("init_cfg");
    if (init != configDocument_.MemberEnd() && init->value.IsObject()) applyInitConfig(init->value);
    auto sizes = configDocument_.FindMember("simulator_screen_size");
    if (sizes != configDocument_.MemberEnd() && sizes->value.IsArray())
        applyScreenSizes(sizes->value);
}

void LaunchConfig::applyInitConfig(const rapidjson::Value& init) {
    auto width = init.FindMember("width");
    auto height = init.FindMember("height");
    // Both, as unsigned integers, or neither.
    if (width != init.MemberEnd() && height != init.MemberEnd() && width->value.IsUint() &&
        height->value.IsUint()) {
        float w = static_cast<float>(width->value.GetUint());
        float h = static_cast<float>(height->value.GetUint());
        initViewSize_ = h > w ? cocos2d::Size(h, w) : cocos2d::Size(w, h);
    }
    auto name = init.FindMember("name");
    if (name != init.MemberEnd() && name->value.IsString()) viewName_ = name->value.GetString();
    auto landscape = init.FindMember("isLandscape");
    if (landscape != init.MemberEnd() && landscape->value.IsBool()) {
        isLandscape_ = landscape->value.GetBool();
    }
    auto entry = init.FindMember("entry");
    if (entry != init.MemberEnd() && entry->value.IsString()) entryFile_ = entry->value.GetString();
    consolePort_ = portValue(init, "consolePort", kDefaultConsolePort);
    debugPort_ = portValue(init, "debugPort", kDefaultDebugPort);
    uploadPort_ = portValue(init, "uploadPort", kDefaultUploadPort);
    auto windowTop = init.FindMember("isWindowTop");
    if (windowTop != init.MemberEnd() && windowTop->value.IsBool()) {
        isWindowTop_ = windowTop->value.GetBool();
    }
}

void LaunchConfig::applyScreenSizes(const rapidjson::Value& list) {
    for (const auto& item : list.GetArray()) {
        if (!item.IsObject()) continue;
        auto title = item.FindMember("title");
        auto width = item.FindMember("width");
        auto height = item.FindMember("height");
        if (title == item.MemberEnd() || width == item.MemberEnd() || height == item.MemberEnd())
            continue;
        if (!title->value.IsString() || !width->value.IsInt() || !height->value.IsInt()) continue;
        simulatorScreenSizes_.emplace_back(title->value.GetString(), width->value.GetInt(),
                                           height->value.GetInt());
    }
}
