#include "platform/ui/TextLayout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/foundation/Budgets.h"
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

// The size text is laid out in; not a number and below zero give 0.
double laidOutSize(const Font& font) {
    return font.size > 0 ? std::min(font.size, Font::kMaxSize) : 0;
}

PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(
        desc, font.face.empty() ? Font::systemFontName().c_str() : font.face.c_str());
    pango_font_description_set_absolute_size(desc, pangoUnits(laidOutSize(font)));
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return desc;
}

// No glyph of the system font is narrower than 0.07 em and no line lower than 0.86 em: text is
// never packed denser than these.
constexpr double kNarrowestAdvanceEm = 1.0 / 16;
constexpr double kLowestLineEm = 1.0 / 2;

// The most a box can show of a text whose smallest font is `fontSize`.
struct Reach {
    size_t chars;   // characters, line breaks among them
    size_t breaks;  // line breaks
};

Reach reachOf(Size box, double fontSize, const TextStyle& style) {
    constexpr double kMost = static_cast<double>(foundation::budget::kLaidOutChars);
    // Every comparison is false for not a number, which means no limit, as in setUp.
    double lines = static_cast<double>(foundation::budget::kLaidOutLinesWithoutHeight);
    if (box.height > 0) {
        lines = fontSize > 0 ? std::floor(box.height / (fontSize * kLowestLineEm)) + 1 : kMost;
    }
    if (style.numberOfLines > 0) lines = std::min(lines, static_cast<double>(style.numberOfLines));
    const double perLine = box.width > 0 && fontSize > 0
                               ? std::floor(box.width / (fontSize * kNarrowestAdvanceEm)) + 1
                               : kMost;
    // One line more than is shown, so the last one shown wraps as it does in the whole text.
    const double chars = std::min(kMost, (lines + 1) * (perLine + 1));
    return {static_cast<size_t>(chars), static_cast<size_t>(std::min(lines, kMost))};
}

// Whether a line break (one that pango honours) starts at byte `i`; "\r\n" counts once.
bool lineBreakAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t at) {
        return at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
    };
    switch (byte(i)) {
        case '\n':
            return true;
        case '\r':
            return byte(i + 1) != '\n';
        case 0xE2:  // U+2028 and U+2029
            return byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9);
        default:
            return false;
    }
}

// A byte that continues a character; a character has at most three, so a longer run (not
// UTF-8) still counts as characters and the bytes stay bounded.
bool continues(unsigned char byte, size_t& run) {
    if ((byte & 0xC0) == 0x80 && run < 3) {
        ++run;
        return true;
    }
    run = 0;
    return false;
}

// Bytes of the text's start within the reach, ending on a character boundary.
size_t keptStart(std::string_view text, Reach reach) {
    size_t chars = 0, breaks = 0, run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (continues(static_cast<unsigned char>(text[i]), run)) continue;
        if (chars++ == reach.chars) return i;
        if (lineBreakAt(text, i) && breaks++ == reach.breaks) return i;
    }
    return text.size();
}

// Where the text's end within the reach begins, on a character boundary.
size_t keptEndFrom(std::string_view text, Reach reach) {
    size_t chars = 0, breaks = 0, run = 0, from = text.size();
    for (size_t i = text.size(); i > 0; --i) {
        if (continues(static_cast<unsigned char>(text[i - 1]), run)) continue;
        if (chars++ == reach.chars) break;
        if (lineBreakAt(text, i - 1) && breaks++ == reach.breaks) break;
        from = i - 1;
    }
    return from;
}

// What of a text is laid out: bytes [0, head) and [tailFrom, end).
struct Kept {
    size_t head;
    size_t tailFrom;

    size_t index(size_t at, size_t size) const {
        if (at <= head) return at;
        if (at >= tailFrom) return head + (std::min(at, size) - tailFrom);
        return head;
    }
};

Kept keptOf(std::string_view text, Size box, double fontSize, const TextStyle& style) {
    const Reach reach = reachOf(box, fontSize, style);
    const size_t head = keptStart(text, reach);
    // An elided head or middle shows the end of the text as well.
    const bool showsEnd = box.width > 0 && (style.lineBreakMode == LineBreakMode::TruncateHead ||
                                            style.lineBreakMode == LineBreakMode::TruncateMiddle);
    if (head == text.size() || !showsEnd) return {head, text.size()};
    return {head, std::max(head, keptEndFrom(text, reach))};
}

std::atomic<size_t> g_layouts{0};
std::atomic<size_t> g_mostBytes{0};

// A tail cut short where the text was cut keeps an ellipsis there, as one the box cuts does.
bool marksCut(std::string_view text, Kept kept, const TextStyle& style) {
    return style.lineBreakMode == LineBreakMode::TruncateTail && kept.head < text.size();
}

PangoLayout* makeLayout(std::string_view text, const Font& font, Kept kept, bool markCut) {
    PangoLayout* layout = pango_layout_new(sharedTextContext());
    PangoFontDescription* desc = describe(font);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    std::string joined;
    std::string_view laidOut = text.substr(0, kept.head);
    if (kept.tailFrom < text.size() || markCut) {
        const std::string_view end =
            markCut ? TextLayout::kEllipsis : text.substr(std::min(kept.tailFrom, text.size()));
        joined.reserve(kept.head + end.size());
        joined.append(laidOut).append(end);
        laidOut = joined;
    }
    pango_layout_set_text(layout, laidOut.data(), static_cast<int>(laidOut.size()));

    ++g_layouts;
    size_t most = g_mostBytes.load();
    while (laidOut.size() > most && !g_mostBytes.compare_exchange_weak(most, laidOut.size())) {
    }
    return layout;
}

guint16 channel(double v) { return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5); }

}  // namespace

TextLayout::TextLayout(const std::string& text, const Font& font, Size box, TextStyle style) {
    const Kept kept = keptOf(text, box, laidOutSize(font), style);
    cutMarked_ = marksCut(text, kept, style);
    layout_ = makeLayout(text, font, kept, cutMarked_);
    setUp(box, style);
}

TextLayout::TextLayout(const AttributedString& text, Size box, TextStyle style) {
    double smallest = laidOutSize(Font::defaultFont());
    for (const auto& run : text.runs()) {
        if (run.font) smallest = std::min(smallest, laidOutSize(*run.font));
    }
    const std::string& string = text.string();
    const Kept kept = keptOf(string, box, smallest, style);
    cutMarked_ = marksCut(string, kept, style);
    layout_ = makeLayout(string, Font::defaultFont(), kept, cutMarked_);
    PangoAttrList* list = pango_attr_list_new();
    for (const auto& run : text.runs()) {
        auto place = [&](PangoAttribute* attr) {
            attr->start_index = static_cast<guint>(kept.index(run.start, string.size()));
            size_t end = kept.index(run.start + run.length, string.size());
            // A run that goes on past the cut gives the mark its looks.
            if (cutMarked_ && run.start < kept.head && run.start + run.length > kept.head)
                end += kEllipsis.size();
            attr->end_index = static_cast<guint>(end);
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

std::string_view TextLayout::laidOutText() const {
    const char* text = pango_layout_get_text(layout_);
    return {text, std::strlen(text)};
}

bool TextLayout::endsWithEllipsis() const {
    if (pango_layout_is_ellipsized(layout_)) return true;
    // The mark shows when the last line does.
    return cutMarked_ && lines_ == pango_layout_get_line_count(layout_);
}

TextLayoutLoad textLayoutLoad() { return {g_layouts.load(), g_mostBytes.load()}; }

void resetTextLayoutLoad() {
    g_layouts = 0;
    g_mostBytes = 0;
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
