/*
 * Builds a DescrambleKey from settings text or a settings file, and derives the table's inverse.
 * fromSettingsFile reads the file within the settings byte budget and hands the text to
 * fromSettingsText. That function parses the text within the value budget, reads the three
 * constants, then the 256 table entries, and answers a key only once the table proves a
 * permutation. Each failure stops at the first bad field and leaves a one-line reason in error.
 */
#include "engine-ext/DescrambleKey.h"

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"

namespace engine_ext {

namespace {

// Only Int and UInt values in 0..4294967295 pass; any other kind, a negative or a larger number
// answers none, so 4294967295 passes while 4294967296 and -1 do not.
std::optional<uint32_t> asWord(const foundation::Value& v) {
    if (v.kind() == foundation::Value::Kind::Int || v.kind() == foundation::Value::Kind::UInt) {
        int64_t n = v.integerValue();
        if (v.kind() == foundation::Value::Kind::UInt) {
            // integerValue of a uint64 above INT64_MAX wraps negative: out of range either way.
            if (n < 0) return std::nullopt;
        }
        if (n >= 0 && n <= 0xFFFFFFFFLL) return static_cast<uint32_t>(n);
    }
    return std::nullopt;
}

}  // namespace

std::array<uint8_t, 256> DescrambleKey::inverseTable() const {
    std::array<uint8_t, 256> inverse{};
    // Each table value becomes an index here: with table[3] == 7, inverse[7] becomes 3. A repeated
    // value would leave some entries at zero.
    for (int b = 0; b < 256; ++b) inverse[table[b]] = static_cast<uint8_t>(b);
    return inverse;
}

bool DescrambleKey::tableIsPermutation() const {
    std::array<bool, 256> seen{};
    for (uint8_t v : table) {
        // With 256 entries and 256 possible values, finding no repeat means each byte value
        // appears exactly once.
        if (seen[v]) return false;
        seen[v] = true;
    }
    return true;
}

std::optional<DescrambleKey> DescrambleKey::fromSettingsText(std::string_view json,
                                                             std::string& error) {
    // The same settings the application reads, within the same budgets.
    auto parsed =
        foundation::Json::parseStored(json, nullptr, foundation::budget::kSettingsFileValues);
    if (!parsed) {
        error = "settings are not valid JSON: " + parsed.error;
        return std::nullopt;
    }
    const foundation::Value& section = (*parsed.value)["descramble"];
    if (!section.isDict()) {
        error = "settings have no \"descramble\" object";
        return std::nullopt;
    }
    DescrambleKey key;
    struct Field {
        const char* name;
        uint32_t* target;
    } fields[] = {{"stateConstant", &key.stateConstant},
                  {"multiplier", &key.multiplier},
                  {"addend", &key.addend}};
    for (const Field& f : fields) {
        auto word = asWord(section[f.name]);
        if (!word) {
            error = std::string("descramble.") + f.name + " must be an integer in 0..4294967295";
            return std::nullopt;
        }
        *f.target = *word;
    }
    const foundation::Value& table = section["table"];
    if (!table.isList() || table.list().size() != 256) {
        error = "descramble.table must be a list of 256 byte values";
        return std::nullopt;
    }
    for (size_t i = 0; i < 256; ++i) {
        auto word = asWord(table.list()[i]);
        // A value like 300 passes asWord but fails here, so the cast below never wraps.
        if (!word || *word > 255) {
            error = "descramble.table[" + std::to_string(i) + "] is not a byte value";
            return std::nullopt;
        }
        key.table[i] = static_cast<uint8_t>(*word);
    }
    // Runs only after every entry has parsed, so a malformed entry is reported by its index before
    // any duplicate is.
    if (!key.tableIsPermutation()) {
        error = "descramble.table is not a permutation of 0..255";
        return std::nullopt;
    }
    return key;
}

std::optional<DescrambleKey> DescrambleKey::fromSettingsFile(const std::string& path,
                                                             std::string& error) {
    std::string text;
    int readError = 0;
    if (!foundation::Sandbox::readFile(path, text, &readError,
                                       foundation::budget::kSettingsFileBytes)) {
        error = "cannot read settings file " + path + " (" +
                foundation::Sandbox::describeReadError(readError) + ")";
        return std::nullopt;
    }
    auto key = fromSettingsText(text, error);
    // Putting the path in front lets the log line name which settings file failed.
    if (!key) error = path + ": " + error;
    return key;
}

}  // namespace engine_ext
