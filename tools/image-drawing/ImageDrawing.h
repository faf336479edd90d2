#pragma once
// Drawing helpers shared by the asset generators that draw the bundle's plain PNG images.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/ui/RoundedRect.h"

namespace imagedrawing {

// Draws into a w x h ARGB image and writes it as PNG; says on stderr when it cannot.
inline bool writePng(const std::string& path, int w, int h,
                     const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

using ui::roundedRectPath;

// Text centred in a w x h box in the current source colour, in the face the screens use.
inline void centredText(cairo_t* cr, const std::string& text, int size, double w, double h,
                        bool bold = false) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    std::string font =
        std::string("WenQuanYi Micro Hei") + (bold ? " Bold " : " ") + std::to_string(size);
    PangoFontDescription* desc = pango_font_description_from_string(font.c_str());
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    cairo_move_to(cr, (w - tw) / 2.0, (h - th) / 2.0);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(desc);
    g_object_unref(layout);
}

}  // namespace imagedrawing
