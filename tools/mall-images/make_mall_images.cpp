// Draws the plain PNG images of the mall web view: the loading background shown until the first
// page has loaded, and its back button.
// Usage: make_mall_images <output folder>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "../image-drawing/ImageDrawing.h"

namespace {

using imagedrawing::centredText;
using imagedrawing::writePng;

// The loading background: a warm vertical gradient with the loading text in the middle.
bool background(const std::string& dir) {
    const int w = 568, h = 320;
    return writePng(dir + "/webViewBg_ios.png", w, h, [&](cairo_t* cr) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.98, 0.90, 0.74);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.86, 0.62, 0.36);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        cairo_set_source_rgb(cr, 0.45, 0.22, 0.08);
        centredText(cr, "商城加载中…", 22, w, h);
    });
}

// The back button: a dark rounded square with a white left-pointing arrow (2 pixels a point).
bool backButton(const std::string& dir) {
    const int w = 80, h = 75;
    return writePng(dir + "/webViewBack_ios.png", w, h, [&](cairo_t* cr) {
        cairo_set_source_rgba(cr, 0.15, 0.10, 0.05, 0.8);
        cairo_new_sub_path(cr);
        const double r = 14, x = 6, y = 6, bw = w - 12, bh = h - 12;
        cairo_arc(cr, x + bw - r, y + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x + bw - r, y + bh - r, r, 0, M_PI / 2);
        cairo_arc(cr, x + r, y + bh - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 7);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 48, 20);
        cairo_line_to(cr, 30, 37.5);
        cairo_line_to(cr, 48, 55);
        cairo_stroke(cr);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    return background(dir) && backButton(dir) ? 0 : 1;
}
