#include <gtest/gtest.h>

#include "platform/foundation/Value.h"

using foundation::Value;
using foundation::ValueDict;
using foundation::ValueList;

TEST(ValueTest, IntegerValueFollowsThePlatformRule) {
    struct Case {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"6", 6},           {"  42abc", 42},     {"\t\n-17", -17},     {"+8", 8},
        {"", 0},            {"abc", 0},          {"- 5", 0},           {"3.99", 3},
        {"0x10", 0},        {"007", 7},          {"--1", 0},           {" +", 0},
        {"9223372036854775807", INT64_MAX},      {"99999999999999999999", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},     {"-99999999999999999999", INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(c.text).integerValue(), c.expected) << "text: '" << c.text << "'";
    }
}

TEST(ValueTest, IntegerValueOfNumbersTruncates) {
    EXPECT_EQ(Value(6.9).integerValue(), 6);
    EXPECT_EQ(Value(-6.9).integerValue(), -6);
    EXPECT_EQ(Value(true).integerValue(), 1);
    EXPECT_EQ(Value(2.5f).integerValue(), 2);
    EXPECT_EQ(Value().integerValue(), 0);
    EXPECT_EQ(Value(ValueList{Value(1)}).integerValue(), 0);
}

TEST(ValueTest, DescriptionAndStringValueOfNumbers) {
    struct Case {
        Value value;
        const char* text;
    } cases[] = {
        {Value(6), "6"},          {Value(6.5), "6.5"},   {Value(6.0), "6"},
        {Value(0.1f), "0.1"},     {Value(-3), "-3"},     {Value(1e20), "1e+20"},
        {Value(true), "1"},       {Value(18446744073709551615ull), "18446744073709551615"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.description(), c.text);
        EXPECT_EQ(c.value.stringValue(), c.text);
    }
    EXPECT_EQ(Value("x").stringValue(), "x");
    EXPECT_EQ(Value().stringValue(), "");
}

TEST(ValueTest, DictionaryLookupAndEquality) {
    Value bag(ValueDict{{"kPARAM_PRICE", Value("6")}, {"n", Value(3)}});
    EXPECT_EQ(bag["kPARAM_PRICE"].stringValue(), "6");
    EXPECT_TRUE(bag["missing"].isAbsent());
    EXPECT_TRUE(Value("not a dict")["k"].isAbsent());
    EXPECT_TRUE(bag.contains("n"));
    EXPECT_EQ(Value(3), Value(3.0));
    EXPECT_FALSE(Value("3") == Value(3));
}

TEST(ValueTest, NestedCollectionsAreDescribedIndentedNotQuoted) {
    ValueDict inner{{"k", Value("a b")}};
    Value v(ValueDict{{"list", Value(ValueList{Value(1), Value(inner)})}, {"n", Value(2)}});
    EXPECT_EQ(v.description(),
              "{\n"
              "    list = (\n"
              "        1,\n"
              "        {\n"
              "            k = \"a b\";\n"
              "        }\n"
              "    );\n"
              "    n = 2;\n"
              "}");

    // Quoting each level's description would escape the level below again, doubling the text
    // with every level (a million characters at 20 levels); the indentation alone grows as the
    // square of the depth.
    constexpr size_t levels = 20;
    Value deep(ValueList{Value("\"")});
    for (size_t i = 0; i < levels; ++i) deep = Value(ValueList{deep});
    const std::string text = deep.description();
    EXPECT_LT(text.size(), levels * levels * 8);
    EXPECT_NE(text.find("\"\\\"\""), std::string::npos) << "the innermost string is quoted once";
}
