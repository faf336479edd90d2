#pragma once
// Stands for the pseudo-unique device identifier component: a random identifier made on first
// use and kept in a file of the sandbox; leaves out sharing it between applications.

#include <string>
#include <string_view>

namespace security {

class DeviceIdentifier {
public:
    explicit DeviceIdentifier(std::string path);
    // The identifier kept in the current sandbox (Library/Preferences/device-identifier).
    static DeviceIdentifier standard();
    const std::string& path() const { return path_; }

    // 40 lower-case hexadecimal digits, the same at every call. When the sandbox cannot keep it,
    // the identifier still holds for the rest of the run (logged) and is stored once it can be.
    std::string value() const;

    static bool isWellFormed(std::string_view text);

private:
    std::string path_;
};

}  // namespace security
