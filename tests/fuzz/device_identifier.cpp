// The device identifier file of the sandbox. Whatever it holds, the answer is a well-formed
// identifier, the same at the next call; a stored identifier is answered as it is, and any other
// text is kept beside the file before a new identifier takes its place.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/Sandbox.h"
#include "platform/security/DeviceIdentifier.h"
#include "tests/fuzz/FuzzSupport.h"

using security::DeviceIdentifier;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A fresh folder each time: what is replaced is kept beside the file.
    const std::string folder = fuzzsupport::scratchDir() + "/identifier";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const DeviceIdentifier identifier(folder + "/device-identifier");
    fuzzsupport::writeFile(identifier.path(), text);

    const std::string id = identifier.value();
    fuzzsupport::check(DeviceIdentifier::isWellFormed(id), "the answer is an identifier: " + id);
    fuzzsupport::check(identifier.value() == id, "the same identifier at the next call");

    std::string_view stored = text;
    while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r'))
        stored.remove_suffix(1);
    std::string now, kept;
    fuzzsupport::check(foundation::Sandbox::readFile(identifier.path(), now), "the file is there");
    const bool setAside = foundation::Sandbox::readFile(identifier.path() + ".damaged", kept);
    if (DeviceIdentifier::isWellFormed(stored)) {
        fuzzsupport::check(id == stored && now == text && !setAside,
                           "a stored identifier is answered and left as it is");
    } else {
        fuzzsupport::check(now == id + "\n", "the new identifier is stored");
        if (!stored.empty())
            fuzzsupport::check(setAside && kept == text, "the replaced text is kept beside");
    }
    return 0;
}
