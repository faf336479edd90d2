#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/Json.h"

using foundation::Json;
using foundation::Value;
using foundation::ValueDict;
using foundation::ValueList;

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

TEST(JsonTest, MalformedTextGivesAnErrorDescription) {
    const char* bad[] = {
        "",
        "   ",
        "{",
        "{\"a\":1,}",
        "{\"a\":1} trailing",
        "'single'",
        "{\"a\":\"\xFF\"}",  // not UTF-8
        "NaN",
    };
    for (const char* text : bad) {
        auto r = Json::parse(text);
        EXPECT_FALSE(r) << "text: '" << text << "'";
        EXPECT_FALSE(r.value.has_value());
        EXPECT_NE(r.error.find("JSON text is not valid"), std::string::npos) << r.error;
    }
}

TEST(JsonTest, HostileNestingIsRefusedWithoutCrashing) {
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    auto r = Json::parse(deep);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("nested"), std::string::npos) << r.error;

    std::string fine = std::string(100, '[') + "1" + std::string(100, ']');
    EXPECT_TRUE(Json::parse(fine));
}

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
    EXPECT_TRUE((*parsed.value)["nan"].isAbsent());
    EXPECT_EQ((*parsed.value)["after"], Value(1));
}
