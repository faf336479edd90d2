/*
 * Keeps generic-password items as a JSON object whose "items" list holds one dictionary per item,
 * and each public call loads the whole file into a Stored, works on it in memory and, when it
 * changes something, saves all of it back. load tries a full parse first; when that fails,
 * itemTexts splits the list without parsing so each element is parsed alone and damage costs only
 * that item. Stored records the accounts whose strings were repaired and, for a damaged file, its
 * original text, which save hands to keepOriginalOnce before the atomic write. When load answers
 * none, add, update and setString write nothing.
 */
#include "platform/security/Keychain.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace security {

namespace {

constexpr const char* kGenericPasswordClass = "genp";
constexpr size_t kMaxFileBytes = foundation::budget::kKeychainFileBytes;
constexpr size_t kMaxFileValues = foundation::budget::kKeychainFileValues;

// An item needs a dictionary with a string account and the class "genp"; generic and service may
// be absent, but if present must be strings, or the whole item is rejected:
// {"class":"genp","account":"a","generic":5} gives none.
std::optional<KeychainItem> itemFrom(const foundation::Value& value) {
    if (!value.isDict()) return std::nullopt;
    const auto& account = value["account"];
    const auto& itemClass = value["class"];
    if (!account.isString() || !itemClass.isString() ||
        itemClass.string() != kGenericPasswordClass) {
        return std::nullopt;
    }
    KeychainItem item{account.string(), std::nullopt, std::nullopt};
    // Each pair ties a key to the optional it fills, so one check covers both attributes.
    for (auto [key, slot] :
         {std::pair{"generic", &item.generic}, std::pair{"service", &item.service}}) {
        const auto& field = value[key];
        if (field.isAbsent()) continue;
        if (!field.isString()) return std::nullopt;
        *slot = field.string();
    }
    return item;
}

// The texts of the elements of the file's list of items, found without parsing them, so that a
// damaged item (cut short, nested too deep, holding what JSON has no word for) costs only
// itself. Tracks strings and nesting in one pass; an element cut off by the end of the file is
// the last. None when the text does not start as a keychain file.
std::optional<std::vector<std::string_view>> itemTexts(std::string_view text) {
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() &&
               (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t'))
            ++i;
    };
    auto take = [&](std::string_view what) {
        skipSpace();
        if (text.substr(i, what.size()) != what) return false;
        i += what.size();
        return true;
    };
    // A fixed three-byte prefix is stepped over before the opening brace is looked for.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    // The text must open as { "items" : [ with any white space between the tokens; anything else
    // gives none, and load then leaves the file as it is.
    if (!take("{") || !take("\"items\"") || !take(":") || !take("[")) return std::nullopt;
    std::vector<std::string_view> items;
    while (true) {
        skipSpace();
        if (i >= text.size() || text[i] == ']') break;
        const size_t start = i;
        size_t depth = 0;
        bool inString = false;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (inString) {
                // A backslash skips the next character, so an escaped quote never ends the string.
                if (c == '\\') {
                    ++i;
                } else if (c == '"') {
                    inString = false;
                }
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                // A closing bracket at depth 0 ends the element: it is the list's own ']' or a
                // stray closer.
                if (depth == 0) break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        // When a backslash is the last character, i ends one past the size; min keeps the length
        // in range. For {"items":[{"a":1}, {"b":[2,3]}]} the texts are {"a":1} and {"b":[2,3]}.
        items.push_back(text.substr(start, std::min(i, text.size()) - start));
        // Only a comma leads on to another element; ']' or the end of the text stops.
        if (i >= text.size() || text[i] != ',') break;
        ++i;
    }
    return items;
}

// The item of that account in the list, or none; const or not as the list is.
template <class Items>
auto itemIn(Items& items, const std::string& account) -> decltype(&items.front()) {
    // The first item of the account wins; the return type follows the constness of the list.
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const KeychainItem& item) { return item.account == account; });
    return it == items.end() ? nullptr : &*it;
}

// class and account are always written, generic and service only when set, so itemFrom reads back
// the same item.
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

