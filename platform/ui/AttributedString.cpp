/*
 * Keeps a UTF-8 text with a list of font and colour runs over byte ranges. Runs are only appended,
 * and each query scans all of them so the later one wins. Drawing hands the whole string to
 * TextLayout.
 */
#include "platform/ui/AttributedString.h"

#include <cairo.h>

#include "platform/ui/TextLayout.h"

namespace ui {

void AttributedString::addRun(Run run) {
    // A run starting at or past the end is dropped, and any other run is cut to the text; e.g.
    // start 3, length 10 on a 5-byte text keeps length 2.
    if (run.start >= text_.size()) return;
    run.length = std::min(run.length, text_.size() - run.start);
    if (run.length == 0) return;
    runs_.push_back(std::move(run));
}

void AttributedString::addFont(const Font& font, size_t start, size_t length) {
    addRun({start, length, font, std::nullopt});
}

void AttributedString::addForegroundColor(const Color& color, size_t start, size_t length) {
    addRun({start, length, std::nullopt, color});
}

std::optional<Font> AttributedString::fontAt(size_t index) const {
    std::optional<Font> found;
    for (const auto& run : runs_)
        if (run.font && index >= run.start && index < run.start + run.length) found = run.font;
    return found;
}

std::optional<Color> AttributedString::foregroundColorAt(size_t index) const {
    std::optional<Color> found;
    for (const auto& run : runs_)
        if (run.foregroundColor && index >= run.start && index < run.start + run.length)
            found = run.foregroundColor;
    return found;
}

void AttributedString::draw(cairo_t* cr, const Rect& rect) const {
    if (text_.empty() || rect.isEmpty()) return;
    TextLayout layout(*this, rect.size);
    layout.draw(cr, rect.origin, Color::black());
}

}  // namespace ui
