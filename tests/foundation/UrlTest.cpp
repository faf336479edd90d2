/*
 * Tests Url's two escapers, its unescape and its parser. escapeAsUrlString keeps URL delimiters
 * and percent-escapes everything else. escapeForSignature leaves only letters, digits and -._~ as
 * they are. unescape undoes both and refuses broken escapes or bytes that decode to invalid UTF-8.
 * parse refuses raw spaces, non-ASCII bytes and other characters that are not allowed unescaped,
 * and splits the text it accepts into scheme, user, host, port, path, query and fragment. The last
 * test ties the two sides together: escaping raw text first is what lets it parse.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Url.h"

using foundation::Url;

TEST(UrlTest, EscapingAsUrlStringKeepsDelimitersAndEscapesTheRest) {
    // Each case pairs the input text with the exact escaped text expected.
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"http://pay.example.com/a b?x=1&y=2#top", "http://pay.example.com/a%20b?x=1&y=2#top"},
        {"http://h/p?q=\xE4\xB8\xAD", "http://h/p?q=%E4%B8%AD"},
        {"a\"b<c>d", "a%22b%3Cc%3Ed"},
        {"100%", "100%25"},
        {"/?&=:#;,+@$!*'()~-._", "/?&=:#;,+@$!*'()~-._"},
        {"[x]{y}|\\^`", "%5Bx%5D%7By%7D%7C%5C%5E%60"},
        {"\t\n", "%09%0A"},
        {"", ""},
    };
    // "%" itself becomes %25, so text that already holds escapes is escaped again; each non-ASCII
    // byte becomes uppercase hex, as \xE4\xB8\xAD gives %E4%B8%AD.
    for (const auto& c : cases) {
        EXPECT_EQ(Url::escapeAsUrlString(c.text), c.expected) << "text: '" << c.text << "'";
    }
}

// Every reserved delimiter is escaped here, unlike the URL-string escaper, including the +, / and
// = that occur in base64 values.
TEST(UrlTest, SignatureEscapingEscapesEveryReservedCharacter) {
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"ab+/cd==", "ab%2B%2Fcd%3D%3D"},  // the base64 characters that change
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b\"\xE4\xB8\xAD", "a%20b%22%E4%B8%AD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Url::escapeForSignature(c.text), c.expected) << "text: '" << c.text << "'";
    }
}

TEST(UrlTest, UnescapeReversesEscapingAndRefusesBrokenText) {
    for (std::string text : {"a b", "\xE4\xB8\xAD\xE6\x96\x87", "!*'();:@&=+$,/?%#[]"}) {
        // Both escapers must round-trip through unescape, including multi-byte text and every
        // reserved character.
        EXPECT_EQ(Url::unescape(Url::escapeForSignature(text)), text);
        EXPECT_EQ(Url::unescape(Url::escapeAsUrlString(text)), text);
    }
    // Lowercase hex digits are accepted on input.
    EXPECT_EQ(Url::unescape("%e4%b8%ad"), "\xE4\xB8\xAD");
    // A lone "%", one hex digit, or non-hex digits after "%" give nullopt instead of passing
    // through.
    EXPECT_EQ(Url::unescape("%"), std::nullopt);
    EXPECT_EQ(Url::unescape("%4"), std::nullopt);
    EXPECT_EQ(Url::unescape("a%zz"), std::nullopt);
    // %FF decodes to a byte that is not valid UTF-8, so the whole result is refused.
    EXPECT_EQ(Url::unescape("%FF"), std::nullopt);  // not UTF-8
}

TEST(UrlTest, ParseRefusesWhatThePlatformRefuses) {
    const char* refused[] = {
        "",
        "http://h/a b",
        "http://h/\xE4\xB8\xAD",
        "http://h/a\"b",
        "http://h/<x>",
        "http://h/{x}",
        "http://h/a|b",
        "http://h/a\\b",
        "http://h/%zz",
        "http://h/%4",
        "http://h/#a#b",
        "http://h/a[1]",
        "http://h/?a=[1]",
        "http://h:port/",
        "http://h:99999/",
        "http://[::1/",
        "http://h/\n",
        "http://h/\x7F",
    };
    // Brackets are accepted only around a host, a port must be digits of at most 65535 (so 99999
    // fails), and a second "#" fails.
    for (const char* text : refused) {
        EXPECT_FALSE(Url::parse(text).has_value()) << "text: '" << text << "'";
    }
}

TEST(UrlTest, ParseGivesTheParts) {
    auto u = Url::parse("https://user@pay.example.com:8443/index.php/a?x=1&y=%20#frag");
    ASSERT_TRUE(u);
    // absoluteString gives back the input unchanged, and query() keeps %20 escaped.
    EXPECT_EQ(u->absoluteString(), "https://user@pay.example.com:8443/index.php/a?x=1&y=%20#frag");
    EXPECT_EQ(u->scheme(), "https");
    EXPECT_EQ(u->user(), "user");
    EXPECT_EQ(u->host(), "pay.example.com");
    EXPECT_EQ(u->port(), 8443);
    EXPECT_EQ(u->path(), "/index.php/a");
    EXPECT_EQ(u->query(), "x=1&y=%20");
    EXPECT_EQ(u->fragment(), "frag");
    EXPECT_TRUE(u->isHttp());

    // With no "//" after the scheme, everything after the colon is the path.
    auto tel = Url::parse("tel:4008123456");
    ASSERT_TRUE(tel);
    EXPECT_EQ(tel->scheme(), "tel");
    EXPECT_EQ(tel->path(), "4008123456");
    EXPECT_FALSE(tel->isHttp());

    // The brackets are stripped from an IPv6 host; with no "?", query() is empty rather than an
    // empty string.
    auto v6 = Url::parse("http://[::1]:80");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host(), "::1");
    EXPECT_EQ(v6->port(), 80);
    EXPECT_EQ(v6->path(), "");
    EXPECT_FALSE(v6->query().has_value());

    auto relative = Url::parse("index.html?a=1");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->scheme(), "");
    EXPECT_EQ(relative->path(), "index.html");
    EXPECT_FALSE(relative->isHttp());

    // The scheme matches in any case, but isHttp() also needs a host and a scheme of http or
    // https.
    EXPECT_TRUE(Url::parse("HTTP://H/")->isHttp());
    EXPECT_FALSE(Url::parse("http:///path")->isHttp());  // no host
    EXPECT_FALSE(Url::parse("ftp://h/")->isHttp());
}

TEST(UrlTest, EscapedTextAlwaysParses) {
    // What the first web channel does: escape as a URL string, then parse.
    auto u =
        Url::parse(Url::escapeAsUrlString("http://pay.example.com/pay?subject=\xE9\x93\xB6 two"));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->query(), "subject=%E9%93%B6%20two");
    // The same text, unescaped, holds a raw space and non-ASCII bytes, so parse refuses it.
    EXPECT_FALSE(Url::parse("http://pay.example.com/pay?subject=\xE9\x93\xB6 two"));
}
