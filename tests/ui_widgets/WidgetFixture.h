#pragma once
// Shared set-up for the widget suites: a manual-clock main run loop, a fresh application and
// screen, a bundle folder of its own, and small pixel helpers.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/UiAppTest.h"

typedef struct _cairo cairo_t;

namespace ui {
class Image;
}

namespace widgettest {

class WidgetFixture : public testsupport::UiAppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws a PNG of w x h pixels into the bundle folder under `name` (with ".png").
    std::string makePng(const std::string& name, int w, int h,
                        const std::function<void(cairo_t*)>& draw);

    testsupport::TempDir bundleDir;
};

// Pixels whose colour satisfies `match`, counted in a pixel rectangle of the image.
int countPixels(const ui::Image& image, const ui::Rect& pixels,
                const std::function<bool(const ui::Color&)>& match);
bool isReddish(const ui::Color& c);
bool isDarkInk(const ui::Color& c);

// `piece` repeated to `chars` characters of UTF-8, the last piece cut at a character.
std::string repeated(const std::string& piece, size_t chars);
// The characters of a UTF-8 text.
size_t characters(std::string_view text);

}  // namespace widgettest
