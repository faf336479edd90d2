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
    explicit operator bool() const { return value.has_value(); }
};

class Json {
public:
    static JsonResult parse(std::string_view text);
    // Serialises a Value; objects become their description text, absent becomes null.
    static std::string write(const Value& value, bool pretty = false);
};

}  // namespace foundation
