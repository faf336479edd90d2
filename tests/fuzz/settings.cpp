// The product's settings file and the de-scrambling key read from it.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine-ext/DescrambleKey.h"
#include "platform/foundation/Settings.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzzsupport::scratchDir() + "/Settings.json";
    fuzzsupport::writeFile(path, text);

    auto& settings = foundation::Settings::instance();
    // Lookups run only on a file that loaded; each key is read as both string and integer to
    // exercise mismatched types.
    if (settings.load(path)) {
        for (const char* key : {"messengerAppId", "defaultHostPrefix", "walletPartnerId",
                                "reachabilityProbeHost", "descramble", "secrets"}) {
            (void)settings.string(key);
            (void)settings.integer(key);
        }
    }
    std::string error;
    (void)engine_ext::DescrambleKey::fromSettingsText(text, error);
    return 0;
}
