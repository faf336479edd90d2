// The keychain file of the sandbox. Whatever it holds, reading it never aborts; an item the
// store accepts can be found again, and a store that refuses leaves the file exactly as it was.
#include "platform/security/Keychain.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/Sandbox.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // A fresh folder each time: a damaged store may be set aside beside the file.
    const std::string folder = fuzzsupport::scratchDir() + "/keychain";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/keychain.json";
    fuzzsupport::writeFile(path, text);

    security::Keychain keychain(path);
    (void)keychain.find("UUID");
    (void)keychain.stringForKey("UUID");

    const bool accepted = keychain.setString("0123456789abcdef", "fuzz.account");
    if (accepted) {
        fuzzsupport::check(keychain.stringForKey("fuzz.account") == "0123456789abcdef",
                           "an accepted item is found again");
        // What the write replaced, when it was damaged, is kept beside it byte for byte.
        std::string kept;
        if (foundation::Sandbox::readFile(path + ".damaged", kept))
            fuzzsupport::check(kept == text, "a damaged file's bytes are kept as they were");
    } else {
        std::string after;
        fuzzsupport::check(foundation::Sandbox::readFile(path, after) && after == text,
                           "a refused store leaves the file as it was");
    }
    return 0;
}
