#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "platform/foundation/Strings.h"

using foundation::Strings;

namespace {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = Strings::formatV(fmt, args);
    va_end(args);
    return text;
}

}  // namespace

TEST(StringsTest, TrimRemovesUnicodeWhiteSpaceAndLineBreaksFromBothEnds) {
    struct Case {
        std::string text;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"", ""},
        {"   ", ""},
        {"abc", "abc"},
        {" \t\r\n{\"a\":1}\n\r\n ", "{\"a\":1}"},
        {"\xEF\xBB\xBF{\"a\":1}", "{\"a\":1}"},                    // byte-order mark
        {"\xC2\xA0x\xC2\xA0", "x"},                                // no-break space
        {"\xE3\x80\x80\xE4\xB8\xAD\xE3\x80\x80", "\xE4\xB8\xAD"},  // ideographic space around 中
        {"\xE2\x80\xA8line\xE2\x80\xA9", "line"},                  // line and paragraph separators
        {"\xC2\x85x\x0B\x0C", "x"},          // next line, vertical tab, form feed
        {"a b\n c", "a b\n c"},              // inner space stays
        {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},  // zero-width space is not white
        {" \xFF x ", "\xFF x"},              // stops at an invalid byte
        {" x \xE3\x80", "x \xE3\x80"},       // truncated sequence at the end
        {"x \x80", "x \x80"},                // a stray byte keeps the space before it
        {"\xE1\x9A\x80x\xE1\x9A\x80", "x"},  // ogham space mark
        {"\xE2\x80\xAFx\xE2\x81\x9F", "x"},  // narrow no-break and mathematical spaces
    };
    // The spaces from en quad to hair space.
    for (char32_t c = 0x2000; c <= 0x200A; ++c) {
        const std::string space = {'\xE2', '\x80', static_cast<char>(0x80 + (c - 0x2000))};
        cases.push_back({space + "y" + space, "y"});
    }
    for (const auto& c : cases) {
        EXPECT_EQ(Strings::trim(c.text), c.expected) << "text: '" << c.text << "'";
    }
}

TEST(StringsTest, ReplaceAllAndSplitFollowThePlatform) {
    EXPECT_EQ(Strings::replaceAll("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(Strings::replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(Strings::replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(Strings::replaceAll("%@ and %@", "%@", "%@%@"), "%@%@ and %@%@");

    struct Case {
        std::string text, separator;
        std::vector<std::string> parts;
    } cases[] = {
        {"1,2,3,5,6", ",", {"1", "2", "3", "5", "6"}},
        {"", ",", {""}},
        {",1,,2,", ",", {"", "1", "", "2", ""}},
        {"a::b", "::", {"a", "b"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Strings::split(c.text, c.separator), c.parts) << "text: '" << c.text << "'";
        EXPECT_EQ(Strings::join(c.parts, c.separator.empty() ? "" : c.separator), c.text);
    }
}

TEST(StringsTest, PrefixSuffixCaseAndUtf8Checks) {
    EXPECT_TRUE(Strings::hasPrefix("kPARAM_PRICE", "kPARAM_"));
    EXPECT_FALSE(Strings::hasPrefix("kPARAM", "kPARAM_"));
    EXPECT_TRUE(Strings::hasSuffix("a.png", ".png"));
    EXPECT_FALSE(Strings::hasSuffix("png", ".png"));
    EXPECT_TRUE(Strings::equalsIgnoringCase("Content-Type", "content-TYPE"));
    EXPECT_FALSE(Strings::equalsIgnoringCase("Content-Type", "Content-Typ"));
    EXPECT_EQ(Strings::toLower("HTTP://A"), "http://a");

    EXPECT_TRUE(Strings::isValidUtf8("\xE9\x93\xB6\xE4\xB8\xA4"));  // 银两
    EXPECT_TRUE(Strings::isValidUtf8("\xF0\x9F\x98\x80"));          // four-byte sequence
    EXPECT_FALSE(Strings::isValidUtf8("\xC0\xAF"));                 // overlong "/"
    EXPECT_FALSE(Strings::isValidUtf8("\xED\xA0\x80"));             // surrogate
    EXPECT_FALSE(Strings::isValidUtf8("\xE9\x93"));                 // truncated
    EXPECT_FALSE(Strings::isValidUtf8("\xF4\x90\x80\x80"));         // past U+10FFFF
}

TEST(StringsTest, EachPieceThatIsNotUtf8BecomesOneReplacement) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"\xE9\x93\xB6ok", "\xE9\x93\xB6ok"},
        {"\xF4\x90\x80\x80", r},  // past U+10FFFF: one piece
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\xC0\xAF", r},                      // overlong
        {"\xED\xA0\xBD\xED\xB8\x80", r + r},  // an encoded surrogate pair
        {"\xE4\xB8", r},                      // cut at the end
        {"\xE4\xB8x", r + "x"},               // cut before a new character
        {"\xF0\x9F\x98", r},
        {"\x80\x80", r + r},  // continuation bytes alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Strings::toValidUtf8(c.text), c.expected) << "text: '" << c.text << "'";
        EXPECT_TRUE(Strings::isValidUtf8(Strings::toValidUtf8(c.text)));
    }
}

TEST(StringsTest, FormatVKeepsEveryByteOfLongAndEmptyTexts) {
    EXPECT_EQ(format("%s", ""), "");
    EXPECT_EQ(format("%d|%5.2f|%s", -7, 3.14159, "元宝"), "-7| 3.14|元宝");
    // Longer than any small stack buffer: measured first, then written whole.
    std::string long_(5000, 'x');
    std::string text = format("<%s>%d", long_.c_str(), 42);
    EXPECT_EQ(text.size(), long_.size() + 4);
    EXPECT_EQ(text, "<" + long_ + ">42");
}
