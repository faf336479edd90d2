#include "platform/security/Keychain.h"

#include <algorithm>
#include <cerrno>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace security {

namespace {

constexpr const char* kGenericPasswordClass = "genp";

std::optional<KeychainItem> itemFrom(const foundation::Value& value) {
    if (!value.isDict()) return std::nullopt;
    const auto& account = value["account"];
    const auto& itemClass = value["class"];
    if (!account.isString() || !itemClass.isString() ||
        itemClass.string() != kGenericPasswordClass) {
        return std::nullopt;
    }
    KeychainItem item{account.string(), std::nullopt, std::nullopt};
    for (auto [key, slot] :
         {std::pair{"generic", &item.generic}, std::pair{"service", &item.service}}) {
        const auto& field = value[key];
        if (field.isAbsent()) continue;
        if (!field.isString()) return std::nullopt;
        *slot = field.string();
    }
    return item;
}

foundation::Value valueFrom(const KeychainItem& item) {
    foundation::ValueDict dict{{"class", kGenericPasswordClass}, {"account", item.account}};
    if (item.generic) dict["generic"] = *item.generic;
    if (item.service) dict["service"] = *item.service;
    return dict;
}

}  // namespace

Keychain::Keychain(std::string path) : path_(std::move(path)) {}

Keychain Keychain::standard() {
    return Keychain(foundation::Sandbox::current().keychain() + "/keychain.json");
}

std::optional<std::vector<KeychainItem>> Keychain::load() const {
    std::string text;
    int error = 0;
    if (!foundation::Sandbox::readFile(path_, text, &error)) {
        if (error == ENOENT) return std::vector<KeychainItem>{};
        foundation::Log::format("keychain: cannot read %s: %s", path_.c_str(),
                                foundation::Sandbox::describeReadError(error).c_str());
        return std::nullopt;
    }
    if (text.empty()) return std::vector<KeychainItem>{};
    // Damage inside a string is local: that string reads with U+FFFD where the bad bytes were,
    // and every other item stays readable.
    auto parsed = foundation::Json::parseStored(text, "keychain: " + path_);
    const foundation::Value* list = parsed ? &(*parsed.value)["items"] : nullptr;
    if (!list || !list->isList()) {
        foundation::Log::format("keychain: %s is damaged and is left as it is", path_.c_str());
        return std::nullopt;
    }
    std::vector<KeychainItem> items;
    for (const auto& entry : list->list()) {
        auto item = itemFrom(entry);
        if (!item) {
            foundation::Log::format(
                "keychain: %s holds an item it cannot read and is left as it is", path_.c_str());
            return std::nullopt;
        }
        items.push_back(std::move(*item));
    }
    return items;
}

bool Keychain::save(const std::vector<KeychainItem>& items) const {
    foundation::ValueList list;
    for (const auto& item : items) list.push_back(valueFrom(item));
    foundation::Sandbox::makeParentDirectories(path_);
    return foundation::Sandbox::writeFileAtomically(
        path_, foundation::Json::write(foundation::ValueDict{{"items", list}}, true), 0600);
}

std::optional<KeychainItem> Keychain::find(const std::string& account) const {
    auto items = load();
    if (!items) return std::nullopt;
    auto it = std::find_if(items->begin(), items->end(),
                           [&](const KeychainItem& item) { return item.account == account; });
    if (it == items->end()) return std::nullopt;
    return *it;
}

bool Keychain::add(const KeychainItem& item) {
    auto items = load();
    if (!items) return false;
    bool exists = std::any_of(items->begin(), items->end(), [&](const KeychainItem& other) {
        return other.account == item.account;
    });
    if (exists) return false;
    items->push_back(item);
    return save(*items);
}

bool Keychain::update(const std::string& account, const std::optional<std::string>& generic) {
    auto items = load();
    if (!items) return false;
    auto it = std::find_if(items->begin(), items->end(),
                           [&](const KeychainItem& item) { return item.account == account; });
    if (it == items->end()) return false;
    it->generic = generic;
    return save(*items);
}

std::optional<std::string> Keychain::stringForKey(const std::string& key) const {
    auto item = find(key);
    if (!item) return std::nullopt;
    return item->generic;
}

bool Keychain::setString(const std::string& text, const std::string& key) {
    if (find(key)) return update(key, text);
    return add(KeychainItem{key, text, std::nullopt});
}

}  // namespace security
