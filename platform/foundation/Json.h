#pragma once
// Stands for the platform's JSON serialisation: text to Value and back, with RapidJSON.
// Fragments (a top-level string or number) are accepted, as with the allow-fragments option.

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace foundation {

struct JsonResult {
    std::optional<Value> value;  // set on success
    std::string error;           // a description text on failure
    // On success, what of the text the value leaves out, for the log: "a byte-order mark", "a
    // repeated key" (whose last value is read), "bytes after a NUL" (where reading stops), joined
    // with ", "; empty when the value holds all of the text.
    std::string leftOut;
    explicit operator bool() const { return value.has_value(); }
};

class Json {
public:
    // No bound on the number of values a parse builds.
    static constexpr size_t kAnyNumberOfValues = static_cast<size_t>(-1);

    // Strings are decoded and their UTF-8 checked in the one pass over the text; text that is not
    // UTF-8 is refused. Text holding more than maxValues values (each string, number, literal,
    // list and dictionary is one) is refused once the parse reaches that many, so what it builds
    // stays bounded whatever the text.
    static JsonResult parse(std::string_view text, size_t maxValues = kAnyNumberOfValues);
    // For reading a damaged file: the text with each piece of a string that is not UTF-8, and each
    // raw control byte in a string, replaced by U+FFFD, so one bad string does not cost the file.
    // Text outside strings is left as it is. Nothing when no string needed it.
    static std::optional<std::string> withStringsRepaired(std::string_view text);
    // For reading a stored file (settings, configuration, defaults, keychain, nibs): as parse,
    // but a string that is not UTF-8 is read with U+FFFD in its place (withStringsRepaired)
    // instead of costing the whole file. `repaired`, when given, says whether that happened.
    static JsonResult parseStored(std::string_view text, bool* repaired = nullptr,
                                  size_t maxValues = kAnyNumberOfValues);
    // The same, saying so in the line "<source> holds strings that are not UTF-8; read with
    // U+FFFD in their place" when a string was repaired.
    static JsonResult parseStored(std::string_view text, const std::string& source,
                                  size_t maxValues = kAnyNumberOfValues);
    // Serialises a Value; objects become their description text, absent becomes null.
    static std::string write(const Value& value, bool pretty = false);
    // For writing a stored file: the pretty text of the value when a parseStored with the same
    // maxValues would take it back and it is no longer than maxBytes; otherwise nothing, with
    // why in `why`. A value far over either bound is refused before any text is built.
    static std::optional<std::string> writeStored(const Value& value, size_t maxBytes,
                                                  size_t maxValues, std::string& why);
};

}  // namespace foundation
