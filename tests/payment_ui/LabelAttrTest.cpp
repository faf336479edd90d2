/*
 * Tests LabelAttr twice: once by the per-byte styling textFromString produces for each type, and
 * once by the pixels the label draws when rendered. A styled type sets the system font over the
 * whole text and turns it red from just after a marker to the end; a plain type leaves the text
 * without attributes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "payment/widgets/LabelAttr.h"
#include "platform/ui/Image.h"
#include "platform/ui/Renderer.h"
#include "tests/payment_ui/PayUiFixture.h"

namespace {

using ui::Color;

// With fontSize set and redFrom empty, nothing may be red.
struct StyleCase {
    const char* name;
    std::string text;
    int type;
    std::optional<double> fontSize;  // none: no attributes at all
    std::optional<std::string> redFrom;  // the text from which on everything is red
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class LabelAttrStyle : public ::testing::TestWithParam<StyleCase> {};

// Indices are byte offsets into the std::string. Every byte must have the system font at the
// case's size; from redStart on, a red foreground; before it, no colour attribute.
TEST_P(LabelAttrStyle, FontOverAllAndRedAfterTheFirstMarker) {
    const StyleCase& c = GetParam();
    ui::AttributedString styled = LabelAttr::textFromString(c.text, c.type);
    EXPECT_EQ(styled.string(), c.text);
    if (!c.fontSize) {
        EXPECT_FALSE(styled.hasAttributes());
        return;
    }
    // With no redFrom, redStart stays npos, so i >= redStart never holds and every byte must be
    // without colour.
    size_t redStart = c.redFrom ? c.text.find(*c.redFrom) : std::string::npos;
    ASSERT_TRUE(!c.redFrom || redStart != std::string::npos);
    for (size_t i = 0; i < c.text.size(); ++i) {
        auto font = styled.fontAt(i);
        ASSERT_TRUE(font) << "byte " << i;
        EXPECT_EQ(font->size, *c.fontSize) << "byte " << i;
        EXPECT_EQ(font->face, ui::Font::systemFontName());
        auto colour = styled.foregroundColorAt(i);
        if (i >= redStart) {
            ASSERT_TRUE(colour) << "byte " << i;
            EXPECT_EQ(*colour, Color::red()) << "byte " << i;
        } else {
            EXPECT_FALSE(colour) << "byte " << i << " should be black";
        }
    }
}

// Type 1 uses size 15 and type 0 size 11; type 2, -1 and empty text get no attributes. The red
// part is keyed to each type's own marker: type 0 on type 1's text gets no red, and a second
// marker is only red because it follows the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelAttrStyle,
    ::testing::Values(
        StyleCase{"CardAmount", "本次支付金额：50元", 1, 15.0, std::string("50元")},
        StyleCase{"StartSummary", "商品名称：宝石\n\n应付金额：6元", 0, 11.0, std::string("6元")},
        StyleCase{"OtherStylesMarker", "本次支付金额：50元", 0, 11.0, std::nullopt},
        StyleCase{"MarkerAtTheEnd", "商品名称：宝石\n\n应付金额：", 0, 11.0, std::nullopt},
        StyleCase{"OnlyFirstMarkerCounts", "应付金额：6元 应付金额：7元", 0, 11.0,
                  std::string("6元 应付金额：7元")},
        StyleCase{"TypeTwoIsPlain", "应付金额：6元", 2, std::nullopt, std::nullopt},
        StyleCase{"NegativeTypeIsPlain", "本次支付金额：6元", -1, std::nullopt, std::nullopt},
        StyleCase{"EmptyText", "", 0, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Renders at scale 1, so one pixel is one point of the label's frame.
class LabelAttrDraw : public payuitest::PayUiFixture {
protected:
    std::shared_ptr<ui::Image> render(const LabelAttr& label) {
        return ui::Renderer::renderToImage(label, 1);
    }
    static int count(const ui::Image& image, bool (*match)(const Color&)) {
        int n = 0;
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x) n += match(image.pixelAt(x, y)) ? 1 : 0;
        return n;
    }
    // Colour classes with loose thresholds for antialiased text: clearly red, dark ink, and any
    // pixel that is not almost transparent.
    static bool red(const Color& c) { return c.a > 0.5 && c.r > 0.6 && c.g < 0.35 && c.b < 0.35; }
    static bool ink(const Color& c) { return c.a > 0.5 && c.r < 0.35 && c.g < 0.35 && c.b < 0.35; }
    static bool anything(const Color& c) { return c.a > 0.05; }
};

// Three lines in an 80-high frame: ink in the top 16 rows shows the text starts at the top, and
// none from row 50 down.
TEST_F(LabelAttrDraw, DrawsBlackMarkerAndRedAmountFromTheTopLeft) {
    auto label = std::make_shared<LabelAttr>();
    label->setFrame({0, 0, 200, 80});
    label->setText(LabelAttr::textFromString("商品名称：宝石\n\n应付金额：6元", 0));
    auto image = render(*label);
    ASSERT_TRUE(image);
    EXPECT_GT(count(*image, red), 0);
    EXPECT_GT(count(*image, ink), 0);
    // The first line sits at the top: ink in the top 16 rows, nothing below the third line.
    int top = 0, bottom = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (!ink(image->pixelAt(x, y))) continue;
            if (y < 16) ++top;
            if (y >= 50) ++bottom;
        }
    }
    EXPECT_GT(top, 0);
    EXPECT_EQ(bottom, 0);
}

// Unset text and empty text both draw no pixel at all. Type 2 draws dark text with nothing red.
TEST_F(LabelAttrDraw, PlainStyleDrawsNoRedAndEmptyOrUnsetTextDrawsNothing) {
    auto label = std::make_shared<LabelAttr>();
    label->setFrame({0, 0, 200, 40});
    EXPECT_EQ(count(*render(*label), anything), 0);

    label->setText(LabelAttr::textFromString("应付金额：6元", 2));
    auto plain = render(*label);
    EXPECT_EQ(count(*plain, red), 0);
    EXPECT_GT(count(*plain, ink), 0);

    label->setText(LabelAttr::textFromString("", 0));
    EXPECT_EQ(count(*render(*label), anything), 0);
}

// Each setText counts one display request whatever the text, and the label then holds the last
// string as given, attributes included.
TEST_F(LabelAttrDraw, NewTextReplacesTheOldOneAndAsksForOneRedraw) {
    auto label = std::make_shared<LabelAttr>();
    EXPECT_FALSE(label->text());
    label->setText(LabelAttr::textFromString("应付金额：6元", 0));
    EXPECT_EQ(label->displayRequests(), 1);
    ui::AttributedString plain("收银台");
    label->setText(plain);
    EXPECT_EQ(label->displayRequests(), 2);
    ASSERT_TRUE(label->text());
    EXPECT_EQ(*label->text(), plain);
    EXPECT_FALSE(label->text()->hasAttributes());
}

}  // namespace
