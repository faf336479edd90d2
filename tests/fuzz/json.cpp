// The platform's JSON reader on any text, then every value read the ways callers read them.
#include "platform/foundation/Json.h"

#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/BoundedText.h"
#include "tests/fuzz/FuzzSupport.h"

using foundation::Json;
using foundation::Value;

namespace {

// Iterative, so a deep document cannot overflow the walk's own stack.
void readEveryValue(const Value& root) {
    std::vector<const Value*> pending{&root};
    while (!pending.empty()) {
        const Value* v = pending.back();
        pending.pop_back();
        (void)v->stringValue();
        (void)v->integerValue();
        (void)v->doubleValue();
        (void)v->boolValue();
        if (v->isList()) {
            for (const auto& item : v->list()) pending.push_back(&item);
        } else if (v->isDict()) {
            for (const auto& [key, item] : v->dict()) pending.push_back(&item);
        }
    }
}

// A lone JSON number is read as its nearest double, or refused; never as another value.
void checkNumber(std::string_view text, const Value& read) {
    static const std::regex number(R"(\s*-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?\s*)");
    if (text.size() > 400 || !std::regex_match(text.begin(), text.end(), number)) return;
    const std::string digits(text);
    const double nearest = std::strtod(digits.c_str(), nullptr);
    const double got = read.doubleValue();
    // An integer kept as int64/uint64 rounds to the same double as the text does.
    char what[160];
    std::snprintf(what, sizeof what, "read as %.17g, nearest double %.17g", got, nearest);
    fuzzsupport::check(got == nearest, digits + " " + what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = Json::parse(text);
    if (!parsed) return 0;
    readEveryValue(*parsed.value);
    if (parsed.value->isNumber()) checkNumber(text, *parsed.value);
    // A description is built only to its budget, whatever the depth and size of the value.
    if (!parsed.value->isString())
        fuzzsupport::check(parsed.value->description().size() <=
                               Value::kDescriptionBudget + foundation::BoundedText::kCutNote.size(),
                           "a description stays within its budget");
    // What the platform writes it must be able to read again.
    (void)Json::parse(Json::write(*parsed.value));
    (void)Json::write(*parsed.value, true);
    return 0;
}
