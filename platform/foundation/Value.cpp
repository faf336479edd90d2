/*
 * Converts the dynamically typed Value between kinds and renders it as text. Numeric conversions
 * read whichever alternative the kind holds; strings are parsed from their leading number, and
 * out-of-range results saturate instead of wrapping. Text comes from description(), which formats
 * leaves directly and passes lists and dictionaries to a recursive writer that fills a
 * BoundedText, so nested output stops once the budget is used. Equality compares numbers of
 * different kinds by value and everything else by the stored alternative.
 */
#include "platform/foundation/Value.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/foundation/BoundedText.h"

namespace foundation {

std::string Object::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<Object: %p>", static_cast<const void*>(this));
    return buf;
}

// Bool counts as a number, so it takes part in the cross-kind numeric comparison in operator==.
bool Value::isNumber() const {
    switch (kind()) {
        case Kind::Int:
        case Kind::UInt:
        case Kind::Double:
        case Kind::Float:
        case Kind::Bool:
            return true;
        default:
            return false;
    }
}

// A reference to one static absent value is returned for a non-dictionary or a missing key, so
// lookups can be chained: v["a"]["b"] is absent when "a" is.
const Value& Value::operator[](const std::string& key) const {
    static const Value absent;
    if (!isDict()) return absent;
    auto it = dict().find(key);
    return it == dict().end() ? absent : it->second;
}

bool Value::contains(const std::string& key) const { return isDict() && dict().count(key) != 0; }

std::string Value::numberText(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // Whole values below 1e15 print without a decimal point or exponent: 3.0 gives "3" and -42.0
    // gives "-42".
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    // Shortest text that reads back to the same double.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string Value::stringValue() const {
    switch (kind()) {
        case Kind::String:
            return string();
        case Kind::Absent:
        case Kind::List:
        case Kind::Dict:
        case Kind::Object:
            return "";
        default:
            return description();
    }
}

// Leading white space and one sign are skipped, then digits are read up to the first non-digit: "
// -12abc" gives -12, and text with no digits gives 0.
int64_t Value::integerValueOf(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as negative so INT64_MIN fits; saturate like the platform does on overflow.
    int64_t acc = 0;
    bool overflow = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int d = text[i] - '0';
        // The test is acc * 10 - d < min, rearranged so that nothing overflows; after an overflow
        // the remaining digits are still read but ignored.
        if (acc < (std::numeric_limits<int64_t>::min() + d) / 10) {
            overflow = true;
            continue;
        }
        acc = acc * 10 - d;
    }
    if (overflow) {
        return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    if (negative) return acc;
    // Negating INT64_MIN would overflow, so "9223372036854775808" saturates to INT64_MAX here.
    return acc == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -acc;
}

