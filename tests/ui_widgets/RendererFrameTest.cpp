/*
 * Checks that Renderer::renderToImage gives every image a fresh surface of the view's size times
 * the scale. Each image must keep its own pixels, whatever was rendered and dropped before or
 * after it. Sizes cairo cannot allocate must yield no image, while a zero-size view yields an
 * empty one. The screen helper builds each frame with a fixed blue corner, so every image has a
 * pixel whose colour is known regardless of the background.
 */
#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/Renderer.h"
#include "tests/ui_widgets/WidgetFixture.h"

namespace {

using namespace ui;

class RendererFrameTest : public widgettest::WidgetFixture {};

// The root fills the whole screen size in the given colour and holds a 10-point opaque blue square
// at its top-left corner.
std::shared_ptr<View> screen(Size size, Color background) {
    auto root = View::create({0, 0, size.width, size.height});
    root->setBackgroundColor(background);
    auto corner = View::create({0, 0, 10, 10});
    corner->setBackgroundColor({0, 0, 1, 1});
    root->addSubview(corner);
    return root;
}

// Compares each channel within 0.01, so colours read back from pixels need not equal the doubles
// they were drawn with exactly.
bool same(const Color& a, const Color& b) {
    auto near = [](double x, double y) { return std::abs(x - y) < 0.01; };
    return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b) && near(a.a, b.a);
}

// Frames of screen size: each render starts from clear pixels and keeps its own pixels for as
// long as it lives, however frames before and after it were drawn and dropped.
TEST_F(RendererFrameTest, EachFrameStartsClearAndKeepsItsOwnPixels) {
    const Color red{1, 0, 0, 1};
    const Color green{0, 1, 0, 1};
    const Color clear{0, 0, 0, 0};
    const Color blue{0, 0, 1, 1};
    struct Case {
        Size size;
        double scale;
    };
    // Portrait, landscape, scale 3 and a small non-screen size; for example, 320 x 568 at scale 2
    // gives a 640 x 1136 pixel image.
    const Case cases[] = {{{320, 568}, 2}, {{568, 320}, 2}, {{320, 568}, 3}, {{100, 80}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height) + " @" +
                     std::to_string(c.scale));
        const int w = static_cast<int>(c.size.width * c.scale);
        const int h = static_cast<int>(c.size.height * c.scale);
        // A red frame drawn and dropped, then a frame with a clear background.
        Renderer::renderToImage(*screen(c.size, red), c.scale);
        auto kept = Renderer::renderToImage(*screen(c.size, green), c.scale);
        Renderer::renderToImage(*screen(c.size, red), c.scale);
        auto cleared = Renderer::renderToImage(*screen(c.size, clear), c.scale);
        auto again = Renderer::renderToImage(*screen(c.size, red), c.scale);
        ASSERT_TRUE(kept && cleared && again);
        EXPECT_EQ(cleared->pixelWidth(), w);
        EXPECT_EQ(cleared->pixelHeight(), h);
        // Samples the centre and three corners; corner (0,0) lies under the blue square and is
        // checked at (1,1) instead.
        for (auto [x, y] : {std::pair{w / 2, h / 2}, {w - 1, h - 1}, {w - 1, 0}, {0, h - 1}}) {
            EXPECT_TRUE(same(cleared->pixelAt(x, y), clear)) << x << "," << y;
            EXPECT_TRUE(same(kept->pixelAt(x, y), green)) << x << "," << y;
            EXPECT_TRUE(same(again->pixelAt(x, y), red)) << x << "," << y;
        }
        EXPECT_TRUE(same(cleared->pixelAt(1, 1), blue));
        EXPECT_TRUE(same(kept->pixelAt(1, 1), blue));
    }
}

// Both large views are 40000 pixels long on one side: 40000 x 1 and 20000 x 2. That exceeds
// cairo's image surface limit of 32767, so no image is returned rather than a failed one.
TEST_F(RendererFrameTest, SizesCairoRefusesGiveNoImageAndAnEmptyViewAnEmptyOne) {
    auto empty = Renderer::renderToImage(*View::create({0, 0, 0, 0}), 2);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->pixelWidth(), 0);
    EXPECT_FALSE(Renderer::renderToImage(*View::create({0, 0, 40000, 10}), 1));
    EXPECT_FALSE(Renderer::renderToImage(*View::create({0, 0, 10, 20000}), 2));
}

}  // namespace
