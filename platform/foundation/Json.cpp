#include "platform/foundation/Json.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RapidJson.h"
#include "platform/foundation/Strings.h"

namespace foundation {

// The strings' encoding: UTF-8, where a surrogate code point, which only a lone escape can give,
// is written as U+FFFD instead of bytes that are not UTF-8.
struct RepairingUtf8 : rapidjson::UTF8<char> {
    template <typename OutputStream>
    static void Encode(OutputStream& os, unsigned codepoint) {
        rapidjson::UTF8<char>::Encode(
            os, codepoint >= 0xD800 && codepoint <= 0xDFFF ? 0xFFFD : codepoint);
    }
};

}  // namespace foundation

// Raw text is checked and copied as it is: both sides are UTF-8.
template <>
struct rapidjson::Transcoder<rapidjson::UTF8<char>, foundation::RepairingUtf8>
    : rapidjson::Transcoder<rapidjson::UTF8<char>, rapidjson::UTF8<char>> {};

namespace foundation {

namespace {

// Deeper nesting than this is refused rather than risking the stack on a hostile reply.
constexpr size_t kMaxDepth = 512;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape starting at pos, or -1.
long escapedUnit(std::string_view text, size_t pos) {
    if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return -1;
    long unit = 0;
    for (size_t i = pos + 2; i < pos + 6; ++i) {
        int h = hexValue(text[i]);
        if (h < 0) return -1;
        unit = unit * 16 + h;
    }
    return unit;
}

double parseDouble(const char* text) {
    // The C locale's decimal point whatever the process locale; glibc rounds correctly.
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(text, nullptr, c);
}

// One number token as the JSON grammar reads it.
struct NumberToken {
    size_t end = 0;
    size_t integerDigits = 0;
    bool allZero = true;       // every digit of the mantissa is 0
    bool bigExponent = false;  // a positive exponent large enough for RapidJSON to refuse
};

NumberToken scanNumber(std::string_view text, size_t pos) {
    NumberToken t;
    size_t i = pos;
    if (i < text.size() && text[i] == '-') ++i;
    while (i < text.size() && isDigit(text[i])) {
        if (text[i] != '0') t.allZero = false;
        ++t.integerDigits;
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            if (text[i] != '0') t.allZero = false;
            ++i;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        long exponent = 0;
        while (i < text.size() && isDigit(text[i])) {
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        t.bigExponent = !negative && exponent > 300;
    }
    t.end = i;
    return t;
}

// RapidJSON cannot take some texts that have a plain meaning: a zero with a large exponent
// ("0e400" is 0), a number with over 300 integer digits that still fits a double, and lone
// surrogate escapes, which it turns into bytes that are not UTF-8. Such tokens are rewritten, in
// place and at the same length (so error offsets still point into the original), into forms it
// takes: the number's nearest double padded with spaces, and U+FFFD for the lone surrogate.
// Answers the rewritten copy, or nothing when the text needs no change.
std::optional<std::string> normalised(std::string_view text) {
    std::optional<std::string> copy;
    auto put = [&](size_t pos, std::string_view with, size_t length) {
        if (!copy) copy.emplace(text);
        copy->replace(pos, with.size(), with);
        copy->replace(pos + with.size(), length - with.size(), length - with.size(), ' ');
    };
    bool inString = false;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (inString) {
            if (c == '"') {
                inString = false;
                ++i;
            } else if (c != '\\') {
                ++i;
            } else if (long unit = escapedUnit(text, i); unit >= 0xD800 && unit <= 0xDFFF) {
                long next = escapedUnit(text, i + 6);
                if (unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                    i += 12;  // a proper pair
                } else {
                    put(i, "\\ufffd", 6);
                    i += 6;
                }
            } else {
                i += 2;
            }
        } else if (c == '"') {
            inString = true;
            ++i;
        } else if (c == '-' || isDigit(c)) {
            NumberToken t = scanNumber(text, i);
            size_t length = t.end - i;
            if ((t.allZero && t.bigExponent) || t.integerDigits > 300) {
                double value = parseDouble(std::string(text.substr(i, length)).c_str());
                if (std::isfinite(value)) {
                    char buf[32];
                    auto res = std::to_chars(buf, buf + sizeof buf - 2, value);
                    std::string canonical(buf, res.ptr);
                    // Stays a double: the text had an exponent or was too long for 64 bits.
                    if (canonical.find_first_of(".e") == std::string::npos) canonical += ".0";
                    if (canonical.size() <= length) put(i, canonical, length);
                }
            }
            i = t.end > i ? t.end : i + 1;
        } else {
            ++i;
        }
    }
    return copy;
}

// Builds Values from the parser's events with a stack of its own, so nesting costs no native
// stack. Numbers arrive as text and are converted here: whole numbers stay exact when they fit
// 64 bits, all others become their nearest double.
class ValueBuilder {
public:
    explicit ValueBuilder(size_t maxValues) : maxValues_(maxValues) {}

