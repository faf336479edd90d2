/*
 * Holds one process-wide map of settings and a cache of resolved secrets, both behind one mutex.
 * load replaces the map with the top-level object of a JSON file, the readers copy entries out
 * under the lock, and set changes entries for this run only. secret resolves a name through the
 * "secrets" entry, trying an environment variable and then a file, and caches what it finds until
 * load or a set of "secrets" clears the cache.
 */
#include "platform/foundation/Settings.h"

#include <cstdlib>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace foundation {

Settings& Settings::instance() {
    // Never destroyed: objects torn down at process exit may still reach it.
    static Settings& settings = *new Settings;
    return settings;
}

bool Settings::load(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Clearing before the read means a failed load leaves no settings and no cached secrets, not
    // those of an earlier file.
    values_.clear();
    secrets_.clear();
    std::string text;
    int error = 0;
    if (!Sandbox::readFile(path, text, &error, budget::kSettingsFileBytes)) {
        Log::line("settings: cannot read " + path + " (" + Sandbox::describeReadError(error) + ")");
        return false;
    }
    auto parsed = Json::parseStored(text, "settings: " + path, budget::kSettingsFileValues);
    // A parse failure adds the parser's error to the line; valid JSON that is not an object logs
    // without one.
    if (!parsed || !parsed.value->isDict()) {
        Log::line("settings: " + path + " is not a JSON object" +
                  (parsed ? "" : ": " + parsed.error));
        return false;
    }
    values_ = parsed.value->dict();
    return true;
}

Value Settings::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it == values_.end() ? Value() : it->second;
}

// string and integer take the lock only inside value, since std::mutex is not recursive.
std::string Settings::string(const std::string& key) const { return value(key).stringValue(); }

int64_t Settings::integer(const std::string& key) const { return value(key).integerValue(); }

bool Settings::contains(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) != 0;
}

void Settings::set(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    // An absent value removes the key, so contains then answers false.
    if (value.isAbsent()) {
        values_.erase(key);
    } else {
        values_[key] = std::move(value);
    }
    // Cached secrets may come from the old "secrets" sources, so the whole cache is dropped,
    // including values put there by setSecret.
    if (key == "secrets") secrets_.clear();
}

std::optional<std::string> Settings::secret(const std::string& name) {
    std::lock_guard lock(mutex_);
    // A cached value, including one from setSecret, wins over the configured sources.
    if (auto it = secrets_.find(name); it != secrets_.end()) return it->second;

    const Value entry = Value(values_)["secrets"][name];
    std::string envName = entry["env"].stringValue();
    std::string file = entry["file"].stringValue();
    std::optional<std::string> found;
    if (!envName.empty()) {
        const char* env = std::getenv(envName.c_str());
        // An empty variable counts as unset, so the file is still tried.
        if (env && *env) found = std::string(env);
    }
    if (!found && !file.empty()) {
        std::string text;
        if (Sandbox::readFile(file, text, nullptr, budget::kSecretFileBytes)) {
            // One "\n" and then one "\r" are dropped, so "key\r\n" becomes "key"; a file holding
            // only a line break gives no secret.
            if (!text.empty() && text.back() == '\n') text.pop_back();
            if (!text.empty() && text.back() == '\r') text.pop_back();
            if (!text.empty()) found = std::move(text);
        }
    }
    if (!found) {
        std::string where;
        if (!envName.empty()) where = "environment variable " + envName;
        // With env "K" and file "/s" the line ends "(environment variable K or file /s)".
        if (!file.empty()) where += (where.empty() ? "file " : " or file ") + file;
        Log::line("settings: secret " + name + " is not set" +
                  (where.empty() ? std::string(" (no source configured)") : " (" + where + ")"));
        return std::nullopt;
    }
    // Only found values are cached, so a missing secret is looked up and logged again on every
    // call.
    secrets_[name] = *found;
    return found;
}

void Settings::setSecret(const std::string& name, std::string value) {
    std::lock_guard lock(mutex_);
    secrets_[name] = std::move(value);
}

}  // namespace foundation
