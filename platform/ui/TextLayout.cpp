#include "platform/ui/TextLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/FontMap.h"

namespace ui {

namespace {

// Points in pango's integer units. Sizes come from nibs, scripts and arithmetic on them, so
// any double must give a valid int: NaN and below zero give 0, the rest is capped.
int pangoUnits(double points) {
    const double units = points * PANGO_SCALE;
    if (!(units > 0)) return 0;
    if (units >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(units);
}

PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(
        desc, font.face.empty() ? Font::systemFontName().c_str() : font.face.c_str());
    // Not a number and below zero give 0.
    const double size = font.size > 0 ? std::min(font.size, Font::kMaxSize) : 0;
    pango_font_description_set_absolute_size(desc, pangoUnits(size));
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return desc;
}

PangoLayout* makeLayout(const std::string& text, const Font& font) {
    PangoLayout* layout = pango_layout_new(sharedTextContext());
    PangoFontDescription* desc = describe(font);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return layout;
}

guint16 channel(double v) { return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5); }

}  // namespace

TextLayout::TextLayout(const std::string& text, const Font& font, Size box, TextStyle style) {
    layout_ = makeLayout(text, font);
    setUp(box, style);
}

TextLayout::TextLayout(const AttributedString& text, Size box, TextStyle style) {
    layout_ = makeLayout(text.string(), Font::defaultFont());
    PangoAttrList* list = pango_attr_list_new();
    for (const auto& run : text.runs()) {
        auto place = [&run](PangoAttribute* attr) {
            attr->start_index = static_cast<guint>(run.start);
            attr->end_index = static_cast<guint>(run.start + run.length);
            return attr;
        };
        if (run.font) {
            PangoFontDescription* desc = describe(*run.font);
            pango_attr_list_change(list, place(pango_attr_font_desc_new(desc)));
            pango_font_description_free(desc);
        }
        if (run.foregroundColor) {
            const Color& c = *run.foregroundColor;
            pango_attr_list_change(
                list, place(pango_attr_foreground_new(channel(c.r), channel(c.g), channel(c.b))));
            pango_attr_list_change(list, place(pango_attr_foreground_alpha_new(channel(c.a))));
        }
    }
    pango_layout_set_attributes(layout_, list);
    pango_attr_list_unref(list);
    setUp(box, style);
}

TextLayout::~TextLayout() {
    if (layout_) g_object_unref(layout_);
}

void TextLayout::setUp(Size box, const TextStyle& style) {
    if (box.width > 0) pango_layout_set_width(layout_, pangoUnits(box.width));
    switch (style.alignment) {
        case TextAlignment::Left:
            pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
            break;
        case TextAlignment::Center:
            pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER);
            break;
        case TextAlignment::Right:
            pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT);
            break;
    }
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    switch (style.lineBreakMode) {
        case LineBreakMode::WordWrap:
            pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
            break;
        case LineBreakMode::CharWrap:
            pango_layout_set_wrap(layout_, PANGO_WRAP_CHAR);
            break;
        case LineBreakMode::Clip:
            pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
            break;
        case LineBreakMode::TruncateHead:
            ellipsize = PANGO_ELLIPSIZE_START;
            break;
        case LineBreakMode::TruncateTail:
            ellipsize = PANGO_ELLIPSIZE_END;
            break;
        case LineBreakMode::TruncateMiddle:
            ellipsize = PANGO_ELLIPSIZE_MIDDLE;
            break;
    }
    if (ellipsize != PANGO_ELLIPSIZE_NONE && box.width > 0) {
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_ellipsize(layout_, ellipsize);
        if (style.numberOfLines > 0)
            pango_layout_set_height(layout_, -style.numberOfLines);
        else if (box.height > 0)
            pango_layout_set_height(layout_, pangoUnits(box.height));
        else
            pango_layout_set_height(layout_, -1);
    }

    // Keep the whole lines that fit the box and the line limit.
    double width = 0;
    double height = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    do {
        if (style.numberOfLines > 0 && lines_ >= style.numberOfLines) break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        // In double: the int sum can overflow for a huge font.
        double bottom = (static_cast<double>(logical.y) + logical.height) / PANGO_SCALE;
        if (box.height > 0 && bottom > box.height + 1e-6 && !(lines_ == 0 && style.keepFirstLine))
            break;
        width = std::max(width, static_cast<double>(logical.width) / PANGO_SCALE);
        height = bottom;
        ++lines_;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);

    size_.width = std::ceil(width - 1e-9);
    size_.height = std::ceil(height - 1e-9);
    if (box.width > 0) size_.width = std::min(size_.width, box.width);
    if (box.height > 0) size_.height = std::min(size_.height, box.height);
}

void TextLayout::draw(cairo_t* cr, Point origin, const Color& color) const {
    if (lines_ == 0) return;
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    int drawn = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double baseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
        cairo_move_to(cr, origin.x + static_cast<double>(logical.x) / PANGO_SCALE,
                      origin.y + baseline);
        pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
        ++drawn;
    } while (drawn < lines_ && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    cairo_restore(cr);
}

Size measureText(const std::string& text, const Font& font, Size maxSize) {
    if (text.empty()) return {};
    TextLayout layout(text, font, maxSize);
    Size size = layout.size();
    if (layout.lineCount() == 0 && maxSize.height > 0) {
        // Not even one line fits: the first line, cut at the box.
        TextLayout first(text, font, {maxSize.width, 0}, {.numberOfLines = 1});
        size = {first.size().width, std::min(first.size().height, maxSize.height)};
    }
    return size;
}

}  // namespace ui