    std::optional<Value> root;
    std::string error;         // why the builder stopped the parse
    bool repeatedKey = false;  // a dictionary held a key twice

    bool Null() { return count() && add(Value()); }
    bool Bool(bool b) { return count() && add(Value(b)); }
    bool Int(int i) { return count() && add(Value(i)); }
    bool Uint(unsigned u) { return count() && add(Value(u)); }
    bool Int64(int64_t i) { return count() && add(Value(static_cast<long long>(i))); }
    bool Uint64(uint64_t u) { return count() && add(Value(static_cast<unsigned long long>(u))); }
    bool Double(double d) { return count() && add(Value(d)); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        if (!count()) return false;
        std::string_view digits(text, length);
        if (digits.find_first_of(".eE") == std::string_view::npos) {
            int64_t i;
            auto r = std::from_chars(digits.data(), digits.data() + digits.size(), i);
            if (r.ec == std::errc() && r.ptr == digits.data() + digits.size())
                return add(Value(static_cast<long long>(i)));
            uint64_t u;
            r = std::from_chars(digits.data(), digits.data() + digits.size(), u);
            if (r.ec == std::errc() && r.ptr == digits.data() + digits.size())
                return add(Value(static_cast<unsigned long long>(u)));
        }
        // RapidJSON hands the number's text with a terminating NUL.
        double d = parseDouble(std::string(digits).c_str());
        if (!std::isfinite(d)) {
            error = rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig);
            return false;
        }
        return add(Value(d));
    }
    bool String(const char* s, rapidjson::SizeType length, bool) {
        if (!count()) return false;
        return add(Value(std::string(s, length)));  // the one copy out of the parser's buffer
    }
    bool StartObject() { return open(Value(ValueDict{})); }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        keys_.back().assign(s, length);
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool StartArray() { return open(Value(ValueList{})); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    // Counted as each value starts, so a refused text has built no more than the budget.
    bool count() {
        if (values_ == maxValues_) {
            error = "more than " + std::to_string(maxValues_) + " values";
            return false;
        }
        ++values_;
        return true;
    }

    bool add(Value v) {
        if (open_.empty()) {
            root = std::move(v);
        } else if (open_.back().isList()) {
            open_.back().list().push_back(std::move(v));
        } else {
            // A repeated key keeps its last value.
            if (!open_.back().dict().insert_or_assign(std::move(keys_.back()), std::move(v)).second)
                repeatedKey = true;
        }
        return true;
    }
    bool open(Value container) {
        if (!count()) return false;
        if (open_.size() >= kMaxDepth) {
            error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        open_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }
    bool close() {
        Value done = std::move(open_.back());
        open_.pop_back();
        keys_.pop_back();
        return add(std::move(done));
    }

    size_t maxValues_;
    size_t values_ = 0;
    std::vector<Value> open_;        // containers being filled, innermost last
    std::vector<std::string> keys_;  // the pending key of each open container
};

// Text that is not UTF-8 would make a file that no later parse accepts.
template <typename Writer>
void writeString(Writer& w, const std::string& s, bool key = false) {
    if (!Strings::isValidUtf8(s)) return writeString(w, Strings::toValidUtf8(s), key);
    auto length = static_cast<rapidjson::SizeType>(s.size());
    if (key) {
        w.Key(s.c_str(), length);
    } else {
        w.String(s.c_str(), length);
    }
}

// Laid out a line a value down to this depth; deeper containers are written on one line, so
// indentation never makes the text more than a few times longer than the compact form, however
// deep a stored value nests.
constexpr size_t kPrettyLevels = 3;

template <typename Writer>
void emit(Writer& w, const Value& v, size_t depth = 0);

// In pretty text, a container at kPrettyLevels goes in compact, on one line.
template <typename Writer>
bool emitOnOneLine(Writer&, const Value&, size_t) {
    return false;
}

template <>
bool emitOnOneLine(rapidjson::PrettyWriter<rapidjson::StringBuffer>& w, const Value& v,
                   size_t depth) {
    if (depth < kPrettyLevels || !(v.isList() || v.isDict())) return false;
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> compact(buf);
    emit(compact, v);
    w.RawValue(buf.GetString(), buf.GetSize(),
               v.isList() ? rapidjson::kArrayType : rapidjson::kObjectType);
    return true;
}

template <typename Writer>
void emit(Writer& w, const Value& v, size_t depth) {
    if (emitOnOneLine(w, v, depth)) return;
    switch (v.kind()) {
        case Value::Kind::Absent:
            w.Null();
            break;
        case Value::Kind::String:
            writeString(w, v.string());
            break;
        case Value::Kind::Int:
            w.Int64(v.integerValue());
            break;
        case Value::Kind::UInt:
            w.Uint64(static_cast<uint64_t>(v.integerValue()));
            break;
        case Value::Kind::Double:
        case Value::Kind::Float:
            // JSON has no NaN or infinity; the writer would leave a hole in the text.
            if (std::isfinite(v.doubleValue())) {
                w.Double(v.doubleValue());
            } else {
                w.Null();
            }
            break;
        case Value::Kind::Bool:
            w.Bool(v.boolValue());
            break;
        case Value::Kind::List:
            w.StartArray();
            for (const auto& item : v.list()) emit(w, item, depth + 1);
            w.EndArray();
            break;
        case Value::Kind::Dict:
            w.StartObject();
            for (const auto& [k, item] : v.dict()) {
                writeString(w, k, true);
                emit(w, item, depth + 1);
            }
            w.EndObject();
            break;
        case Value::Kind::Object:
            writeString(w, v.description());
            break;
    }
}

}  // namespace

namespace {

struct Attempt {
    JsonResult result;
    rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
};

// One pass over the text: the parser checks the UTF-8 as it decodes the strings.
Attempt parseOnce(std::string_view input, size_t maxValues) {
    // Iterative parsing keeps deep nesting off the stack; text that is not UTF-8 is refused.
    // A leading byte-order mark is skipped, as the encoded stream does.
    rapidjson::MemoryStream memory(input.data(), input.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
    const size_t skipped = memory.Tell();  // of a byte-order mark, or bytes taken for its parts
    rapidjson::GenericReader<rapidjson::UTF8<>, RepairingUtf8> reader;
    ValueBuilder builder(maxValues);
    Attempt attempt;
    std::string why;
    try {
        reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag |
                     rapidjson::kParseNumbersAsStringsFlag>(stream, builder);
        if (reader.HasParseError()) {
            attempt.code = reader.GetParseErrorCode();
            why = builder.error.empty() ? rapidjson::GetParseError_En(attempt.code) : builder.error;
            why += " at offset " + std::to_string(reader.GetErrorOffset());
        }
    } catch (const JsonInternalError& e) {
        why = e.what();
    }
    if (!why.empty() || !builder.root) {
        attempt.result.error = "JSON text is not valid (" + (why.empty() ? "no value" : why) + ")";
        return attempt;
    }
    attempt.result.value = std::move(builder.root);
    // The parser takes a NUL for the end of the text: what follows it is not read.
    const bool cut = stream.Tell() < input.size();
    for (auto [found, what] :
         {std::pair{skipped > 0, "a byte-order mark"},
          std::pair{builder.repeatedKey, "a repeated key"}, std::pair{cut, "bytes after a NUL"}}) {
        if (!found) continue;
        if (!attempt.result.leftOut.empty()) attempt.result.leftOut += ", ";
        attempt.result.leftOut += what;
    }
    return attempt;
}

}  // namespace

JsonResult Json::parse(std::string_view text, size_t maxValues) {
    Attempt first = parseOnce(text, maxValues);
    // Only text the parser refused for a token it cannot take is rewritten and read again.
    if (first.code != rapidjson::kParseErrorNumberTooBig &&
        first.code != rapidjson::kParseErrorStringUnicodeSurrogateInvalid)
        return std::move(first.result);
    std::optional<std::string> rewritten = normalised(text);
    if (!rewritten) return std::move(first.result);
    return std::move(parseOnce(*rewritten, maxValues).result);
}

JsonResult Json::parseStored(std::string_view text, bool* repaired, size_t maxValues) {
    if (repaired) *repaired = false;
    JsonResult parsed = parse(text, maxValues);
    if (parsed) return parsed;
    std::optional<std::string> fixed = withStringsRepaired(text);
    if (!fixed) return parsed;
    JsonResult again = parse(*fixed, maxValues);
    if (!again) return parsed;
    if (repaired) *repaired = true;
    return again;
}

JsonResult Json::parseStored(std::string_view text, const std::string& source, size_t maxValues) {
    bool repaired = false;
    JsonResult parsed = parseStored(text, &repaired, maxValues);
    if (repaired)
        Log::line(source + " holds strings that are not UTF-8; read with U+FFFD in their place");
    return parsed;
}

std::optional<std::string> Json::withStringsRepaired(std::string_view text) {
    std::string out;
    bool changed = false;
    bool inString = false;
    size_t pos = 0;
    size_t copied = 0;  // text before this is in out already
    auto replace = [&](size_t length) {
        if (!changed) out.reserve(text.size() + 16);
        changed = true;
        out.append(text.substr(copied, pos - copied));
        out.append(Strings::kReplacement);
        pos += length;
        copied = pos;
    };
    while (pos < text.size()) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (!inString) {
            inString = c == '"';
            ++pos;
        } else if (c == '"') {
            inString = false;
            ++pos;
        } else if (c == '\\') {
            // The escaped byte is taken with it, unless it is itself not ASCII.
            pos +=
                pos + 1 < text.size() && static_cast<unsigned char>(text[pos + 1]) < 0x80 ? 2 : 1;
        } else if (c < 0x20) {
            replace(1);
        } else if (c < 0x80) {
            ++pos;
        } else {
            char32_t decoded;
            size_t n = Strings::decodeUtf8(text, pos, decoded);
            if (n > 0) {
                pos += n;
            } else {
                replace(Strings::undecodableLength(text, pos));
            }
        }
    }
    if (!changed) return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

std::string Json::write(const Value& value, bool pretty) {
    rapidjson::StringBuffer buf;
    if (pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
        emit(w, value);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> w(buf);
        emit(w, value);
    }
    return std::string(buf.GetString(), buf.GetSize());
}

namespace {

// Whether a value stays within what a stored file's reader takes, counting as the reader counts
// and stopping as soon as it is over, so a huge value costs no more than the budget to judge.
struct StoredSize {
    size_t maxBytes;
    size_t maxValues;
    size_t values = 0;
    size_t textBytes = 0;  // of strings and keys, before escaping
    std::string why;

    bool fits(const Value& v, size_t depth) {
        if (++values > maxValues) {
            why = "more than " + std::to_string(maxValues) + " values";
            return false;
        }
        if (v.isString() && !text(v.string().size())) return false;
        if (v.isList() || v.isDict()) {
            if (depth >= kMaxDepth) {
                why = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
                return false;
            }
        }
        if (v.isList()) {
            for (const auto& item : v.list())
                if (!fits(item, depth + 1)) return false;
        } else if (v.isDict()) {
            for (const auto& [key, item] : v.dict())
                if (!text(key.size()) || !fits(item, depth + 1)) return false;
        }
        return true;
    }
    bool text(size_t bytes) {
        textBytes += bytes;
        if (textBytes <= maxBytes) return true;
        why = "more than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
};

}  // namespace

std::optional<std::string> Json::writeStored(const Value& value, size_t maxBytes, size_t maxValues,
                                             std::string& why) {
    StoredSize size{maxBytes, maxValues};
    if (!size.fits(value, 0)) {
        why = size.why;
        return std::nullopt;
    }
    // Within both counts the text is at most a few times the budget; its length decides.
    std::string text = write(value, true);
    if (text.size() > maxBytes) {
        why = "more than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    return text;
}

}  // namespace foundation
