#include "platform/foundation/UserDefaults.h"

#include <cerrno>
#include <cstring>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace foundation {

UserDefaults& UserDefaults::standard() {
    // Never destroyed: objects torn down at process exit may still reach it.
    static UserDefaults& defaults = *new UserDefaults;
    return defaults;
}

std::string UserDefaults::filePath() const {
    std::string name = Bundle::main().bundleIdentifier();
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.') name = "vellimor";
    return Sandbox::current().preferences() + "/" + name + ".json";
}

void UserDefaults::loadIfNeeded() {
    // A new sandbox home (a test, a second run in one process) means another file.
    if (!loaded_ || loadedPath_ != filePath()) load();
}

void UserDefaults::load() {
    loaded_ = true;
    loadedPath_ = filePath();
    writable_ = true;
    values_.clear();
    original_.reset();
    std::string text;
    int error = 0;
    if (!Sandbox::readFile(loadedPath_, text, &error, kMaxFileBytes)) {
        if (error == ENOENT) return;  // no file yet: no values
        setAside("cannot be read (" + Sandbox::describeReadError(error) + ")");
        return;
    }
    if (text.empty()) return;
    // Damage inside a string is local: that string is read with U+FFFD where the bad bytes
    // were, and every other value is kept.
    bool repaired = false;
    auto parsed = Json::parseStored(text, &repaired, kMaxFileValues);
    if (repaired && parsed.value->isDict()) {
        Log::line("user defaults: " + loadedPath_ +
                  " holds strings that are not UTF-8; read with U+FFFD in their place");
    }
    if (!parsed || !parsed.value->isDict()) {
        setAside(parsed ? std::string("is not a JSON object") : parsed.error);
        return;
    }
    if (!parsed.leftOut.empty()) {
        Log::line("user defaults: " + loadedPath_ + " holds " + parsed.leftOut +
                  " that its values leave out");
    }
    values_ = std::move(parsed.value->dict());
    // The bad or left-out bytes are someone's: they are kept beside the file before a write
    // replaces them.
    if (repaired || !parsed.leftOut.empty()) original_ = std::move(text);
}

void UserDefaults::setAside(const std::string& why) {
    // The values in it are not ours to drop: it is moved aside whole and the run starts empty.
    std::string aside = Sandbox::setAside(loadedPath_);
    if (aside.empty()) {
        writable_ = false;
        Log::line("user defaults: " + loadedPath_ + " " + why + " and cannot be moved aside (" +
                  std::strerror(errno) + "); nothing is written over it");
        return;
    }
    Log::line("user defaults: " + loadedPath_ + " " + why + "; kept as " + aside +
              ", starting empty");
}

std::optional<std::string> UserDefaults::textToWrite() const {
    std::string why;
    // The line end is part of the file the reader takes.
    auto text = Json::writeStored(Value(values_), kMaxFileBytes - 1, kMaxFileValues, why);
    if (!text) {
        Log::line("user defaults: not writing " + loadedPath_ + ": it would hold " + why +
                  ", more than it may be read back with");
    }
    return text;
}

bool UserDefaults::write() {
    std::optional<std::string> text = textToWrite();
    return text && writeText(*text);
}

bool UserDefaults::writeText(const std::string& text) {
    if (!writable_) {
        Log::line("user defaults: not writing over " + loadedPath_ + ", which could not be read");
        return false;
    }
    if (!Sandbox::makeParentDirectories(loadedPath_)) {
        std::string dir = loadedPath_.substr(0, loadedPath_.rfind('/'));
        Log::line("user defaults: cannot create " + dir + ": " + std::strerror(errno));
        return false;
    }
    if (!Sandbox::keepOriginalOnce(loadedPath_, original_, "user defaults")) return false;
    return Sandbox::writeFileAtomically(loadedPath_, text + "\n", 0600);
}

bool UserDefaults::setObject(const std::string& key, const Value& value) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (value.isAbsent()) {
        values_.erase(key);
        return write();
    }
    auto it = values_.find(key);
    std::optional<Value> previous;
    if (it != values_.end()) previous = std::move(it->second);
    values_[key] = value;
    std::optional<std::string> text = textToWrite();
    if (!text) {
        // A value the file could never hold is not kept: it would stop every later write.
        if (previous) {
            values_[key] = std::move(*previous);
        } else {
            values_.erase(key);
        }
        return false;
    }
    return writeText(*text);
}

bool UserDefaults::removeObject(const std::string& key) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    values_.erase(key);
    return write();
}

Value UserDefaults::objectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    auto it = values_.find(key);
    return it == values_.end() ? Value() : it->second;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) {
    Value v = objectForKey(key);
    if (v.isString()) return v.string();
    if (v.isNumber()) return v.stringValue();
    return std::nullopt;
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    return write();
}

void UserDefaults::reload() {
    std::lock_guard lock(mutex_);
    load();
}

}  // namespace foundation
