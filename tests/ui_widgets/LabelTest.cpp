#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextLayout.h"
#include "tests/ui_widgets/WidgetFixture.h"

namespace {

using namespace ui;
using widgettest::countPixels;

const std::string kLongChinese =
    "由于资费调整，当前支付方式比例为一比一，点击确认即为同意此计费标准！请在支付前确认您的账户"
    "信息无误，如有疑问请联系客服人员，我们将竭诚为您服务。由于资费调整，当前支付方式比例为一比一，"
    "点击确认即为同意此计费标准！请在支付前确认您的账户信息无误。";

class LabelTextTest : public widgettest::WidgetFixture {};

TEST_F(LabelTextTest, LongChineseTextWrapsWithinTheBoxAndKeepsWholeLines) {
    Font font = Font::systemFont(14);
    Size oneLine = measureText("支付", font, {300, 100});
    ASSERT_GT(oneLine.height, 10);
    ASSERT_LT(oneLine.height, 30);

    Size size = measureText(kLongChinese, font, {300, 100});
    EXPECT_LE(size.width, 300);
    EXPECT_GT(size.width, 250);  // the wrapped lines fill the width
    EXPECT_LE(size.height, 100);
    // More than one line fits in 100 points, and only whole lines are counted: a box one
    // point lower loses a whole line.
    EXPECT_GE(size.height, 3 * oneLine.height - 2);
    Size lower = measureText(kLongChinese, font, {300, size.height - 1});
    EXPECT_GE(size.height - lower.height, oneLine.height - 2);
    EXPECT_EQ(measureText(kLongChinese, font, {300, size.height}), size);

    // Unlimited height: the same text needs more than the box allowed.
    Size unlimited = measureText(kLongChinese + kLongChinese, font, {300, 0});
    EXPECT_GT(unlimited.height, 100);
    EXPECT_LE(unlimited.width, 300);
}

TEST_F(LabelTextTest, MeasuringEdgeCases) {
    Font font = Font::systemFont(14);
    EXPECT_EQ(measureText("", font, {300, 100}), (Size{0, 0}));
    Size shortText = measureText("OK", font, {300, 100});
    EXPECT_GT(shortText.width, 5);
    EXPECT_LT(shortText.width, 40);
    // A box lower than one line still measures the first line, cut at the box.
    Size low = measureText(kLongChinese, font, {300, 5});
    EXPECT_EQ(low.height, 5);
    EXPECT_LE(low.width, 300);
    // A bigger font takes more room.
    EXPECT_GT(measureText("支付金额", Font::systemFont(28), {0, 0}).width,
              1.8 * measureText("支付金额", font, {0, 0}).width);
}

// Boxes and font sizes come from nibs and arithmetic on them: any double must measure and lay
// out without fault, a box beyond reach acting as no limit.
TEST_F(LabelTextTest, AnyBoxOrFontSizeMeasuresSafely) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string text = "支付 OK";
    Font font = Font::systemFont(14);
    const Size natural = measureText(text, font, {0, 0});
    ASSERT_GT(natural.width, 20);
    const Size boxes[] = {{1e200, 30}, {3e6, 3e6}, {inf, inf},
                          {nan, nan},  {-inf, -5}, {1e10, 1e10}};
    for (const Size& box : boxes) {
        SCOPED_TRACE(std::to_string(box.width) + " x " + std::to_string(box.height));
        EXPECT_EQ(measureText(text, font, box), natural);
        for (auto mode : {LineBreakMode::WordWrap, LineBreakMode::TruncateTail}) {
            TextLayout layout(text, font, box, {.lineBreakMode = mode});
            EXPECT_EQ(layout.size(), natural);
            EXPECT_EQ(layout.lineCount(), 1);
        }
    }

    // A size that is no size draws nothing, as zero does; a huge one is capped, not wrapped.
    const Size none = measureText(text, Font::systemFont(0), {0, 0});
    for (double size : {nan, -5.0, -inf}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(measureText(text, Font::systemFont(size), {0, 0}), none);
    }
    const Size huge = measureText(text, Font::systemFont(1e200), {0, 0});
    EXPECT_EQ(huge, measureText(text, Font::systemFont(Font::kMaxSize), {0, 0}));
    EXPECT_EQ(measureText(text, Font::systemFont(inf), {0, 0}), huge);
    EXPECT_GT(huge.height, 500 * natural.height);

