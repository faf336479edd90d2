#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "AllocationMeter.h"
#include "platform/foundation/BoundedText.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Value.h"

using foundation::BoundedText;
using foundation::Value;
using foundation::ValueDict;
using foundation::ValueList;

TEST(ValueTest, IntegerValueFollowsThePlatformRule) {
    struct Case {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"6", 6},
        {"  42abc", 42},
        {"\t\n-17", -17},
        {"+8", 8},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"3.99", 3},
        {"0x10", 0},
        {"007", 7},
        {"--1", 0},
        {" +", 0},
        {"9223372036854775807", INT64_MAX},
        {"99999999999999999999", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(c.text).integerValue(), c.expected) << "text: '" << c.text << "'";
    }
}

TEST(ValueTest, IntValueHoldsToTheIntRange) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"4294967297", INT_MAX},           {"4294967302", INT_MAX},
        {"-4294967297", INT_MIN},          {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},           {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},          {"2147483646", 2147483646},
        {"-2147483647", -2147483647},      {" 7,2", 7},
        {"99999999999999999999", INT_MAX}, {"x", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value::intValueOf(c.text), c.expected) << "text: '" << c.text << "'";
        EXPECT_EQ(Value(c.text).intValue(), c.expected) << "text: '" << c.text << "'";
    }
    EXPECT_EQ(Value(4294967297.0).intValue(), INT_MAX);
    EXPECT_EQ(Value(-4294967297ll).intValue(), INT_MIN);
    EXPECT_EQ(Value(6.9).intValue(), 6);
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
        {Value(6), "6"},    {Value(6.5), "6.5"},
        {Value(6.0), "6"},  {Value(0.1f), "0.1"},
        {Value(-3), "-3"},  {Value(1e20), "1e+20"},
        {Value(true), "1"}, {Value(18446744073709551615ull), "18446744073709551615"},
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
    // A leaf is quoted for a character anywhere in it, however late it comes.
    ValueDict inner{{"k", Value("a b")}, {"late_in_the key", Value("twelve_bytes\"q")}};
    Value v(ValueDict{{"list", Value(ValueList{Value(1), Value(inner), Value("nine_byte.s end")})},
                      {"n", Value(2)}});
    EXPECT_EQ(v.description(),
              "{\n"
              "    list = (\n"
              "        1,\n"
              "        {\n"
              "            k = \"a b\";\n"
              "            \"late_in_the key\" = \"twelve_bytes\\\"q\";\n"
              "        },\n"
              "        \"nine_byte.s end\"\n"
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

namespace {

// A native object that counts how often it is described.
struct CountedObject : foundation::Object {
    mutable size_t described = 0;
    std::string description() const override {
        ++described;
        return "o";
    }
};

// depth levels, each holding `items` leaves and the next level, innermost last.
Value nested(bool dictionaries, size_t depth, size_t items, const Value& leaf) {
    Value v = leaf;
    for (size_t level = 0; level < depth; ++level) {
        if (dictionaries) {
            ValueDict d;
            for (size_t i = 0; i < items; ++i) d.emplace("key " + std::to_string(i), leaf);
            d.emplace("next", std::move(v));
            v = Value(std::move(d));
        } else {
            ValueList l(items, leaf);
            l.push_back(std::move(v));
            v = Value(std::move(l));
        }
    }
    return v;
}

}  // namespace

TEST(ValueTest, DescriptionOfAnyValueIsBuiltOnlyUpToItsBudget) {
    const std::string zhong = "\xE4\xB8\xAD";
    std::string cjk;
    while (cjk.size() < (1u << 20)) cjk += zhong;
    ValueDict wide;
    for (int i = 0; i < 100000; ++i) wide.emplace("k" + std::to_string(i), Value("a \"b\""));
    auto counted = std::make_shared<CountedObject>();
    const Value objects(ValueList(100000, Value(std::shared_ptr<foundation::Object>(counted))));
    struct Case {
        const char* name;
        Value value;
        const char* start;
    } cases[] = {
        {"lists 500 deep", nested(false, 500, 40, Value("item")), "(\n    item,\n"},
        {"dictionaries 500 deep", nested(true, 500, 40, Value("a b")),
         "{\n    \"key 0\" = \"a b\";\n"},
        {"a long quoted string", Value(ValueList{Value(std::string(4 << 20, '"'))}),
         "(\n    \"\\\"\\\""},
        {"a long plain string", Value(ValueList{Value(cjk)}), "(\n    \xE4\xB8\xAD"},
        {"a wide dictionary", Value(wide), "{\n    k0 = \"a \\\"b\\\"\";\n"},
        {"a long list of native objects", objects, "(\n    o,\n    o,\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        size_t built;
        {
            testsupport::AllocationMeter meter;
            text = c.value.description();
            built = meter.bytes();
        }
        EXPECT_LE(text.size(), Value::kDescriptionBudget + BoundedText::kCutNote.size());
        EXPECT_GT(text.size(), Value::kDescriptionBudget - 8);
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << text.substr(0, 80);
        EXPECT_TRUE(foundation::Strings::hasSuffix(text, BoundedText::kCutNote));
        EXPECT_TRUE(foundation::Strings::isValidUtf8(text));
        // Growing one string to the budget, and nothing the size of the value.
        EXPECT_LE(built, 8 * Value::kDescriptionBudget);
        // What is kept is the start of what a larger budget shows, even where the cut backed
        // up over a character: nothing follows the cut. Its whole lines are compared; the last
        // may hold a leaf cut short, quoted by what fits of it.
        const std::string longer = c.value.description(4 * Value::kDescriptionBudget);
        auto isStartOfLonger = [&](std::string t) {
            if (foundation::Strings::hasSuffix(t, BoundedText::kCutNote))
                t.resize(t.size() - BoundedText::kCutNote.size());
            t.resize(t.rfind('\n') == std::string::npos ? 0 : t.rfind('\n') + 1);
            return longer.compare(0, t.size(), t) == 0;
        };
        EXPECT_TRUE(isStartOfLonger(text)) << text.substr(text.size() - 80);

        // Any budget holds, for the builder and for what it keeps.
        for (size_t budget : {size_t{0}, size_t{1}, size_t{100}, size_t{4096}}) {
            BoundedText out(budget);
            c.value.describe(out);
            EXPECT_TRUE(out.full());
            EXPECT_LE(out.size(), budget);
            EXPECT_LE(out.capacity(), 2 * budget + 32);
            const std::string kept = out.take();
            EXPECT_EQ(kept, c.value.description(budget));
            EXPECT_TRUE(isStartOfLonger(kept)) << budget;
        }
    }
    // Once the budget is full the rest of a list is not walked: every item described takes at
    // least its indentation and separator.
    for (size_t budget : {size_t{0}, size_t{100}, size_t{4096}, Value::kDescriptionBudget}) {
        counted->described = 0;
        objects.description(budget);
        EXPECT_LE(counted->described, budget / 7 + 1) << budget;
    }
    // A value within the budget is described whole, with no note.
    const Value small = nested(false, 3, 2, Value(1));
    EXPECT_EQ(small.description().find(BoundedText::kCutNote), std::string::npos);
    EXPECT_EQ(small.description(), small.description(small.description().size()));
}
