#pragma once
// Stands for the product's configuration: Resources/Settings.json with service keys, server
// addresses and de-scrambling constants, and the secrets it names. Leaves out live reloading.

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace foundation {

class Settings {
public:
    static Settings& instance();

    // Reads the settings file. A missing or malformed file logs a line, leaves no settings and
    // answers false. Overrides and secrets read earlier are forgotten.
    bool load(const std::string& path);

    // Absent when the key is missing.
    Value value(const std::string& key) const;
    // The setting's text (a number as its decimal text); empty when missing.
    std::string string(const std::string& key) const;
    // The setting's integer value (the platform rule for texts); 0 when missing.
    int64_t integer(const std::string& key) const;
    bool contains(const std::string& key) const;

    // Replaces a setting for this run only (tests, command-line options).
    void set(const std::string& key, Value value);

    // The secret named under "secrets": read from the environment variable the settings name
    // when it is set and not empty, otherwise from the file they name (one trailing line break
    // dropped). Held in memory only and never logged; none, with a log line naming the setting,
    // when neither gives a value.
    std::optional<std::string> secret(const std::string& name);
    // Puts a secret in memory for this run (tests make their own keys).
    void setSecret(const std::string& name, std::string value);

private:
    Settings() = default;

    mutable std::mutex mutex_;
    ValueDict values_;
    std::map<std::string, std::string> secrets_;
};

}  // namespace foundation
