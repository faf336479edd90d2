// Draws the plain PNG images of the payment screens: the banner tile, the left column panel,
// the channel buttons (normal, "_sel", "_pad", "_pad_sel"), the alert icons, the list icon and
// the card form's amount buttons, field rows and pay button.
// Usage: make_payment_images <output folder>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "../image-drawing/ImageDrawing.h"

namespace {

// A colour as three channels from 0 to 1, the range cairo's rgb calls take.
struct Rgb {
    double r, g, b;
};

// Splits 0xRRGGBB into channels and ignores bits above the low 24. Example: 0xD9822B gives 217/255
// ≈ 0.851, 130/255 ≈ 0.510 and 43/255 ≈ 0.169.
Rgb hex(unsigned v) { return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0}; }

using imagedrawing::roundedRectPath;
using imagedrawing::writePng;

// Sets the ink, then draws bold text. size is truncated to whole points, so a 37-high button's 37
// × 0.36 = 13.32 becomes 13, and a 44-high one's 15.84 becomes 15.
void centredText(cairo_t* cr, const std::string& text, double size, double w, double h, Rgb ink) {
    cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
    imagedrawing::centredText(cr, text, static_cast<int>(size), w, h, true);
}


// A channel button: a rounded face in the channel's colour with its name; the "_sel" form is
// darker and pressed in by one point.
bool channelButton(const std::string& dir, const std::string& name, const std::string& caption,
                   Rgb colour, int w, int h, bool selected) {
    return writePng(dir + "/" + name + ".png", w, h, [&](cairo_t* cr) {
        // A selected face is shaded to 78% and inset by 1.5 instead of 0.5, which makes it darker
        // and smaller. The 0.5 inset centres the unselected face's 1-wide stroke on a pixel row.
        double shade = selected ? 0.78 : 1.0;
        double inset = selected ? 1.5 : 0.5;
        // The corner radius is a fifth of the height: 7.4 for the 37-high buttons and 8.8 for the
        // 44-high ones.
        roundedRectPath(cr, inset, inset, w - 2 * inset, h - 2 * inset, h / 5.0);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, h);
        // The top stop is 0.12 lighter, clamped to 1 so a bright channel stays in range. The
        // bottom stop is the shaded colour itself.
        cairo_pattern_add_color_stop_rgb(fill, 0, std::min(1.0, colour.r * shade + 0.12),
                                         std::min(1.0, colour.g * shade + 0.12),
                                         std::min(1.0, colour.b * shade + 0.12));
        cairo_pattern_add_color_stop_rgb(fill, 1, colour.r * shade, colour.g * shade, colour.b * shade);
        cairo_set_source(cr, fill);
        // fill_preserve keeps the rounded path, so the same outline is then stroked in 25% black.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(fill);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        centredText(cr, caption, h * 0.36, w, h, {1, 1, 1});
    });
}

bool icon(const std::string& dir, const std::string& name, Rgb colour, const std::string& mark) {
    // A 32-pixel icon: a circle of radius 15, one pixel inside the edge, filled with the colour,
    // with the mark in white 16-point text.
    const int s = 32;
    return writePng(dir + "/" + name + ".png", s, s, [&](cairo_t* cr) {
        cairo_arc(cr, s / 2.0, s / 2.0, s / 2.0 - 1, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
        cairo_fill(cr);
        centredText(cr, mark, 16, s, s, {1, 1, 1});
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // Results are combined with &=, so every image is still attempted after a failure, and the
    // exit code is 1 if any failed.
    bool ok = true;

    // Banner tile: a vertical gradient, tiled across the banner.
    ok &= writePng(dir + "/nav_bar.png", 8, 44, [](cairo_t* cr) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 44);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.85, 0.33, 0.16);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.62, 0.18, 0.08);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        // Darkens the bottom pixel row of the 44-high tile with 30% black.
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_rectangle(cr, 0, 43, 8, 1);
        cairo_fill(cr);
    });
    // Left column panel, stretched with 20-point caps.
    ok &= writePng(dir + "/list_bg.png", 60, 60, [](cairo_t* cr) {
        // Inset by 1 so the 2-wide stroke stays inside the 60x60 image.
        roundedRectPath(cr, 1, 1, 58, 58, 10);
        cairo_set_source_rgb(cr, 1.0, 0.98, 0.94);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.85, 0.72, 0.55);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    ok &= icon(dir, "list_icon", hex(0xD9822B), "¥");
    ok &= icon(dir, "alert_info", hex(0x2F80ED), "i");
    ok &= icon(dir, "alert_question", hex(0xF2994A), "?");
    ok &= icon(dir, "alert_error", hex(0xEB5757), "!");

    struct Channel {
        const char* name;
        const char* caption;
        unsigned colour;
    };
    const Channel channels[] = {
        {"btn_alipay", "支付宝", 0x1E88E5},   {"btn_weixin", "微信支付", 0x2EAD4B},
        {"btn_union", "银联卡", 0xC62828},    {"btn_mo9", "MO9支付", 0x6A4C93},
        {"btn_mobile", "手机充值卡", 0xEF6C00}, {"btn_gamecard", "游戏点卡", 0x00838F},
        {"btn_yibao", "易宝支付", 0xAD1457},
    };
    // Each channel gives four files: the 105x37 form and the 213x44 "_pad" form, each plain and
    // "_sel". The seven channels make 28 buttons.
    for (const auto& c : channels) {
        for (bool selected : {false, true}) {
            std::string suffix = selected ? "_sel" : "";
            ok &= channelButton(dir, std::string(c.name) + suffix, c.caption, hex(c.colour), 105, 37,
                                selected);
            ok &= channelButton(dir, std::string(c.name) + "_pad" + suffix, c.caption, hex(c.colour),
                                213, 44, selected);
        }
    }

    // Card form: amount buttons, the text-field rows and the pay button, stretched with caps.
    auto face = [&](const char* name, int w, int h, double radius, Rgb fill, Rgb edge) {
        // Each face is a rounded square inset by 1 on every side, filled, then edged with a
        // 1.5-wide stroke.
        return writePng(dir + "/" + name + ".png", w, h, [&](cairo_t* cr) {
            roundedRectPath(cr, 1, 1, w - 2, h - 2, radius);
            cairo_set_source_rgb(cr, fill.r, fill.g, fill.b);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, edge.r, edge.g, edge.b);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        });
    };
    // Each pair differs only in colours: the amount button and its _sel form, and btn_pay and
    // btn_pay_sel.
    ok &= face("btn_amount", 24, 24, 5, hex(0xFFFFFF), hex(0xC9B79C));
    ok &= face("btn_amount_sel", 24, 24, 5, hex(0xFCE3C0), hex(0xD9822B));
    ok &= face("textfield_bg", 24, 24, 6, hex(0xFFFFFF), hex(0xBDBDBD));
    ok &= face("btn_pay", 24, 24, 7, hex(0xEF6C00), hex(0xC25700));
    ok &= face("btn_pay_sel", 24, 24, 7, hex(0xC25700), hex(0x9E4600));
    return ok ? 0 : 1;
}
