#include "platform/ui/FontMap.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/ui/Font.h"
#include "tests/support/TempDir.h"

namespace {

using namespace ui;

const char* const kFallbackLog = "text uses the system font configuration";

struct Rendered {
    int width = 0;   // logical size in pango units
    int height = 0;
    std::vector<unsigned char> pixels;  // ARGB32 at scale 2
    int ink = 0;                        // pixels with any coverage
};

// Lays `text` out over `map` as the app does (its context, its font description) and draws it.
Rendered render(PangoFontMap* map, const std::string& text, double size, bool bold) {
    PangoContext* context = newTextContext(map);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, Font::systemFontName().c_str());
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_font_description_set_weight(desc, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));

    Rendered out;
    pango_layout_get_size(layout, &out.width, &out.height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 96);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    cairo_move_to(cr, 3.25, 2.5);  // off the pixel grid, as labels often are
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int bytes = cairo_image_surface_get_stride(surface) * 96;
    out.pixels.assign(data, data + bytes);
    for (int i = 3; i < bytes; i += 4) out.ink += data[i] != 0;
    cairo_surface_destroy(surface);
    g_object_unref(layout);
    g_object_unref(context);
    return out;
}

std::vector<std::string> familyNames(PangoFontMap* map) {
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(pango_font_family_get_name(families[i]));
    g_free(families);
    return names;
}

class FontMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::Log::setEcho(false);
        foundation::Log::clearCapture();
    }
};

// Text over the process's own font set-up looks exactly as over the system configuration: same
// face, same emboldening of bold, same rendering options.
TEST_F(FontMapTest, OwnConfigurationDrawsTextExactlyAsTheSystemConfiguration) {
    PangoFontMap* own = newFontMap(systemFontFile());
    ASSERT_FALSE(foundation::Log::contains(kFallbackLog)) << "the system font is not installed";
    PangoFontMap* system = newFontMap("/nonexistent/fonts/none.ttc");
    ASSERT_TRUE(foundation::Log::contains(kFallbackLog));

    struct Case {
        std::string text;
        double size;
        bool bold;
    };
    const Case cases[] = {
        {"60元宝 支付金额", 12, false},
        {"60元宝 支付金额", 12, true},
        {"Pay ¥6.00 – ok…", 17, false},
        {"Pay ¥6.00 – ok…", 17, true},
        {"由于资费调整，当前支付方式比例为一比一！", 9.5, false},
        {"WgjQ 0123456789", 28, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + (c.bold ? " bold " : " ") + std::to_string(c.size));
        Rendered a = render(own, c.text, c.size, c.bold);
        Rendered b = render(system, c.text, c.size, c.bold);
        EXPECT_GT(a.ink, 100);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.ink, b.ink);
        EXPECT_TRUE(a.pixels == b.pixels);
    }
    // Bold is drawn heavier than regular (the face has no bold of its own).
    EXPECT_GT(render(own, "支付金额 Pay", 17, true).ink,
              render(own, "支付金额 Pay", 17, false).ink * 11 / 10);
    g_object_unref(own);
    g_object_unref(system);
}

TEST_F(FontMapTest, OwnConfigurationHoldsOnlyTheSystemFontsFile) {
    PangoFontMap* own = newFontMap(systemFontFile());
    const auto names = familyNames(own);
    ASSERT_FALSE(names.empty());
    bool hasSystemFont = false;
    for (const auto& name : names) {
        if (name == "Sans" || name == "Serif" || name == "Monospace" || name == "System-ui")
            continue;  // pango's generic names, always listed
        EXPECT_EQ(name.rfind(Font::systemFontName(), 0), 0u) << name;
        hasSystemFont = hasSystemFont || name == Font::systemFontName();
    }
    EXPECT_TRUE(hasSystemFont);
    g_object_unref(own);
}

// Without the font file, text still lays out and draws (over the system configuration), and the
// log says why.
TEST_F(FontMapTest, WithoutTheFontFileTextFallsBackToTheSystemConfiguration) {
    testsupport::TempDir dir;
    const std::string notAFont = dir.file("wqy-microhei.ttc");
    std::ofstream(notAFont) << "not a font";
    const std::string cases[] = {
        "/nonexistent/fonts/wqy-microhei.ttc",
        notAFont,
        dir.path() + "/",
        "wqy-microhei.ttc",  // relative: not looked up anywhere
        "",
    };
    for (const auto& file : cases) {
        SCOPED_TRACE(file);
        foundation::Log::clearCapture();
        PangoFontMap* map = newFontMap(file);
        ASSERT_NE(map, nullptr);
        EXPECT_TRUE(foundation::Log::contains("Font: no " + Font::systemFontName() + " in " + file +
                                              ", " + kFallbackLog));
        EXPECT_GT(familyNames(map).size(), 1u);  // the system's fonts
        Rendered text = render(map, "60元宝 Pay", 14, false);
        EXPECT_GT(text.width, 0);
        EXPECT_GT(text.ink, 100);
        g_object_unref(map);
    }
}

}  // namespace
