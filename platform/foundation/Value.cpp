#include "platform/foundation/Value.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace foundation {

std::string Object::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<Object: %p>", static_cast<const void*>(this));
    return buf;
}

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

const Value& Value::operator[](const std::string& key) const {
    static const Value absent;
    if (!isDict()) return absent;
    auto it = dict().find(key);
    return it == dict().end() ? absent : it->second;
}

bool Value::contains(const std::string& key) const {
    return isDict() && dict().count(key) != 0;
}

std::string Value::numberText(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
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
    return acc == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -acc;
}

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
            if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
            if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
            return static_cast<int64_t>(d);
        }
        case Kind::Float:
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
        return integerValueOf(s) != 0;
    }
    return doubleValue() != 0;
}

static std::string quoteIfNeeded(const std::string& s) {
    bool plain = !s.empty();
    for (unsigned char c : s) {
        if (!(std::isalnum(c) || c == '_' || c == '.' || c >= 0x80)) plain = false;
    }
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

namespace {

// Appends a value's description; a nested list or dictionary goes in unquoted, its lines indented
// one step further, as the platform prints them. Quoting a nested description instead would escape
// every level's quotes again, doubling the text with each level.
void describe(const Value& v, const std::string& pad, std::string& out) {
    if (v.kind() == Value::Kind::List) {
        const std::string inner = pad + "    ";
        out += "(\n";
        const auto& l = v.list();
        for (size_t i = 0; i < l.size(); ++i) {
            out += inner;
            if (l[i].isList() || l[i].isDict()) describe(l[i], inner, out);
            else out += quoteIfNeeded(l[i].description());
            out += i + 1 < l.size() ? ",\n" : "\n";
        }
        out += pad + ")";
    } else if (v.kind() == Value::Kind::Dict) {
        const std::string inner = pad + "    ";
        out += "{\n";
        for (const auto& [k, item] : v.dict()) {
            out += inner + quoteIfNeeded(k) + " = ";
            if (item.isList() || item.isDict()) describe(item, inner, out);
            else out += quoteIfNeeded(item.description());
            out += ";\n";
        }
        out += pad + "}";
    } else {
        out += v.description();
    }
}

}  // namespace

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
            if (f == std::trunc(f) && std::fabs(f) < 1e15f) return numberText(f);
            char buf[64];
            auto res = std::to_chars(buf, buf + sizeof buf, f);
            return std::string(buf, res.ptr);
        }
        case Kind::Bool:
            return std::get<bool>(data_) ? "1" : "0";
        case Kind::List:
        case Kind::Dict: {
            std::string out;
            describe(*this, "", out);
            return out;
        }
        case Kind::Object:
            return object() ? object()->description() : "(null)";
    }
    return "";
}

bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber() && kind() != other.kind()) {
        return doubleValue() == other.doubleValue();
    }
    return data_ == other.data_;
}

}  // namespace foundation
