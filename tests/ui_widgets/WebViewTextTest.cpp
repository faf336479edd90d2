#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/WebView.h"

namespace {

using foundation::budget::kLaidOutChars;
using ui::WebView;

size_t charsOf(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// What a page shows: its body's text, tags, scripts and styles left out in any letter case.
TEST(WebViewText, TheBodysTextWithoutTagsScriptsAndStyles) {
    struct Row {
        const char* html;
        const char* text;
    } rows[] = {
        {"<html><head><title>t</title></head><body><h1>Mall</h1>Gold coins</body></html>",
         "Mall Gold coins"},
        {"<HTML><BODY class='x'><SCRIPT>x()</SCRIPT>Hi <STYLE>p{}</STYLE>there</BODY></HTML>",
         "Hi there"},
        {"no body at all <b>bold</b>", "no body at all bold"},
        {"<body>a &AMP; b &lt;c&gt; &quot;d&quot;&nbsp;&#39;e&#39;</body>", "a & b <c> \"d\" 'e'"},
        {"<body>  lots \n\t of   space  </body>", "lots of space"},
        {"<body>unclosed <script>never shown", "unclosed"},
    };
    for (const Row& row : rows) EXPECT_EQ(WebView::textOfHtml(row.html), row.text) << row.html;
}

// A page keeps as many characters of text as any box could show: all of a text at the budget,
// the budget's worth of a longer one, whole characters only, whatever the page's size.
TEST(WebViewText, KeepsAtMostTheLaidOutBudgetOfCharacters) {
    struct Row {
        const char* name;
        std::string body;
        size_t chars;
    } rows[] = {
        {"at the budget", repeated("a", kLaidOutChars), kLaidOutChars},
        {"one more", repeated("a", kLaidOutChars + 1), kLaidOutChars},
        {"ten times", repeated("a", 10 * kLaidOutChars), kLaidOutChars},
        {"words at the budget", repeated("ab ", kLaidOutChars / 3) + "c",
         kLaidOutChars / 3 * 3 + 1},
        {"ten times in words", repeated("ab ", 10 * kLaidOutChars), kLaidOutChars},
        {"ten times in tags", repeated("<p>a</p>", 10 * kLaidOutChars), kLaidOutChars},
        {"three-byte characters", repeated("商", 10 * kLaidOutChars), kLaidOutChars},
        {"four-byte characters", repeated("\xF0\x9F\x98\x80", 10 * kLaidOutChars), kLaidOutChars},
        // Not UTF-8: a long run of continuation bytes still counts, so the bytes stay bounded.
        {"continuation bytes", std::string(40 * kLaidOutChars, '\x80'), kLaidOutChars},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = WebView::textOfHtml("<body>" + row.body + "</body>");
        if (row.body[0] == '\x80') {
            // Four bytes a character, and the three that continue nothing at the start.
            EXPECT_EQ(text.size(), 4 * kLaidOutChars + 3);
            continue;
        }
        EXPECT_EQ(charsOf(text), row.chars);
        EXPECT_LE(text.size(), 4 * kLaidOutChars);
        EXPECT_TRUE(foundation::Strings::isValidUtf8(text));
    }
}

}  // namespace