    // Text in ordinary sizes still measures and draws after the huge ones.
    EXPECT_EQ(measureText(text, font, {0, 0}), natural);
    auto label = Label::create({0, 0, 100, 30});
    label->setText(text);
    label->setTextColor(Color::red());
    auto image = Renderer::renderToImage(*label, 2);
    ASSERT_TRUE(image);
    EXPECT_GT(countPixels(*image, {0, 0, 200, 60}, widgettest::isReddish), 50);
}

using foundation::budget::kLaidOutChars;

using widgettest::characters;
using widgettest::repeated;

struct Shape {
    const char* name;
    std::string piece;
};
const Shape kShapes[] = {
    {"short lines", "ab\n"},
    {"one unbroken word", "a"},
    {"Chinese", "支付成功"},
    {"words", "pay ok "},
    {"other line breaks", "a\r\nb\rc\u2028d\u2029"},
    {"Windows line ends", "ab\r\n"},
    {"paragraph separators", "ab\u2029"},
};

struct Box {
    const char* name;
    Size size;
    double fontSize;
    TextStyle style;
    size_t mostChars;  // laid out at each end of the text that shows
};
const Box kBoxes[] = {
    {"a toast",
     {256, 0},
     14,
     {.alignment = TextAlignment::Center, .keepFirstLine = true},
     kLaidOutChars},
    {"the alert", {300, 100}, 14, {}, kLaidOutChars},
    {"a one-line label",
     {100, 21},
     17,
     {.lineBreakMode = LineBreakMode::TruncateTail, .numberOfLines = 1},
     256},
    {"a head-truncated label",
     {100, 21},
     17,
     {.lineBreakMode = LineBreakMode::TruncateHead, .numberOfLines = 1},
     256},
    {"a button title",
     {100, 0},
     15,
     {.lineBreakMode = LineBreakMode::TruncateMiddle, .numberOfLines = 1, .keepFirstLine = true},
     256},
    {"a two-line label", {200, 40}, 12, {.numberOfLines = 2}, 1024},
    {"a four-line label",
     {200, 80},
     12,
     {.lineBreakMode = LineBreakMode::TruncateTail, .numberOfLines = 4},
     2048},
    {"no box", {0, 0}, 17, {}, kLaidOutChars},
    {"a box beyond reach", {1e9, 1e9}, 14, {}, kLaidOutChars},
    {"a font of no size", {300, 100}, 0, {}, kLaidOutChars},
};

// Line breaks the layout engine honours besides "\n"; all but U+2028 end a paragraph too.
const std::pair<const char*, const char*> kParagraphEnds[] = {
    {"CR", "\r"}, {"CR LF", "\r\n"}, {"U+2029", "\u2029"}};
const std::pair<const char*, const char*> kLineEnds[] = {
    {"CR", "\r"}, {"CR LF", "\r\n"}, {"U+2028", "\u2028"}, {"U+2029", "\u2029"}};

bool showsBothEnds(const Box& box) {
    return box.size.width > 0 && (box.style.lineBreakMode == LineBreakMode::TruncateHead ||
                                  box.style.lineBreakMode == LineBreakMode::TruncateMiddle);
}

// The laid-out text without the ellipsis that marks where a tail-truncated text was cut.
std::string_view withoutCutMark(const TextLayout& layout, const Box& box) {
    std::string_view laid = layout.laidOutText();
    if (box.style.lineBreakMode == LineBreakMode::TruncateTail &&
        laid.ends_with(TextLayout::kEllipsis))
        laid.remove_suffix(TextLayout::kEllipsis.size());
    return laid;
}

