#pragma once
// Stands for the platform's attributed string: a text with font and foreground colour ranges.
// Ranges are byte ranges of the UTF-8 text. Leaves out paragraph styles and other attributes.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace ui {

class AttributedString {
public:
    struct Run {
        size_t start = 0;   // byte offset into the text
        size_t length = 0;  // bytes
        std::optional<Font> font;
        std::optional<Color> foregroundColor;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text) : text_(std::move(text)) {}

    const std::string& string() const { return text_; }
    size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    bool hasAttributes() const { return !runs_.empty(); }
    const std::vector<Run>& runs() const { return runs_; }

    // Ranges reaching past the end are cut at the end; empty ranges add nothing. A later range
    // wins over an earlier one where they overlap.
    void addFont(const Font& font, size_t start, size_t length);
    void addForegroundColor(const Color& color, size_t start, size_t length);

    // The attributes in force at a byte offset (the last range covering it); none when unset.
    std::optional<Font> fontAt(size_t index) const;
    std::optional<Color> foregroundColorAt(size_t index) const;

    // Draws from the top-left of `rect`, wrapping at its width; lines that do not fit in its
    // height are not drawn. Characters without attributes use the default font, in black.
    void draw(cairo_t* cr, const Rect& rect) const;

    bool operator==(const AttributedString&) const = default;

private:
    void addRun(Run run);

    std::string text_;
    std::vector<Run> runs_;
};

}  // namespace ui
