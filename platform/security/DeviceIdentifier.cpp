#include "platform/security/DeviceIdentifier.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <random>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace security {

namespace {

constexpr size_t kBytes = 20;

// Identifiers made in this run, by file, for when the file cannot be written.
std::mutex gMutex;
std::map<std::string, std::string> gMadeThisRun;

std::string makeIdentifier() {
    std::array<unsigned char, kBytes> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        ERR_clear_error();
        std::random_device device;
        for (auto& byte : bytes) byte = static_cast<unsigned char>(device());
    }
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text.push_back(hex[byte >> 4]);
        text.push_back(hex[byte & 0x0f]);
    }
    return text;
}

}  // namespace

DeviceIdentifier::DeviceIdentifier(std::string path) : path_(std::move(path)) {}

DeviceIdentifier DeviceIdentifier::standard() {
    return DeviceIdentifier(foundation::Sandbox::current().preferences() + "/device-identifier");
}

bool DeviceIdentifier::isWellFormed(std::string_view text) {
    return text.size() == kBytes * 2 &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string DeviceIdentifier::value() const {
    std::lock_guard lock(gMutex);
    std::string stored;
    int error = 0;
    bool replaceable = true;  // nothing there, or something known to hold no identifier
    bool read = foundation::Sandbox::readFile(path_, stored, &error,
                                              foundation::budget::kDeviceIdentifierFileBytes);
    // A file far longer than any identifier holds none: it is set aside unread.
    const bool tooLarge = !read && error == foundation::Sandbox::kTooLarge;
    if (read || tooLarge) {
        while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r'))
            stored.pop_back();
        if (isWellFormed(stored)) return stored;
        if (tooLarge || !stored.empty()) {
            // What it holds may still be someone's identifier: it is kept beside, never lost.
            const std::string aside = foundation::Sandbox::setAside(path_);
            if (aside.empty()) {
                replaceable = false;
                foundation::Log::format(
                    "device identifier: %s holds no identifier and cannot be moved aside; it is "
                    "not written over",
                    path_.c_str());
            } else {
                foundation::Log::format(
                    "device identifier: %s holds no identifier; kept as %s, a new one replaces it",
                    path_.c_str(), aside.c_str());
            }
        }
    } else if (error != ENOENT) {
        // What cannot be read may still hold the identifier: it is not written over.
        replaceable = false;
        foundation::Log::format("device identifier: cannot read %s: %s", path_.c_str(),
                                foundation::Sandbox::describeReadError(error).c_str());
    }
    auto [made, fresh] = gMadeThisRun.try_emplace(path_, std::string());
    if (fresh) made->second = makeIdentifier();
    std::string identifier = made->second;
    foundation::Sandbox::makeParentDirectories(path_);
    if (replaceable && foundation::Sandbox::writeFileAtomically(path_, identifier + "\n", 0600)) {
        gMadeThisRun.erase(made);
    } else {
        foundation::Log::format(
            "device identifier: cannot keep it in %s; it holds for this run only", path_.c_str());
    }
    return identifier;
}

}  // namespace security