// Text from outside (a reply, a script, a URL) may be of any length; the layout engine's cost
// grows faster than the text, so it is handed only what the box could ever show.
TEST_F(LabelTextTest, TenTimesTheBudgetIsLaidOutWithinWhatTheBoxCanShow) {
    resetTextLayoutLoad();
    for (const Shape& shape : kShapes) {
        const std::string text = repeated(shape.piece, 10 * kLaidOutChars);
        for (const Box& box : kBoxes) {
            SCOPED_TRACE(std::string(shape.name) + " in " + box.name);
            TextLayout layout(text, Font::systemFont(box.fontSize), box.size, box.style);
            const std::string_view laid = withoutCutMark(layout, box);
            EXPECT_TRUE(foundation::Strings::isValidUtf8(laid)) << "no character is split";
            const size_t ends = showsBothEnds(box) ? 2 : 1;
            EXPECT_LE(characters(laid), ends * box.mostChars);
            EXPECT_GT(characters(laid), 0u);
            // The start of the text, and its end where the head or the middle is elided.
            if (ends == 1) {
                EXPECT_TRUE(text.starts_with(laid));
            } else {
                EXPECT_TRUE(text.starts_with(laid.substr(0, laid.size() / 4)));
                EXPECT_TRUE(text.ends_with(laid.substr(laid.size() - laid.size() / 4)));
            }
            EXPECT_GT(layout.lineCount(), 0);
        }
    }
    // Every line break the layout engine honours is counted as one, "\r\n" among them: the
    // same lines are laid out as of a text broken by "\n".
    for (const Box& box : kBoxes) {
        SCOPED_TRACE(box.name);
        // Lines of four characters each, whatever ends them, so a cut by characters is the
        // same too.
        auto linesLaidOut = [&](const std::string& lineEnd) {
            const std::string line = (lineEnd == "\r\n" ? "ab" : "abc") + lineEnd;
            std::string text;
            for (size_t i = 0; i < 10 * kLaidOutChars / 4; ++i) text += line;
            TextLayout layout(text, Font::systemFont(box.fontSize), box.size, box.style);
            const std::string_view laid = layout.laidOutText();
            return std::count(laid.begin(), laid.end(), 'a');
        };
        const auto lines = linesLaidOut("\n");
        for (const auto& [name, lineEnd] : kLineEnds) {
            SCOPED_TRACE(name);
            EXPECT_EQ(linesLaidOut(lineEnd), lines);
        }
    }

    // A text up to a few times what the box shows is laid out once: where the head or the
    // middle is elided, its start and its end never overlap.
    for (const Shape& shape : kShapes) {
        for (const Box& box : kBoxes) {
            for (size_t quarters = 1; quarters <= 6; ++quarters) {
                SCOPED_TRACE(std::string(shape.name) + " in " + box.name + ", " +
                             std::to_string(quarters) + " quarters");
                const std::string text = repeated(shape.piece, quarters * box.mostChars / 4);
                TextLayout layout(text, Font::systemFont(box.fontSize), box.size, box.style);
                const std::string_view laid = withoutCutMark(layout, box);
                EXPECT_LE(laid.size(), text.size());
                if (laid.size() == text.size()) EXPECT_EQ(laid, text);
            }
        }
    }

    // Bytes that are not UTF-8 count as characters too, a character being at most four bytes.
    TextLayout broken(std::string(10 * kLaidOutChars, '\x80'), Font::systemFont(14), {0, 0});
    EXPECT_LE(broken.laidOutText().size(), 4 * (kLaidOutChars + 1));

    // An attributed text is cut the same way, its smallest font counting.
    AttributedString attributed(repeated("本次支付金额：50元", 10 * kLaidOutChars));
    attributed.addFont(Font::systemFont(15), 0, attributed.length());
    attributed.addForegroundColor(Color::red(), 21, attributed.length() - 21);
    TextLayout amount(attributed, {300, 100});
    EXPECT_LE(characters(amount.laidOutText()), kLaidOutChars);
    // A run in a smaller font than the text's widens what the box shows: as many lines as of a
    // text all in that font.
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(std::string(shape.name) + " in a small font");
        const std::string text = repeated(shape.piece, 10 * kLaidOutChars);
        AttributedString small(text);
        small.addFont(Font::systemFont(4), 0, small.length());
        const TextLayout plain(text, Font::systemFont(4), {300, 100});
        const TextLayout run(small, {300, 100});
        EXPECT_EQ(run.lineCount(), plain.lineCount());
        EXPECT_EQ(run.size(), plain.size());
    }
    // Where the head is elided the end shows, in its own colour.
    AttributedString paid(repeated("支付", 10 * kLaidOutChars) + "50元");
    paid.addForegroundColor(Color::red(), paid.length() - 5, 5);
    auto image = Image::blank({100, 21}, 2);
    cairo_t* cr = cairo_create(image->surface());
    cairo_scale(cr, 2, 2);
    TextLayout(paid, {100, 21}, {.lineBreakMode = LineBreakMode::TruncateHead, .numberOfLines = 1})
        .draw(cr, {0, 0}, Color::black());
    cairo_destroy(cr);
    EXPECT_GT(countPixels(*image, {0, 0, 200, 42}, widgettest::isReddish), 20);

    const TextLayoutLoad load = textLayoutLoad();
    EXPECT_EQ(load.layouts, std::size(kShapes) * std::size(kBoxes) * 7 + std::size(kBoxes) * 5 +
                                std::size(kShapes) * 2 + 3);
    EXPECT_LE(load.mostBytes, 2 * 4 * kLaidOutChars);
}

