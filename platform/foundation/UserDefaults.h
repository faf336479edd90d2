#pragma once
// Stands for the platform's standard user defaults: a string-keyed dictionary of values kept as
// JSON in the sandbox's Library/Preferences. Leaves out domains, registration and key observing.

#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Value.h"

namespace foundation {

class UserDefaults {
public:
    static UserDefaults& standard();

    // Each setter writes the file at once; false means the value is kept in memory only, or not
    // at all when the file could not hold it within its budget (logged).
    bool setObject(const std::string& key, const Value& value);
    bool removeObject(const std::string& key);
    // Absent when nothing is stored under the key.
    Value objectForKey(const std::string& key);
    // A string as stored, a number as its decimal text (as the platform does), otherwise none.
    std::optional<std::string> stringForKey(const std::string& key);

    // Writes the values held in memory; false with a log line when the file cannot be written.
    bool synchronize();
    // Forgets what is held in memory and reads the file again.
    void reload();

    // <sandbox>/Library/Preferences/<bundle identifier, or "vellimor">.json
    std::string filePath() const;

private:
    UserDefaults() = default;
    void loadIfNeeded();                      // caller holds mutex_
    void load();                              // caller holds mutex_
    bool write();                             // caller holds mutex_
    bool writeText(const std::string& text);  // caller holds mutex_
    // Moves an unreadable file aside, logged; when it cannot be moved, nothing is written.
    void setAside(const std::string& why);  // caller holds mutex_
    // The file's text for the values held, none (logged) when it would be over the budget.
    std::optional<std::string> textToWrite() const;  // caller holds mutex_

    static constexpr size_t kMaxFileBytes = budget::kDefaultsFileBytes;
    static constexpr size_t kMaxFileValues = budget::kDefaultsFileValues;

    std::mutex mutex_;
    std::string loadedPath_;
    bool loaded_ = false;
    bool writable_ = true;  // false while an unreadable file could not be moved aside
    ValueDict values_;
    // The file as read, while it held bytes that were repaired and has not been written since.
    std::optional<std::string> original_;
};

}  // namespace foundation
