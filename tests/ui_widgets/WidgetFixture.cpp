/*
 * Implements the widget fixture's set-up and tear-down around UiAppTest, and the free helpers the
 * widget suites share. SetUp resets the main screen and loads the fixture's own temporary folder
 * as the main bundle, so the PNGs that makePng writes land in that bundle's folder. TearDown
 * dismisses any current toast before the base class tears down. The pixel helper scans an image
 * rectangle with a colour predicate, and the two UTF-8 helpers count a character at each byte that
 * is not of the form 10xxxxxx.
 */
#include "tests/ui_widgets/WidgetFixture.h"

#include <cairo.h>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"

namespace widgettest {

void WidgetFixture::SetUp() {
    UiAppTest::SetUp();
    ui::Screen::main().reset();
    // A fatal assertion here ends SetUp, so gtest skips the test body rather than running it
    // against some other bundle.
    ASSERT_TRUE(foundation::Bundle::main().load(bundleDir.path()));
}

void WidgetFixture::TearDown() {
    // A toast a test leaves showing is dismissed while the base fixture is still set up.
    ui::Toast::dismissCurrent();
    UiAppTest::TearDown();
}

std::string WidgetFixture::makePng(const std::string& name, int w, int h,
                                   const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    std::string path = bundleDir.file(name + ".png");
    // A failed write is recorded as a non-fatal failure, and the path is still returned.
    EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    return path;
}

int countPixels(const ui::Image& image, const ui::Rect& pixels,
                const std::function<bool(const ui::Color&)>& match) {
    int count = 0;
    // The rectangle is half-open: minX and minY are scanned, maxX and maxY are not, and fractional
    // edges are truncated by the casts.
    for (int y = static_cast<int>(pixels.minY()); y < static_cast<int>(pixels.maxY()); ++y)
        for (int x = static_cast<int>(pixels.minX()); x < static_cast<int>(pixels.maxX()); ++x)
            if (match(image.pixelAt(x, y))) ++count;
    return count;
}

bool isReddish(const ui::Color& c) { return c.a > 0.5 && c.r > 0.6 && c.g < 0.35 && c.b < 0.35; }

bool isDarkInk(const ui::Color& c) { return c.a > 0.5 && c.r < 0.35 && c.g < 0.35 && c.b < 0.35; }

// Appends whole pieces until `chars` start bytes are in, and stops only at a start byte, so the
// last character keeps its continuation bytes. Example: piece "ab" with chars 3 gives "a", "b",
// then "a", and breaks at the second "b", giving "aba". A chars of 0 gives "".
std::string repeated(const std::string& piece, size_t chars) {
    std::string text;
    size_t count = 0;
    while (count < chars) {
        for (unsigned char c : piece) {
            const bool starts = (c & 0xC0) != 0x80;
            if (starts && count == chars) break;
            count += starts;
            text += static_cast<char>(c);
        }
    }
    return text;
}

size_t characters(std::string_view text) {
    size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

}  // namespace widgettest