// A box shows the same of a huge text as of the start of it (and its end, where the head is
// elided): cutting never changes what is drawn.
TEST_F(LabelTextTest, AHugeTextDrawsAsItsShownPartDoes) {
    auto drawn = [](const std::string& text, const Box& box) {
        auto image = Image::blank(box.size.height > 0 ? box.size : Size{box.size.width, 60}, 2);
        cairo_t* cr = cairo_create(image->surface());
        cairo_scale(cr, 2, 2);
        TextLayout(text, Font::systemFont(box.fontSize), box.size, box.style)
            .draw(cr, {0, 0}, Color::black());
        cairo_destroy(cr);
        return image->pngData().value_or("");
    };
    const std::pair<size_t, const Box*> shown[] = {{600, &kBoxes[1]},
                                                   {150, &kBoxes[2]},
                                                   {150, &kBoxes[3]},
                                                   {300, &kBoxes[5]},
                                                   {300, &kBoxes[6]}};
    for (const Shape& shape : kShapes) {
        const std::string text = repeated(shape.piece, 10 * kLaidOutChars);
        for (const auto& [chars, box] : shown) {
            SCOPED_TRACE(std::string(shape.name) + " in " + box->name);
            const std::string start = repeated(shape.piece, chars);
            std::string part = start;
            if (showsBothEnds(*box)) {
                // The same number of characters from the end.
                size_t from = text.size();
                for (size_t n = 0; n < chars;) n += (text[--from] & 0xC0) != 0x80;
                part = start + text.substr(from);
            }
            const std::string whole = drawn(text, *box);
            ASSERT_FALSE(whole.empty());
            EXPECT_EQ(whole, drawn(part, *box));
        }
    }

    // A label with a line count shows every line it should, whatever breaks its paragraphs.
    for (const auto& [chars, box] : shown) {
        const std::string byLineFeeds = drawn(repeated("ab\n", 10 * kLaidOutChars), *box);
        for (const auto& [name, lineEnd] : kParagraphEnds) {
            SCOPED_TRACE(std::string(name) + " in " + box->name);
            EXPECT_EQ(drawn(repeated(std::string("ab") + lineEnd, 10 * kLaidOutChars), *box),
                      byLineFeeds);
        }
    }
}

TEST_F(LabelTextTest, DrawnInkStaysInsideTheMeasuredSize) {
    auto label = Label::create({0, 0, 300, 100});
    label->setText(kLongChinese);
    label->setFont(Font::systemFont(14));
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setTextColor(Color::red());
    Size measured = label->sizeThatFits({300, 100});
    label->setFrame({{0, 0}, measured});

    auto image = Renderer::renderToImage(*label, 2);
    ASSERT_TRUE(image);
    int inside =
        countPixels(*image, {0, 0, measured.width * 2, measured.height * 2}, widgettest::isReddish);
    EXPECT_GT(inside, 500);
    // The last line reaches the lower part of the measured box.
    int lowerQuarter =
        countPixels(*image, {0, measured.height * 1.5, measured.width * 2, measured.height * 0.5},
                    widgettest::isReddish);
    EXPECT_GT(lowerQuarter, 20);
}

TEST_F(LabelTextTest, LabelPropertiesAndDisplayText) {
    auto label = Label::create({0, 0, 100, 20});
    EXPECT_EQ(label->className(), "Label");
    EXPECT_EQ(label->numberOfLines(), 1);
    EXPECT_FALSE(label->isUserInteractionEnabled());
    label->setText("游戏支付");
    EXPECT_EQ(label->displayText(), "游戏支付");
    label->setNumberOfLines(-3);
    EXPECT_EQ(label->numberOfLines(), 0);

    // One line truncates instead of wrapping: the height stays one line.
    label->setNumberOfLines(1);
    label->setText(kLongChinese);
    Size fit = label->sizeThatFits({100, 200});
    EXPECT_LE(fit.width, 100);
    EXPECT_LT(fit.height, 30);
    label->sizeToFit();
    EXPECT_GT(label->frame().size.width, 300);
}

}  // namespace
