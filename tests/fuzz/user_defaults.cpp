// The user defaults file of the sandbox. Whatever it holds, reading it never aborts, and a value
// stored afterwards is there again when the file is read back: nothing stored is lost.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/fuzz/FuzzSupport.h"

using foundation::UserDefaults;
using foundation::Value;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool home =
        foundation::Sandbox::current().setHome(fuzzsupport::scratchDir() + "/home");
    fuzzsupport::check(home, "the sandbox home can be made");
    fuzzsupport::quietLog();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto& defaults = UserDefaults::standard();
    // A fresh folder each time: a damaged file may be set aside beside it.
    const std::string folder = foundation::Sandbox::current().preferences();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    fuzzsupport::writeFile(defaults.filePath(), text);

    defaults.reload();
    // A file within its budget whose only damage lies inside strings keeps every value,
    // repaired, and stays put.
    const size_t values = foundation::budget::kDefaultsFileValues;
    auto parsed = foundation::Json::parse(text, values);
    bool repaired = false;
    if (!parsed) {
        if (auto fixed = foundation::Json::withStringsRepaired(text)) {
            parsed = foundation::Json::parse(*fixed, values);
            repaired = true;
        }
    }
    if (parsed && parsed.value->isDict() && text.size() <= foundation::budget::kDefaultsFileBytes) {
        for (const auto& [key, value] : parsed.value->dict())
            fuzzsupport::check(defaults.objectForKey(key) == value, "a readable value is kept");
        fuzzsupport::check(!std::filesystem::exists(defaults.filePath() + ".damaged"),
                           "a readable file is not set aside");
    }
    (void)defaults.objectForKey("kORDERURL_PREFIX").description();
    (void)defaults.stringForKey("kORDERURL_PREFIX");
    (void)defaults.stringForKey("");

    const Value stored("http://pay.example");
    defaults.setObject("fuzz.stored", stored);
    defaults.reload();
    fuzzsupport::check(defaults.objectForKey("fuzz.stored") == stored,
                       "a stored value survives a reload");
    if (parsed && parsed.value->isDict() && repaired &&
        text.size() <= foundation::budget::kDefaultsFileBytes) {
        std::string kept;
        fuzzsupport::check(
            foundation::Sandbox::readFile(defaults.filePath() + ".damaged", kept) && kept == text,
            "a repaired file's original bytes are kept beside it");
    }
    return 0;
}
