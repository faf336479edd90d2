/*
 * Checks the Json parser and writer that turn text into Value trees and back, at the edges that
 * matter for text from a server or a stored file. A parse result converts to false on failure and
 * then holds no value, only an error text; the tests match parts of those texts, so changing a
 * message breaks them. Stored data goes through writeStored and parseStored, whose byte, value and
 * nesting budgets must agree with what parse accepts. Numbers are compared bit for bit with
 * strtod, and each way non-UTF-8 text can get in must end either refused or repaired with a
 * replacement character. The RapidJson header makes the library's internal checks throw
 * JsonInternalError, which the last test of the first namespace relies on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/foundation/RapidJson.h"
// clang-format off: only after the header above, which makes its checks errors
#include <rapidjson/document.h>
// clang-format on

namespace foundation {
namespace {

// A document need not be an object or list: a bare string, number, literal or empty container is a
// whole document, and UINT64_MAX still parses as an integer.
TEST(JsonTest, TopLevelFragmentsAreAccepted) {
    struct Case {
        const char* text;
        Value expected;
    } cases[] = {
        {"\"success\"", Value("success")},
        {"42", Value(42)},
        {"-7", Value(-7)},
        {"18446744073709551615", Value(18446744073709551615ull)},
        {"6.5", Value(6.5)},
        {"true", Value(true)},
        {"null", Value()},
        {"[]", Value(ValueList{})},
        {"{}", Value(ValueDict{})},
        {"\xEF\xBB\xBF[1]", Value(ValueList{Value(1)})},  // a leading byte-order mark is skipped
    };
    for (const auto& c : cases) {
        auto r = Json::parse(c.text);
        // On success the result converts to true and its error is empty.
        ASSERT_TRUE(r) << c.text << ": " << r.error;
        EXPECT_EQ(*r.value, c.expected) << c.text;
        EXPECT_TRUE(r.error.empty());
    }
}

TEST(JsonTest, ObjectsKeepTypesAndUtf8) {
    auto r = Json::parse(
        R"({"status":"success","orderid":"A1","timestamp":1400000000,"data":{"notifyurl":"http://n"},)"
        R"("msg":"\u652f\u4ed8\u6210\u529f","list":[1,"2",null]})");
    ASSERT_TRUE(r) << r.error;
    const Value& v = *r.value;
    EXPECT_EQ(v["status"].string(), "success");
    EXPECT_TRUE(v["timestamp"].isNumber());
    EXPECT_EQ(v["timestamp"].stringValue(), "1400000000");
    EXPECT_EQ(v["data"]["notifyurl"].string(), "http://n");
    EXPECT_EQ(v["msg"].string(), "\xE6\x94\xAF\xE4\xBB\x98\xE6\x88\x90\xE5\x8A\x9F");  // 支付成功
    ASSERT_TRUE(v["list"].isList());
    EXPECT_EQ(v["list"].list().size(), 3u);
    EXPECT_TRUE(v["list"].list()[2].isAbsent());
}

// A repeated key is neither refused nor merged: its last value wins whatever the earlier one's
// kind, so a later null even replaces a dictionary.
TEST(JsonTest, RepeatedKeyKeepsItsLastValue) {
    struct Case {
        const char* json;
        Value expected;
    } cases[] = {
        {R"({"k": 1, "k": 2})", Value(2)},
        {R"({"k": [1], "other": 0, "k": "last"})", Value("last")},
        {R"({"k": {"a": 1}, "k": null})", Value()},
    };
    for (const auto& c : cases) {
        auto r = Json::parse(c.json);
        ASSERT_TRUE(r) << c.json << ": " << r.error;
        // A key whose last value is null still counts as contained.
        ASSERT_TRUE(r.value->contains("k")) << c.json;
        EXPECT_EQ((*r.value)["k"], c.expected) << c.json;
    }
}

// Empty and blank text are errors, not null; each text is refused as a whole, with no partial
// value, and every error starts with the same wording.
TEST(JsonTest, MalformedTextGivesAnErrorDescription) {
    const char* bad[] = {
        "",
        "   ",
        "{",
        "{\"a\":1,}",
        "{\"a\":1} trailing",
        "'single'",
        "{\"a\":\"\xFF\"}",                      // not UTF-8: a stray byte,
        "{\"a\":\"\xED\xA0\xBD\xED\xB8\x80\"}",  // an encoded surrogate pair,
        "[\"\xC0\xAF\"]",                        // an overlong form,
        "[\"\xE4\xB8\"]",                        // a cut sequence,
        "[\"\xF4\x90\x80\x80\"]",                // past U+10FFFF,
        "{\"\xFF\":1}",                          // in a key,
        "[\"\\ud800\", \"\xFF\"]",               // after a repaired escape,
        "[1e400, \"\xFF\"]",                     // after a refused number
        "NaN",
    };
    for (const char* text : bad) {
        auto r = Json::parse(text);
        EXPECT_FALSE(r) << "text: '" << text << "'";
        EXPECT_FALSE(r.value.has_value());
        EXPECT_NE(r.error.find("JSON text is not valid"), std::string::npos) << r.error;
    }
}

// A hundred thousand opening brackets must end in an error naming the nesting rather than
// exhausting the stack, while 100 levels are well within the limit.
TEST(JsonTest, HostileNestingIsRefusedWithoutCrashing) {
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    auto r = Json::parse(deep);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("nested"), std::string::npos) << r.error;

    std::string fine = std::string(100, '[') + "1" + std::string(100, ']');
    EXPECT_TRUE(Json::parse(fine));
}

// Written text, compact or pretty, parses back to an equal Value, quotes, backslashes and a
// newline inside a string included.
TEST(JsonTest, WriteRoundTripsAndNeverProducesInvalidText) {
    Value v(
        ValueDict{{"kORDERURL_PREFIX", Value("http://pay.example.com")},
                  {"n", Value(6)},
                  {"d", Value(6.5)},
                  {"b", Value(false)},
                  {"l", Value(ValueList{Value("\xE9\x93\xB6\xE4\xB8\xA4"), Value("q\"\\\n")})}});
    for (bool pretty : {false, true}) {
        auto back = Json::parse(Json::write(v, pretty));
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(*back.value, v);
    }
    // NaN and infinity have no JSON form; they are written as null rather than a broken text.
    Value odd(ValueDict{{"nan", Value(std::nan(""))},
                        {"inf", Value(std::numeric_limits<double>::infinity())},
                        {"after", Value(1)}});
    std::string text = Json::write(odd);
    auto parsed = Json::parse(text);
    ASSERT_TRUE(parsed) << text;
    // nan reads back absent and after still reads 1, so the rest of the dictionary survived.
    EXPECT_TRUE((*parsed.value)["nan"].isAbsent());
    EXPECT_EQ((*parsed.value)["after"], Value(1));
}

// Each text must come back as a Double with exactly the bits strtod gives, so -0.0 stays negative
// and rounding matches to the last bit; memcmp is used because == treats 0.0 and -0.0 as equal.
TEST(JsonTest, NumbersAreExactIntegersOrTheNearestDouble) {
    const std::string manyDigits = "1" + std::string(400, '0');
    // Zero with any exponent stays zero, never an overflow; tiny values underflow to zero or a
    // subnormal; integers past 64 bits, such as 18446744073709551616, one past UINT64_MAX, fall
    // back to Double; and 0.0000000000000000000000000000001e330 is 1e299, in range though its
    // exponent alone is not.
    const char* doubles[] = {
        "0e074",
        "0e400",
        "-0e400",
        "0.000e99999",
        "0E+309",
        "-0.0",
        "1e-400",
        "-1e-400",
        "4.9e-324",
        "2.4703282292062328e-324",
        "2.2250738585072011e-308",
        "1.7976931348623157e308",
        "0.1",
        "-123.456e-7",
        "1e22",
        "9007199254740993.0",
        "1.00000000000000011102230246251565404236316680908203125",  // halfway: rounds to even
        "123456789012345678901234567890",
        "18446744073709551616",
        "-9223372036854775809",
        "0.0000000000000000000000000000001e330",
    };
    std::vector<std::string> texts(std::begin(doubles), std::end(doubles));
    // A 401-digit integer part that an exponent brings back into range: 1e400 times 1e-300 is
    // 1e100.
    texts.push_back(manyDigits + "e-300");
    // About 1e400 times 1e-390, so roughly 1e10.
    texts.push_back(manyDigits + ".5E-390");
    texts.push_back("17" + std::string(307, '0'));  // 309 digits, still below the largest double
    // Integer parts of 301 to 310 digits, around where the parser gives up on its own.
    for (size_t digits = 301; digits <= 310; ++digits) {
        // One then digits - 1 zeros, times 1e-20: from 1e280 at 301 digits to 1e289 at 310, all in
        // range.
        texts.push_back("1" + std::string(digits - 1, '0') + "e-20");
        // A nine then sevens: at 308 digits this is about 9.8e307, below the largest double, while
        // 309 digits would pass it, so only shorter ones are added.
        if (digits < 309) texts.push_back("9" + std::string(digits - 1, '7'));
    }
    for (const auto& text : texts) {
        const double expected = std::strtod(text.c_str(), nullptr);
        // The same number alone, in a list and as a member.
        for (const std::string& json : {text, "[" + text + "]", "{\"n\":" + text + ",\"z\":1}"}) {
            auto r = Json::parse(json);
            ASSERT_TRUE(r) << json << ": " << r.error;
            const Value& v = json[0] == '['   ? r.value->list().at(0)
                             : json[0] == '{' ? (*r.value)["n"]
                                              : *r.value;
            // Even a text with no fraction or exponent, such as 123456789012345678901234567890,
            // must be a Double here.
            ASSERT_EQ(v.kind(), Value::Kind::Double) << json;
            double got = v.doubleValue();
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                << json << ": " << got << " instead of " << expected;
        }
    }

    // Whole numbers that fit stay exact: Int up to INT64_MAX, UInt from INT64_MAX + 1 to
    // UINT64_MAX; 9007199254740993 is 2^53 + 1, which a double cannot hold, and -0 is plain Int 0.
    struct Whole {
        const char* text;
        Value expected;
        Value::Kind kind;
    } wholes[] = {
        {"0", Value(0), Value::Kind::Int},
        {"-0", Value(0), Value::Kind::Int},
        {"9007199254740993", Value(9007199254740993ll), Value::Kind::Int},
        {"-9223372036854775808", Value(INT64_MIN), Value::Kind::Int},
        {"9223372036854775807", Value(INT64_MAX), Value::Kind::Int},
        {"9223372036854775808", Value(9223372036854775808ull), Value::Kind::UInt},
        {"18446744073709551615", Value(UINT64_MAX), Value::Kind::UInt},
    };
    for (const auto& w : wholes) {
        auto r = Json::parse(std::string("[") + w.text + "]");
        ASSERT_TRUE(r) << w.text << ": " << r.error;
        const Value& v = r.value->list().at(0);
        EXPECT_EQ(v.kind(), w.kind) << w.text;
        EXPECT_EQ(v.integerValue(), w.expected.integerValue()) << w.text;
    }
}

// Values past the double range are refused with "Number too big" instead of becoming infinity:
// 1.8e308 is just past 1.7976931348623157e308, the first text is about 5.5e336, and hugeDigits
// with e-10 is still about 1e391.
TEST(JsonTest, NumbersPastTheDoubleRangeAreAClearErrorNotAnAbort) {
    const std::string hugeDigits = "9" + std::string(400, '9');
    for (const std::string& text :
         {std::string("5500008000000900001094162550000000000e00000300"), std::string("1e400"),
          std::string("-1e400"), std::string("1e309"), std::string("1.8e308"),
          std::string("[1, {\"a\": 0.5e99999}]"), hugeDigits, hugeDigits + "e-10"}) {
        auto r = Json::parse(text);
        EXPECT_FALSE(r) << text;
        EXPECT_NE(r.error.find("Number too big"), std::string::npos) << text << ": " << r.error;
    }
}

// Each lone or misordered surrogate escape becomes one replacement character, while a high-low
// pair becomes one four-byte sequence; after two high escapes, the second pairs with the low one
// that follows.
TEST(JsonTest, SurrogateEscapesNeverGiveInvalidUtf8) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* json;
        std::string expected;
    } cases[] = {
        {R"("\udead")", replacement},
        {R"("a\ud800b")", "a" + replacement + "b"},
        {R"("\ud800")", replacement},
        {R"("\udc00\ud800")", replacement + replacement},
        {R"("\ud800\u0041")", replacement + "A"},
        {R"("\ud800\ud800\udc00")", replacement + "\xF0\x90\x80\x80"},
        {R"("\ud800\ue000")", replacement + "\xEE\x80\x80"},  // high, then not a low escape
        {R"("\udfff")", replacement},
        {R"("\udbff\udfff")", "\xF4\x8F\xBF\xBF"},  // the last pair
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a proper pair stays
        {R"("\\udead")", "\\udead"},                // an escaped backslash, not an escape
        {R"("\"\udead")", "\"" + replacement},
    };
    for (const auto& c : cases) {
        auto r = Json::parse(c.json);
        ASSERT_TRUE(r) << c.json << ": " << r.error;
        EXPECT_EQ(r.value->string(), c.expected) << c.json;
    }
    // Repair applies in keys too, and the dictionary keeps its other members.
    auto keyed = Json::parse(R"({"k\udead": ["\udead", 1], "other": "kept"})");
    ASSERT_TRUE(keyed) << keyed.error;
    EXPECT_EQ((*keyed.value)["k" + replacement], Value(ValueList{Value(replacement), Value(1)}));
    EXPECT_EQ((*keyed.value)["other"], Value("kept"));
}

// Writing repairs bytes that are not UTF-8 in keys and values alike, each invalid sequence
// becoming one replacement character, so written text never fails to parse again.
TEST(JsonTest, WritingTextThatIsNotUtf8GivesTextThatParsesAgain) {
    const std::string replacement = "\xEF\xBF\xBD";
    Value v(ValueDict{{"k\xFF", Value("a\xED\xBA\xAD"
                                      "b\xC3")},
                      {"ok", Value("\xE4\xB8\xAD")}});
    auto back = Json::parse(Json::write(v));
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.value,
              Value(ValueDict{{"k" + replacement, Value("a" + replacement + "b" + replacement)},
                              {"ok", Value("\xE4\xB8\xAD")}}));
}

// 512 levels is the deepest accepted; 513 is refused even when closed, and long unclosed runs fail
// with the general message too.
TEST(JsonTest, NestingLimitHoldsForClosedAndUnclosedText) {
    EXPECT_TRUE(Json::parse(std::string(512, '[') + std::string(512, ']')));
    for (const std::string& text :
         {std::string(513, '[') + std::string(513, ']'), std::string(300000, '['),
          std::string(200000, '{'), "{\"a\":" + std::string(300000, '[')}) {
        auto r = Json::parse(text);
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find("JSON text is not valid"), std::string::npos) << r.error;
    }
}

// The value budget holds at its edge: exactly the budget is read, one more is refused, and every
// string, number, literal, list and dictionary counts (keys do not).
TEST(JsonTest, TheValueBudgetIsReadToItsEdgeAndOneMoreIsRefused) {
    // Each text holds eight values: in "strings" the list plus seven strings, in "nested" seven
    // lists plus "x".
    constexpr size_t kBudget = 8;
    const struct {
        const char* name;
        std::string text;  // kBudget values
        std::string more;  // kBudget + 1
    } cases[] = {
        {"strings", R"(["a","b","c","d","e","f","g"])", R"(["a","b","c","d","e","f","g","h"])"},
        {"dictionary of strings", R"({"1":"a","2":"b","3":"c","4":"d","5":"e","6":"f","7":"g"})",
         R"({"1":"a","2":"b","3":"c","4":"d","5":"e","6":"f","7":"g","8":"h"})"},
        {"every kind", R"([1,true,null,"s",[],{},2.5])", R"([1,true,null,"s",[],{},2.5,false])"},
        {"nested", R"([[[[[[["x"]]]]]]])", R"([[[[[[[["x"]]]]]]]])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Json::parse(c.text, kBudget));
        // parseStored, given nullptr as its second argument, applies the same value budget as
        // parse.
        EXPECT_TRUE(Json::parseStored(c.text, nullptr, kBudget));
        for (auto r : {Json::parse(c.more, kBudget), Json::parseStored(c.more, nullptr, kBudget)}) {
            EXPECT_FALSE(r);
            // Both readers word the refusal the same way, naming the budget.
            EXPECT_NE(r.error.find("more than 8 values"), std::string::npos) << r.error;
        }
    }
}

// What writeStored writes is what the reader takes: exactly each budget and no more, and nesting
// as deep as the reader goes and no deeper.
TEST(JsonTest, WriteStoredTakesExactlyItsBudgetsAndNestingTheReaderTakes) {
    std::string why;
    // Values: a list of seven strings is eight.
    ValueList seven(7, Value("s"));
    // 1 << 20 bytes is far above this text, so only the value budget of 8 decides.
    EXPECT_TRUE(Json::writeStored(Value(seven), 1 << 20, 8, why)) << why;
    seven.push_back(Value("s"));
    EXPECT_FALSE(Json::writeStored(Value(seven), 1 << 20, 8, why));
    EXPECT_EQ(why, "more than 8 values");

    // Bytes: a text of exactly the budget, then one more.
    constexpr size_t kBytes = 4096;
    // frame is the pretty form of {"k": ""}; a string of kBytes - frame bytes makes the written
    // text exactly 4096 bytes, which the size check below shows only because writeStored uses the
    // same pretty layout.
    const size_t frame = Json::write(Value(ValueDict{{"k", Value("")}}), true).size();
    const auto text = [&](size_t extra) {
        return Value(ValueDict{{"k", Value(std::string(kBytes - frame + extra, 'x'))}});
    };
    auto written = Json::writeStored(text(0), kBytes, 8, why);
    ASSERT_TRUE(written) << why;
    EXPECT_EQ(written->size(), kBytes);
    // The byte budget is inclusive: text of exactly 4096 bytes is written and reads back.
    EXPECT_TRUE(Json::parseStored(*written, nullptr, 8));
    EXPECT_FALSE(Json::writeStored(text(1), kBytes, 8, why));
    EXPECT_EQ(why, "more than 4096 bytes");

    // Nesting: as deep as the reader takes, and one level more is refused.
    const auto nested = [](size_t levels) {
        // Starts with one empty list and wraps it levels - 1 times, so nested(512) is 512 lists
        // deep.
        Value v{ValueList{}};
        for (size_t i = 1; i < levels; ++i) v = Value(ValueList{v});
        return v;
    };
    const size_t deepest = 512;
    EXPECT_TRUE(Json::parse(std::string(deepest, '[') + std::string(deepest, ']')));
    // A value budget of 1024 leaves room for the 512 lists, so only the nesting decides.
    written = Json::writeStored(nested(deepest), 1 << 20, 1024, why);
    ASSERT_TRUE(written) << why;
    EXPECT_TRUE(Json::parseStored(*written, nullptr, 1024));
    EXPECT_FALSE(Json::parse(std::string(deepest + 1, '[') + std::string(deepest + 1, ']')));
    // writeStored refuses the depth parse refuses, so it never stores text it could not read back.
    EXPECT_FALSE(Json::writeStored(nested(deepest + 1), 1 << 20, 1024, why));
    EXPECT_EQ(why, "nested deeper than 512 levels");
}

// Reading a string from a null value or an object from an empty document throws JsonInternalError
// instead of stopping in the library's assertion.
TEST(JsonTest, RapidJsonChecksRaiseAnErrorInsteadOfAborting) {
    rapidjson::Value null;
    EXPECT_THROW(null.GetString(), foundation::JsonInternalError);
    rapidjson::Document doc;
    EXPECT_THROW(doc.GetObject(), foundation::JsonInternalError);
}

}  // namespace
}  // namespace foundation

namespace foundation {

// A stored file is written laid out a line a value. However deep a value read from a damaged or
// planted file nests, the layout never makes the text more than a few times the compact form,
// so writing it back cannot turn a small file into a huge one; and it reads back the same.
TEST(JsonTest, PrettyTextStaysWithinAFewTimesTheCompactTextHoweverDeepTheNesting) {
    // Wraps inner depth times, in one-key dictionaries or in one-element lists.
    auto nested = [](size_t depth, Value inner, bool dicts) {
        for (size_t i = 0; i < depth; ++i)
            inner = dicts ? Value(ValueDict{{"k", std::move(inner)}})
                          : Value(ValueList{std::move(inner)});
        return inner;
    };
    // 2000 numbers and 2000 keys put many lines at the deepest level, where any indentation is
    // paid once per line.
    ValueList many(2000, Value(1));
    ValueDict manyKeys;
    for (int i = 0; i < 2000; ++i) manyKeys[std::to_string(i)] = Value(i);
    const struct {
        const char* name;
        Value value;
    } cases[] = {
        {"lists 300 deep around many numbers", nested(300, Value(many), false)},
        {"dictionaries 300 deep around many keys", nested(300, Value(manyKeys), true)},
        {"a list of lists 2 deep",
         nested(2, Value(ValueList(200, Value(ValueList(200, Value(1))))), false)},
        {"one value 500 deep", nested(500, Value("x"), true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string compact = Json::write(c.value);
        const std::string pretty = Json::write(c.value, true);
        // At 300 levels, four spaces per level before each of the 2000 numbers would be about 2.4
        // MB against a compact text of 4599 bytes, so deep values cannot be indented that way and
        // stay under eight times.
        EXPECT_LE(pretty.size(), 8 * compact.size());
        auto back = Json::parse(pretty);
        ASSERT_TRUE(back) << back.error;
        // The pretty text read back and written compactly gives the same text, so the layout
        // changes only whitespace.
        EXPECT_EQ(Json::write(*back.value), compact);
    }
    // What the application itself stores keeps its layout: a line a value.
    EXPECT_EQ(Json::write(Value(ValueDict{{"items", ValueList{ValueDict{{"a", "b"}}}}}), true),
              "{\n    \"items\": [\n        {\n            \"a\": \"b\"\n        }\n    ]\n}");
}

}  // namespace foundation
