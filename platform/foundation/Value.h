#pragma once
// Stands for the platform's dynamic object values (strings, number objects, arrays,
// dictionaries, null); leaves out mutability distinctions and key ordering guarantees.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace foundation {

class Value;
class BoundedText;
using ValueList = std::vector<Value>;
using ValueDict = std::map<std::string, Value>;

// Any native object a Value may refer to; its description is what the platform would print.
class Object {
public:
    virtual ~Object() = default;
    virtual std::string description() const;
};

class Value {
public:
    enum class Kind { Absent, String, Int, UInt, Double, Float, Bool, List, Dict, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(const char* s) : data_(std::string(s ? s : "")) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(std::string_view s) : data_(std::string(s)) {}
    Value(bool b) : data_(b) {}
    Value(int v) : data_(static_cast<int64_t>(v)) {}
    Value(long v) : data_(static_cast<int64_t>(v)) {}
    Value(long long v) : data_(static_cast<int64_t>(v)) {}
    Value(unsigned v) : data_(static_cast<uint64_t>(v)) {}
    Value(unsigned long v) : data_(static_cast<uint64_t>(v)) {}
    Value(unsigned long long v) : data_(static_cast<uint64_t>(v)) {}
    Value(double v) : data_(v) {}
    Value(float v) : data_(v) {}
    Value(ValueList l) : data_(std::move(l)) {}
    Value(ValueDict d) : data_(std::move(d)) {}
    Value(std::shared_ptr<Object> o) : data_(std::move(o)) {}

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isAbsent() const { return kind() == Kind::Absent; }
    bool isString() const { return kind() == Kind::String; }
    bool isNumber() const;  // int, uint, double, float or bool (a boolean is a number object)
    bool isBool() const { return kind() == Kind::Bool; }
    bool isList() const { return kind() == Kind::List; }
    bool isDict() const { return kind() == Kind::Dict; }
    bool isObject() const { return kind() == Kind::Object; }

    // Direct access; the caller checks the kind first.
    const std::string& string() const { return std::get<std::string>(data_); }
    const ValueList& list() const { return std::get<ValueList>(data_); }
    ValueList& list() { return std::get<ValueList>(data_); }
    const ValueDict& dict() const { return std::get<ValueDict>(data_); }
    ValueDict& dict() { return std::get<ValueDict>(data_); }
    const std::shared_ptr<Object>& object() const {
        return std::get<std::shared_ptr<Object>>(data_);
    }

    // Dictionary lookup; absent when this is not a dictionary or the key is missing.
    const Value& operator[](const std::string& key) const;
    bool contains(const std::string& key) const;

    // The platform's stringValue: a string as is, a number's decimal form, otherwise "".
    std::string stringValue() const;
    // The platform's integerValue: for strings leading white space is skipped, an optional sign,
    // then the decimal digits that follow; no digits gives 0. Numbers are truncated.
    int64_t integerValue() const;
    // The platform's intValue: the integer value held to the int range, so a text beyond it
    // reads as INT_MAX or INT_MIN and never wraps round to a small number.
    int intValue() const;
    double doubleValue() const;
    bool boolValue() const;
    // The description text: numbers in their shortest decimal form (6 -> "6", 6.5 -> "6.5"). A
    // string is itself; a list or dictionary is built only up to kDescriptionBudget bytes and
    // then ends with BoundedText::kCutNote, whatever its size or depth.
    std::string description() const;
    std::string description(size_t budget) const;
    // Appends the description to out, building no more than out's budget allows.
    void describe(BoundedText& out) const;
    // One log line's worth: a description longer than that could never be logged whole.
    static constexpr size_t kDescriptionBudget = 16 * 1024;

    bool operator==(const Value& other) const;

    static int64_t integerValueOf(std::string_view text);
    static int intValueOf(std::string_view text);
    static std::string numberText(double v);

private:
    std::variant<std::monostate, std::string, int64_t, uint64_t, double, float, bool, ValueList,
                 ValueDict, std::shared_ptr<Object>>
        data_;
};

}  // namespace foundation
