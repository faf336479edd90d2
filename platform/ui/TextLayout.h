#pragma once
// Text layout over pango: one class both measures and draws, so a measured size is exactly
// what is drawn. Lines are laid out in point units (1 pt = 1 cairo unit before scaling).
// Text often comes from outside (replies, scripts, URLs) and the engine's cost grows faster than
// its length, so a text is cut to what its box could ever show before the engine sees it.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace ui {

enum class TextAlignment { Left, Center, Right };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct TextStyle {
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    int numberOfLines = 0;       // 0: as many as fit
    bool keepFirstLine = false;  // draw the first line even when it is taller than the box
};

class TextLayout {
public:
    // `box` limits the layout: the width wraps (<= 0: no wrapping), the height keeps only the
    // whole lines that fit (<= 0: no limit). Only the part of the text the box could ever show
    // is laid out: the start, and for an elided head or middle the end too.
    TextLayout(const std::string& text, const Font& font, Size box, TextStyle style = {});
    TextLayout(const AttributedString& text, Size box, TextStyle style = {});
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Lines that are drawn.
    int lineCount() const { return lines_; }
    // Width of the widest drawn line and the height of the drawn lines, rounded up to whole
    // points, never more than the box.
    Size size() const { return size_; }

    // Draws the lines with their top-left at `origin`; `color` for text without a colour.
    void draw(cairo_t* cr, Point origin, const Color& color) const;

    // The text as handed to the layout engine.
    std::string_view laidOutText() const;

    // Whether the drawn lines end with an ellipsis where the text was cut: the box could not
    // show it all, or (truncating the tail) it was longer than any box is handed.
    bool endsWithEllipsis() const;

    static constexpr std::string_view kEllipsis = "\u2026";

private:
    void setUp(Size box, const TextStyle& style);

    PangoLayout* layout_ = nullptr;
    bool cutMarked_ = false;  // the kept start was followed by kEllipsis
    int lines_ = 0;
    Size size_;
};

// The size a text takes in a font, word-wrapped within maxSize.width and cut to the whole lines
// that fit in maxSize.height (capped by the box).
Size measureText(const std::string& text, const Font& font, Size maxSize);

// Layouts made in this process and the most bytes of text one of them was handed: the cost of
// text from outside, counted where it is paid.
struct TextLayoutLoad {
    size_t layouts = 0;
    size_t mostBytes = 0;
};
TextLayoutLoad textLayoutLoad();
void resetTextLayoutLoad();

}  // namespace ui