namespace {
// Clamps instead of dropping bits: 3000000000 becomes INT_MAX.
int toIntRange(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

int Value::intValueOf(std::string_view text) { return toIntRange(integerValueOf(text)); }

int Value::intValue() const { return toIntRange(integerValue()); }

int64_t Value::integerValue() const {
    switch (kind()) {
        case Kind::String:
            return integerValueOf(string());
        case Kind::Int:
            return std::get<int64_t>(data_);
        case Kind::UInt:
            return static_cast<int64_t>(std::get<uint64_t>(data_));
        case Kind::Double: {
            double d = std::get<double>(data_);
            if (std::isnan(d)) return 0;
            // Checked before the cast, which is undefined for doubles outside the int64 range;
            // inside it the cast truncates toward zero, so -2.7 gives -2.
            if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
            if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
            return static_cast<int64_t>(d);
        }
        case Kind::Float:
            // A float widens exactly to double and then takes the same saturating path.
            return Value(static_cast<double>(std::get<float>(data_))).integerValue();
        case Kind::Bool:
            return std::get<bool>(data_) ? 1 : 0;
        default:
            return 0;
    }
}

double Value::doubleValue() const {
    switch (kind()) {
        case Kind::String:
            return std::strtod(string().c_str(), nullptr);
        case Kind::Int:
            return static_cast<double>(std::get<int64_t>(data_));
        case Kind::UInt:
            return static_cast<double>(std::get<uint64_t>(data_));
        case Kind::Double:
            return std::get<double>(data_);
        case Kind::Float:
            return std::get<float>(data_);
        case Kind::Bool:
            return std::get<bool>(data_) ? 1 : 0;
        default:
            return 0;
    }
}

bool Value::boolValue() const {
    if (isString()) {
        // The platform's boolValue on strings: Y/y/T/t or a non-zero leading number.
        const std::string& s = string();
        size_t i = s.find_first_not_of(" \t\n\r");
        if (i == std::string::npos) return false;
        char c = s[i];
        if (c == 'Y' || c == 'y' || c == 'T' || c == 't') return true;
        // Only a leading integer counts, so "0.5" is false and "2 apples" is true.
        return integerValueOf(s) != 0;
    }
    // Non-strings go through doubleValue: Bool true is 1, while absent values and collections give
    // 0 and so false.
    return doubleValue() != 0;
}

namespace {

constexpr size_t kIndent = 4;

// Bytes at or above 0x80 count as plain, so UTF-8 words with accented letters print unquoted.
bool isPlain(char c) {
    auto b = static_cast<unsigned char>(c);
    return std::isalnum(b) || c == '_' || c == '.' || b >= 0x80;
}

// A leaf inside a collection: quoted, with its quotes and backslashes escaped, unless it is a
// plain word. Only the part that can still fit is looked at.
void appendQuotedIfNeeded(std::string_view s, BoundedText& out) {
    // Only the prefix that can still fit decides whether the text is plain; an empty string is
    // never plain and prints as two quotes.
    const std::string_view seen = s.substr(0, out.remaining());
    bool plain = !s.empty();
    for (char c : seen) plain = plain && isPlain(c);
    if (plain) {
        out.append(s);
        return;
    }
    out.append("\"");
    size_t pos = 0;
    while (pos < s.size() && !out.full()) {
        size_t special = s.find_first_of("\"\\", pos);
        if (special == std::string_view::npos) special = s.size();
        out.append(s.substr(pos, special - pos));
        if (special == s.size()) break;
        // Each quote or backslash gets a backslash in front of it: a"b becomes "a\"b".
        const char escaped[] = {'\\', s[special]};
        out.append(std::string_view(escaped, 2));
        pos = special + 1;
    }
    out.append("\"");
}

void appendLeaf(const Value& v, BoundedText& out) {
    if (v.isString()) {
        appendQuotedIfNeeded(v.string(), out);
    } else {
        appendQuotedIfNeeded(v.description(), out);
    }
}

// A nested list or dictionary goes in unquoted, its lines indented one step further, as the
// platform prints them. Quoting a nested description instead would escape every level's quotes
// again, doubling the text with each level. Nesting only goes as deep as the budget lets the
// indentation reach.
void describeCollection(const Value& v, size_t level, BoundedText& out) {
    // For a dictionary {a: 1} at level 0 this writes "{", a newline, four spaces, "a = 1;", a
    // newline and "}"; lists use parentheses, with a comma after every item except the last.
    const bool isList = v.isList();
    out.append(isList ? "(\n" : "{\n");
    auto item = [&](const Value& value) {
        if (value.isList() || value.isDict()) {
            describeCollection(value, level + 1, out);
        } else {
            appendLeaf(value, out);
        }
    };
    if (isList) {
        const auto& l = v.list();
        for (size_t i = 0; i < l.size() && !out.full(); ++i) {
            out.append((level + 1) * kIndent, ' ');
            item(l[i]);
            out.append(i + 1 < l.size() ? ",\n" : "\n");
        }
    } else {
        for (auto it = v.dict().begin(); it != v.dict().end() && !out.full(); ++it) {
            out.append((level + 1) * kIndent, ' ');
            appendQuotedIfNeeded(it->first, out);
            out.append(" = ");
            item(it->second);
            out.append(";\n");
        }
    }
    // The closing bracket sits at this level's indentation, one step left of its items.
    out.append(level * kIndent, ' ');
    out.append(isList ? ")" : "}");
}

}  // namespace

void Value::describe(BoundedText& out) const {
    if (isList() || isDict()) {
        describeCollection(*this, 0, out);
    } else if (isString()) {
        // A top-level string goes in as it is, without the quoting and escaping that strings
        // inside collections get.
        out.append(string());
    } else {
        out.append(description());
    }
}

std::string Value::description(size_t budget) const {
    BoundedText out(budget);
    describe(out);
    return out.take();
}

std::string Value::description() const {
    switch (kind()) {
        case Kind::Absent:
            return "(null)";
        case Kind::String:
            return string();
        case Kind::Int:
            return std::to_string(std::get<int64_t>(data_));
        case Kind::UInt:
            return std::to_string(std::get<uint64_t>(data_));
        case Kind::Double:
            return numberText(std::get<double>(data_));
        case Kind::Float: {
            // A float prints with the digits a float holds, not the widened double's.
            float f = std::get<float>(data_);
            // Whole floats reuse numberText; others print the shortest float digits, so 0.1f gives
            // "0.1" rather than the digits of the widened double.
            if (f == std::trunc(f) && std::fabs(f) < 1e15f) return numberText(f);
            char buf[64];
            auto res = std::to_chars(buf, buf + sizeof buf, f);
            return std::string(buf, res.ptr);
        }
        case Kind::Bool:
            return std::get<bool>(data_) ? "1" : "0";
        case Kind::List:
        case Kind::Dict:
            return description(kDescriptionBudget);
        case Kind::Object:
            return object() ? object()->description() : "(null)";
    }
    return "";
}

// Numbers of different kinds compare by double value, so Int 1, Bool true and Double 1.0 are
// equal; numbers of the same kind and all other values compare their stored alternative exactly.
bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber() && kind() != other.kind()) {
        return doubleValue() == other.doubleValue();
    }
    return data_ == other.data_;
}

}  // namespace foundation
