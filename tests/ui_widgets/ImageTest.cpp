/*
 * Tests images and image views: loading by name from the bundle and from bytes, nine-slice drawing
 * with cap insets, tinting, PNG round trips, the size budgets checked when reading and the content
 * modes of ImageView. The fixture writes small PNGs with known colours into the bundle folder, and
 * the tests render views and read single pixels back to check what was drawn.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/View.h"
#include "tests/ui_widgets/WidgetFixture.h"

namespace {

using namespace ui;

// Adds a known nine-slice bitmap to the widget fixture so several tests can check corners, edges
// and middle by colour.
class ImageTest : public widgettest::WidgetFixture {
protected:
    // 9 x 9 pixels: 3-pixel corners red, green, blue, yellow; edges white; middle black.
    void makeNineSlice(const std::string& name) {
        makePng(name, 9, 9, [](cairo_t* cr) {
            auto fill = [cr](double x, double y, double w, double h, double r, double g, double b) {
                cairo_set_source_rgb(cr, r, g, b);
                cairo_rectangle(cr, x, y, w, h);
                cairo_fill(cr);
            };
            // The white base is painted first and the black middle and coloured corners over it,
            // so white is left only along the edges between the corners.
            fill(0, 0, 9, 9, 1, 1, 1);
            fill(3, 3, 3, 3, 0, 0, 0);
            fill(0, 0, 3, 3, 1, 0, 0);
            fill(6, 0, 3, 3, 0, 1, 0);
            fill(0, 6, 3, 3, 0, 0, 1);
            fill(6, 6, 3, 3, 1, 1, 0);
        });
    }
};

// Compares all four channels with a 0.02 tolerance, which absorbs rounding when colours go through
// a PNG and back.
bool near(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02 &&
           std::abs(a.a - b.a) < 0.02;
}

// An image loads by bare name or with .png and keeps the bare name; anything that is missing,
// empty, outside the bundle or not a valid PNG gives null.
TEST_F(ImageTest, NamedLoadsWithOrWithoutExtensionAndRejectsBadFiles) {
    makePng("btn_amount", 12, 8, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_paint(cr);
    });
    auto plain = Image::named("btn_amount");
    auto withExtension = Image::named("btn_amount.png");
    ASSERT_TRUE(plain);
    ASSERT_TRUE(withExtension);
    EXPECT_EQ(plain->size(), (Size{12, 8}));
    EXPECT_EQ(plain->name(), "btn_amount");
    EXPECT_TRUE(near(plain->pixelAt(5, 5), Color::blue()));

    EXPECT_FALSE(Image::named("missing"));
    EXPECT_FALSE(Image::named(""));
    // A name that climbs out of the bundle folder must not load.
    EXPECT_FALSE(Image::named("../etc/passwd"));
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(bundleDir.file("broken.png"),
                                                         "not a png at all", 0644));
    EXPECT_FALSE(Image::named("broken"));
    EXPECT_FALSE(Image::fromPngData(""));
    // Only the eight-byte PNG signature with nothing after it must be rejected as well.
    EXPECT_FALSE(Image::fromPngData(std::string("\x89PNG\r\n\x1a\n", 8)));
}

TEST_F(ImageTest, NineSlicesKeepCornersAndStretchTheMiddle) {
    makeNineSlice("frame");
    // 3-pixel insets on every side match the 3-pixel corners of the nine-slice bitmap.
    auto image = Image::named("frame")->resizableImage({3, 3, 3, 3});
    EXPECT_TRUE(image->isResizable());
    EXPECT_EQ(image->capInsets(), (EdgeInsets{3, 3, 3, 3}));

    auto view = ImageView::create({0, 0, 30, 20}, image);
    // Drawn into 30 x 20, the corners stay 3 x 3 in the four corners, the edges stretch along one
    // axis and the black middle fills everything inside.
    auto out = Renderer::renderToImage(*view, 1);
    ASSERT_TRUE(out);
    struct Probe {
        int x, y;
        Color expected;
    } probes[] = {
        {1, 1, Color::red()},      {28, 1, Color::green()},  {1, 18, Color::blue()},
        {28, 18, Color::yellow()}, {15, 10, Color::black()}, {5, 10, Color::black()},
        {15, 1, Color::white()},   {1, 10, Color::white()},  {28, 10, Color::white()},
        {15, 18, Color::white()},
    };
    for (const auto& p : probes)
        EXPECT_TRUE(near(out->pixelAt(p.x, p.y), p.expected)) << p.x << "," << p.y;
    // Corners keep their 3-pixel size: pixel 3 along the top edge is edge white already.
    EXPECT_TRUE(near(out->pixelAt(3, 1), Color::white()));
    // Pixels 0 to 2 and 27 to 29 hold the corners, so 3 and 26 are already edge.
    EXPECT_TRUE(near(out->pixelAt(26, 1), Color::white()));

    // Not resizable: the whole bitmap scales, so the red corner grows.
    auto scaled =
        Renderer::renderToImage(*ImageView::create({0, 0, 27, 27}, Image::named("frame")), 1);
    // 9 x 9 scaled to 27 x 27 is a factor of 3, so the red corner covers pixels 0 to 8 and (7, 7)
    // is still red.
    EXPECT_TRUE(near(scaled->pixelAt(7, 7), Color::red()));

    // A rectangle smaller than the caps shrinks the caps instead of overlapping them.
    auto small = Renderer::renderToImage(*ImageView::create({0, 0, 4, 4}, image), 1);
    // Caps that add up to 6 cannot fit in 4 pixels, so they shrink to share the space and each
    // corner colour still reaches its own corner.
    EXPECT_TRUE(near(small->pixelAt(0, 0), Color::red()));
    EXPECT_TRUE(near(small->pixelAt(3, 3), Color::yellow()));
}

// Tinting keeps each pixel's alpha and takes the tint colour where the shape is clearly opaque;
// tinting again with the same colour changes nothing.
TEST_F(ImageTest, TintKeepsTheShapesAlphaAndTakesTheColour) {
    // A 10 x 10 bitmap: opaque blue left half, half-transparent green right top, clear rest.
    makePng("shape", 10, 10, [](cairo_t* cr) {
        cairo_set_source_rgba(cr, 0, 0, 1, 1);
        cairo_rectangle(cr, 0, 0, 5, 10);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 0, 1, 0, 0.5);
        cairo_rectangle(cr, 5, 0, 5, 5);
        cairo_fill(cr);
    });
    auto shape = Image::named("shape");
    Color tint = Color::rgb(0xEAB565);
    auto tinted = shape->tintedImage(tint);
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->size(), shape->size());
    EXPECT_FALSE(tinted->isResizable());
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            Color source = shape->pixelAt(x, y);
            Color out = tinted->pixelAt(x, y);
            ASSERT_NEAR(out.a, source.a, 0.01) << x << "," << y;
            // Only pixels above 0.4 alpha are colour-checked: the opaque blue half and the
            // half-transparent green, not the clear pixels.
            if (source.a > 0.4) {
                EXPECT_NEAR(out.r, tint.r, 0.02);
                EXPECT_NEAR(out.g, tint.g, 0.02);
                EXPECT_NEAR(out.b, tint.b, 0.02);
            }
        }
    }
    // Tinting twice with the same colour looks the same as once.
    auto twice = tinted->tintedImage(tint);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_TRUE(near(twice->pixelAt(x, y), tinted->pixelAt(x, y)));
}

// Encoding to PNG and decoding again must give back the same pixels; writing into a folder that
// does not exist must fail; pixelAt outside the image must give clear.
TEST_F(ImageTest, PngRoundTripAndFailedWrite) {
    makeNineSlice("frame");
    auto image = Image::named("frame");
    auto data = image->pngData();
    ASSERT_TRUE(data);
    auto back = Image::fromPngData(*data);
    ASSERT_TRUE(back);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_TRUE(near(back->pixelAt(x, y), image->pixelAt(x, y)));

    testsupport::TempDir out;
    EXPECT_TRUE(image->writePng(out.file("copy.png")));
    EXPECT_TRUE(Image::fromFile(out.file("copy.png")));
    EXPECT_FALSE(image->writePng(out.file("no/such/folder/copy.png")));
    // A 9-pixel-wide image has columns 0 to 8, so both -1 and 9 lie outside.
    EXPECT_EQ(image->pixelAt(-1, 0), Color::clear());
    EXPECT_EQ(image->pixelAt(9, 0), Color::clear());
}

// A bundle image costs what its budget allows: a file over its bytes is not read, and a side
// over the budget is refused from the header, before the pixels are decoded.
TEST_F(ImageTest, ImagesOverTheirBudgetAreRefusedBeforeTheirPixels) {
    const size_t side = foundation::budget::kImageSide;
    const auto blank = [](cairo_t*) {};
    // Writes a PNG of the given size into the bundle and returns its bytes for the cases below.
    const auto png = [&](const char* name, size_t w, size_t h) {
        std::string bytes;
        EXPECT_TRUE(foundation::Sandbox::readFile(
            makePng(name, static_cast<int>(w), static_cast<int>(h), blank), bytes));
        return bytes;
    };
    const std::string small = png("small", 2, 2);
    // A header that declares ten times the side, and nothing after it.
    std::string huge = small.substr(0, 24);
    // Keeps the first 24 bytes of a small PNG and overwrites the IHDR width and height fields, at
    // offsets 16 and 20, with ten times the side as big-endian 32-bit values.
    for (int at : {16, 20})
        for (int i = 0; i < 4; ++i)
            huge[at + i] = static_cast<char>(((10 * side) >> (8 * (3 - i))) & 0xFF);
    const std::string tooWide = "larger than " + std::to_string(side) + " a side";
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        std::string line;  // the log line that says why not
    } cases[] = {
        {"a side at the budget", png("wide", side, 1), true, ""},
        {"one pixel wider", png("wider", side + 1, 1), false, tooWide},
        {"one pixel higher", png("higher", 1, side + 1), false, tooWide},
        {"ten times the side", huge, false, tooWide},
        {"ten times the bytes", small + std::string(10 * foundation::budget::kImageFileBytes, '\0'),
         false, "too large"},
    };
    // Each case writes its bytes to a fresh folder and loads them with fromFile, so the load sees
    // only that file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(dir.file("image.png"), c.bytes));
        foundation::Log::clearCapture();
        // The header-only case can only fail with the side message if the side is checked before
        // any pixels are decoded.
        EXPECT_EQ(Image::fromFile(dir.file("image.png")) != nullptr, c.loads);
        if (!c.loads) {
            EXPECT_TRUE(foundation::Log::contains(c.line));
        }
    }
}

// A new ImageView ignores touches and scales to fill by default.
TEST_F(ImageTest, ImageViewDefaultsAndAspectModes) {
    auto view = ImageView::create(nullptr);
    EXPECT_FALSE(view->isUserInteractionEnabled());
    EXPECT_EQ(view->contentMode(), ContentMode::ScaleToFill);
    EXPECT_EQ(view->className(), "ImageView");

    makeNineSlice("frame");
    auto fitted = ImageView::create({0, 0, 30, 9}, Image::named("frame"));
    fitted->setContentMode(ContentMode::ScaleAspectFit);
    // 9 x 9 fitted into 30 x 9 keeps a scale of 1 and is centred, spanning x 10.5 to 19.5, so (11,
    // 1) falls in the red corner and both sides stay clear.
    auto out = Renderer::renderToImage(*fitted, 1);
    // 9 x 9 fitted into 30 x 9 stays 9 wide in the middle; the sides stay clear.
    EXPECT_EQ(out->pixelAt(2, 4), Color::clear());
    EXPECT_TRUE(near(out->pixelAt(11, 1), Color::red()));
    EXPECT_EQ(out->pixelAt(27, 4), Color::clear());
}

}  // namespace
