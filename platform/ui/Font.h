#pragma once
// Stands for the platform's font object: a face name, a point size and a bold flag. The system
// font is WenQuanYi Micro Hei (CJK-capable); leaves out font descriptors, traits and metrics.

#include <string>

namespace ui {

struct Font {
    std::string face;
    double size = 17;
    bool bold = false;

    bool operator==(const Font&) const = default;

    // The largest size text is laid out in: ten times the largest screen, and within what the
    // font engine scales at three pixels to the point (beyond it, its face fails for every size).
    static constexpr double kMaxSize = 10000;

    // The face standing for the platform's system font.
    static const std::string& systemFontName();
    static Font systemFont(double size) { return {systemFontName(), size, false}; }
    static Font boldSystemFont(double size) { return {systemFontName(), size, true}; }
    // What text is drawn in when nothing else is said (the platform's 12 pt default).
    static Font defaultFont() { return systemFont(12); }
};

}  // namespace ui