std::optional<Keychain::Stored> Keychain::load() const {
    std::string text;
    int error = 0;
    if (!foundation::Sandbox::readFile(path_, text, &error, kMaxFileBytes)) {
        // A missing file is an empty keychain, so the first add creates it.
        if (error == ENOENT) return Stored{};
        foundation::Log::format("keychain: cannot read %s: %s", path_.c_str(),
                                foundation::Sandbox::describeReadError(error).c_str());
        return std::nullopt;
    }
    if (text.empty()) return Stored{};
    Stored stored;
    bool damaged = false;
    size_t missing = 0;
    // An entry that itemFrom rejects is counted as missing and marks the file damaged; a repaired
    // one is kept but its account is recorded.
    auto keep = [&](const foundation::Value* entry, bool repaired) {
        auto item = entry ? itemFrom(*entry) : std::nullopt;
        if (!item) {
            damaged = true;
            ++missing;
            return;
        }
        if (repaired) {
            damaged = true;
            stored.repaired.insert(item->account);
        }
        stored.items.push_back(std::move(*item));
    };
    auto parsed = foundation::Json::parse(text, kMaxFileValues);
    if (parsed) {
        const foundation::Value& list = (*parsed.value)["items"];
        if (!list.isList()) {
            foundation::Log::format("keychain: %s is damaged and is left as it is", path_.c_str());
            return std::nullopt;
        }
        for (const auto& entry : list.list()) keep(&entry, false);
        // leftOut is what the parse dropped from the text; the file counts as damaged so its
        // original is kept.
        if (!parsed.leftOut.empty()) {
            damaged = true;
            foundation::Log::format("keychain: %s holds %s that its items leave out", path_.c_str(),
                                    parsed.leftOut.c_str());
        }
    } else {
        // Damage in one item costs that item alone: each is read on its own.
        auto texts = itemTexts(text);
        if (!texts) {
            foundation::Log::format("keychain: %s is damaged and is left as it is (%s)",
                                    path_.c_str(), parsed.error.c_str());
            return std::nullopt;
        }
        // A failed full parse always marks the file damaged, so the next save keeps the original
        // text first.
        damaged = true;
        foundation::Log::format("keychain: %s is damaged (%s); its items are read one by one",
                                path_.c_str(), parsed.error.c_str());
        for (std::string_view one : *texts) {
            // Each item's values are dropped once it is read: one item's budget at a time.
            bool repaired = false;
            auto entry = foundation::Json::parseStored(one, &repaired, kMaxFileValues);
            keep(entry ? &*entry.value : nullptr, repaired);
        }
    }
    if (!stored.repaired.empty()) {
        foundation::Log::format(
            "keychain: %s holds strings that are not UTF-8; read with U+FFFD in their place",
            path_.c_str());
    }
    if (missing) {
        foundation::Log::format(
            "keychain: %s holds %zu items that cannot be read; they are missing, the other %zu "
            "are read",
            path_.c_str(), missing, stored.items.size());
    }
    // The original text is kept only for a damaged file; for an intact one it stays none.
    if (damaged) stored.original = std::move(text);
    return stored;
}

bool Keychain::save(Stored& stored) const {
    foundation::ValueList list;
    for (const auto& item : stored.items) list.push_back(valueFrom(item));
    std::string why;
    // writeStored refuses a text beyond the file's byte or value budget, and then nothing is
    // written.
    auto text = foundation::Json::writeStored(foundation::ValueDict{{"items", list}}, kMaxFileBytes,
                                              kMaxFileValues, why);
    if (!text) {
        foundation::Log::format("keychain: not writing %s: it would hold %s", path_.c_str(),
                                why.c_str());
        return false;
    }
    foundation::Sandbox::makeParentDirectories(path_);
    // The damaged original is kept beside the file before the write replaces it; if that fails, no
    // write happens.
    if (!foundation::Sandbox::keepOriginalOnce(path_, stored.original, "keychain")) return false;
    return foundation::Sandbox::writeFileAtomically(path_, *text, 0600);
}

std::optional<KeychainItem> Keychain::find(const Stored& stored, const std::string& account) const {
    if (const KeychainItem* item = itemIn(stored.items, account)) return *item;
    return std::nullopt;
}

std::optional<KeychainItem> Keychain::find(const std::string& account) const {
    auto stored = load();
    if (!stored) return std::nullopt;
    return find(*stored, account);
}

bool Keychain::add(const KeychainItem& item) {
    auto stored = load();
    // An existing item of the account makes add refuse rather than replace it.
    if (!stored || find(*stored, item.account)) return false;
    stored->items.push_back(item);
    return save(*stored);
}

bool Keychain::update(const std::string& account, const std::optional<std::string>& generic) {
    auto stored = load();
    if (!stored) return false;
    KeychainItem* item = itemIn(stored->items, account);
    if (!item) return false;
    item->generic = generic;
    return save(*stored);
}

std::optional<std::string> Keychain::stringForKey(const std::string& key) const {
    auto item = find(key);
    if (!item) return std::nullopt;
    return item->generic;
}

std::optional<std::string> Keychain::intactStringForKey(const std::string& key) const {
    auto stored = load();
    if (!stored) return std::nullopt;
    auto item = find(*stored, key);
    if (!item) return std::nullopt;
    // The repaired set comes from the same load as the item, so the check matches the text being
    // answered.
    if (stored->repaired.count(key)) {
        foundation::Log::format("keychain: the item of %s in %s held bytes that were not UTF-8",
                                key.c_str(), path_.c_str());
        return std::nullopt;
    }
    return item->generic;
}

bool Keychain::setString(const std::string& text, const std::string& key) {
    // find loads the file, then update or add loads it again before saving.
    if (find(key)) return update(key, text);
    return add(KeychainItem{key, text, std::nullopt});
}

}  // namespace security
