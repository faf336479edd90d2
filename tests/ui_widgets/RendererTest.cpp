/*
 * Checks what Renderer::renderToImage draws for views and widgets. It covers coloured ranges and
 * line clipping of an AttributedString, sibling order, zPosition, hidden, alpha and clipping, and
 * background pattern tiling. It also covers a composed screen of label, text field and hidden
 * button, and writing it to PNG. Assertions count pixels in regions at pixel coordinates, so every
 * point rectangle is doubled when the scale is 2.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "tests/ui_widgets/WidgetFixture.h"

namespace {

using namespace ui;
using widgettest::countPixels;
using widgettest::isDarkInk;
using widgettest::isReddish;

class RenderTest : public widgettest::WidgetFixture {};

// Returns a plain view with the given frame and background colour, used as a coloured rectangle in
// the order and clipping checks.
std::shared_ptr<View> box(Rect frame, Color color) {
    auto v = View::create(frame);
    v->setBackgroundColor(color);
    return v;
}

// A view that draws one attributed string in its bounds.
struct AttributedView : View {
    // The string drawn in the view's bounds on each render; tests replace it between renders to
    // redraw the same view.
    AttributedString text;
    void drawContent(cairo_t* cr, const Rect& bounds) const override { text.draw(cr, bounds); }
};

TEST_F(RenderTest, RedRangeOfAnAttributedTextIsDrawnRed) {
    const std::string marker = "本次支付金额：";
    AttributedString text(marker + "50元");
    text.addFont(Font::systemFont(15), 0, text.length());
    // Offsets and lengths are in bytes. The marker is seven three-byte characters, 21 bytes, so
    // the red run covers exactly "50元".
    text.addForegroundColor(Color::red(), marker.size(), text.length() - marker.size());
    auto view = std::make_shared<AttributedView>();
    view->text = text;
    view->setFrame({0, 0, 300, 40});
    view->setBackgroundColor(Color::white());

    auto image = Renderer::renderToImage(*view, 2);
    ASSERT_TRUE(image);
    // Seven full-width glyphs at 15 points are taken as 105 points, 210 pixels at scale 2. The
    // marker region stops 4 pixels short of that so antialiased edges of the first red glyph are
    // not counted.
    double markerWidth = Font::systemFont(15).size * 7;  // seven full-width characters
    int redInMarker = countPixels(*image, {0, 0, markerWidth * 2 - 4, 80}, isReddish);
    int blackInMarker = countPixels(*image, {0, 0, markerWidth * 2 - 4, 80}, isDarkInk);
    int redAfter = countPixels(*image, {markerWidth * 2, 0, 200, 80}, isReddish);
    int blackAfter = countPixels(*image, {markerWidth * 2, 0, 200, 80}, isDarkInk);
    EXPECT_EQ(redInMarker, 0);
    EXPECT_GT(blackInMarker, 100);
    EXPECT_GT(redAfter, 50);
    EXPECT_EQ(blackAfter, 0);
    // Drawn from the top: nothing below the first line.
    EXPECT_EQ(countPixels(*image, {0, 50, 600, 30}, [](const Color& c) { return c.r < 0.9; }), 0);
}

TEST_F(RenderTest, AttributedTextRangesAndClipping) {
    AttributedString text("abc");
    // The range from 1 of length 100 on the three-character "abc" is clipped to the string end,
    // leaving a run of length 2.
    text.addForegroundColor(Color::red(), 1, 100);  // cut at the end
    ASSERT_EQ(text.runs().size(), 1u);
    EXPECT_EQ(text.runs()[0].length, 2u);
    text.addForegroundColor(Color::blue(), 3, 1);  // empty: adds nothing
    EXPECT_EQ(text.runs().size(), 1u);
    EXPECT_FALSE(text.foregroundColorAt(0));
    EXPECT_EQ(text.foregroundColorAt(2), Color::red());
    // A later colour over part of an earlier run wins at that position: index 2 turns from red to
    // green.
    text.addForegroundColor(Color::green(), 2, 1);
    EXPECT_EQ(text.foregroundColorAt(2), Color::green());

    // Lines that do not fit in the height are not drawn at all.
    auto view = std::make_shared<AttributedView>();
    // Two lines at 20 points need more than 35 points, so the 60-point frame shows both and the
    // 35-point frame only the first.
    view->text = AttributedString("第一行\n第二行");
    view->text.addFont(Font::systemFont(20), 0, view->text.length());
    view->setFrame({0, 0, 200, 60});
    auto both = Renderer::renderToImage(*view, 1);
    EXPECT_GT(countPixels(*both, {0, 30, 200, 30}, isDarkInk), 10);
    view->setFrame({0, 0, 200, 35});
    auto one = Renderer::renderToImage(*view, 1);
    EXPECT_GT(countPixels(*one, {0, 0, 200, 25}, isDarkInk), 10);
    // The strip from 27 to 35 would hold the top of a partly fitting second line; it must stay
    // empty.
    EXPECT_EQ(countPixels(*one, {0, 27, 200, 8}, isDarkInk), 0);

    // Empty text draws nothing.
    view->text = AttributedString();
    auto none = Renderer::renderToImage(*view, 1);
    EXPECT_EQ(countPixels(*none, {0, 0, 200, 35}, [](const Color& c) { return c.a > 0; }), 0);
}

TEST_F(RenderTest, OrderZPositionHiddenAlphaAndClipping) {
    auto root = box({0, 0, 40, 40}, Color::white());
    auto red = box({0, 0, 20, 20}, Color::red());
    auto blue = box({10, 10, 20, 20}, Color::blue());
    root->addSubview(red);
    root->addSubview(blue);
    auto image = Renderer::renderToImage(*root, 1);
    EXPECT_EQ(image->pixelAt(15, 15), Color::blue());  // later sibling on top

    // A higher zPosition lifts red above blue even though blue was added later.
    red->setZPosition(1);
    EXPECT_EQ(Renderer::renderToImage(*root, 1)->pixelAt(15, 15), Color::red());

    red->setHidden(true);
    EXPECT_EQ(Renderer::renderToImage(*root, 1)->pixelAt(5, 5), Color::white());
    red->setHidden(false);

    // Half-alpha red over white keeps red at 1 and mixes green to about 0.5.
    red->setAlpha(0.5);
    Color half = Renderer::renderToImage(*root, 1)->pixelAt(5, 5);
    EXPECT_NEAR(half.r, 1, 0.01);
    EXPECT_NEAR(half.g, 0.5, 0.02);

    // A child sticking out of a clipping parent is cut at the parent's bounds.
    auto parent = box({0, 20, 10, 10}, Color::clear());
    auto child = box({0, 0, 40, 10}, Color::green());
    parent->addSubview(child);
    root->addSubview(parent);
    EXPECT_EQ(Renderer::renderToImage(*root, 1)->pixelAt(35, 25), Color::green());
    // Pixel (35,25) lies in the green child but outside its 10-point-wide parent, so clipping
    // shows the white root there.
    parent->setClipsToBounds(true);
    EXPECT_EQ(Renderer::renderToImage(*root, 1)->pixelAt(35, 25), Color::white());

    // Scale 2 doubles the pixels.
    auto big = Renderer::renderToImage(*root, 2);
    EXPECT_EQ(big->pixelWidth(), 80);
    EXPECT_EQ(big->pixelAt(75, 5), Color::white());
}

TEST_F(RenderTest, BackgroundPatternTilesFromTheViewOrigin) {
    // A 2 x 1 tile whose left pixel is filled red and whose right pixel is left unfilled.
    auto tile = Image::blank({2, 1});
    cairo_t* cr = cairo_create(tile->surface());
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    auto view = View::create({0, 0, 6, 2});
    view->setBackgroundColor(Color::blue());
    view->setBackgroundPatternImage(tile);
    auto image = Renderer::renderToImage(*view, 1);
    EXPECT_EQ(image->pixelAt(0, 0), Color::red());
    EXPECT_EQ(image->pixelAt(1, 0), Color::clear());  // the pattern replaces the colour
    // The tile repeats every 2 pixels from the view's origin and every pixel vertically, so x = 4
    // at y = 1 lands on a red left pixel again.
    EXPECT_EQ(image->pixelAt(4, 1), Color::red());
}

TEST_F(RenderTest, ScreenWithLabelButtonAndFieldWritesAPng) {
    auto root = box({0, 0, 200, 120}, Color::white());
    auto label = Label::create({10, 10, 180, 30});
    label->setText("游戏支付");
    label->setTextColor(Color::red());
    auto field = TextField::create({10, 50, 180, 30});
    field->setPlaceholder("卡号为16位");
    auto button = Button::create({10, 85, 180, 30});
    button->setTitle("确认支付");
    button->setTitleColor(Color::red());
    button->setHidden(true);
    root->addSubview(label);
    root->addSubview(field);
    root->addSubview(button);

    // At scale 2 the label at (10,10,180,30) covers pixels (20,20,360,60), the field starts at
    // pixel row 100 and the button at pixel row 170.
    auto image = Renderer::renderToImage(*root, 2);
    EXPECT_GT(countPixels(*image, {20, 20, 360, 60}, isReddish), 100);
    // The placeholder is drawn in grey, the hidden button not at all.
    EXPECT_GT(countPixels(*image, {20, 100, 360, 60},
                          [](const Color& c) { return c.r < 0.9 && std::abs(c.r - c.b) < 0.05; }),
              50);
    EXPECT_EQ(countPixels(*image, {20, 170, 360, 60}, isReddish), 0);

    testsupport::TempDir out;
    ASSERT_TRUE(Renderer::writePng(*root, 2, out.file("screen.png")));
    auto back = Image::fromFile(out.file("screen.png"));
    ASSERT_TRUE(back);
    // A 200 x 120 root at scale 2 writes a 400 x 240 PNG.
    EXPECT_EQ(back->pixelWidth(), 400);
    EXPECT_EQ(back->pixelHeight(), 240);
    // Writing into a directory that does not exist inside the temporary directory makes writePng
    // report failure.
    EXPECT_FALSE(Renderer::writePng(*root, 2, out.file("missing/screen.png")));
}

}  // namespace
