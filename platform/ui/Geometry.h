/*
 * Plain value types whose defaulted equality compares every double exactly, so two values are
 * equal only when each member matches bit for bit in value. Rect builds on Point and Size: its
 * edge accessors take the min and max of origin and origin plus size, so a negative width or
 * height still yields an ordered span for contains and intersects. Color holds four channel
 * doubles that the named constructors set between 0 and 1.
 */
#pragma once
// Stands for the platform's geometry and colour value types (points, sizes, rectangles, insets,
// RGBA colours); leaves out affine transforms and colour spaces.

#include <algorithm>
#include <cstdint>
#include <string>

namespace ui {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    // With a negative width the origin is the right edge: Rect(10, 0, -4, 2) gives minX 6 and maxX
    // 10.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    // The midpoint uses the signed size, so it also holds for negative sizes: 10 + (-4) / 2 is 8.
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    Point center() const { return {midX(), midY()}; }
    // A zero or negative width or height counts as empty; drawing code uses this test to paint
    // nothing.
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // Half-open like the platform: the max edges are outside.
    bool contains(Point p) const {
        // Rect(0, 0, 10, 10) contains (0, 0) but not (10, 5).
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    // Moves each edge inward by dx or dy: Rect(0, 0, 10, 10).insetBy(2, 3) is (2, 3, 6, 4);
    // negative values grow the rect, and insets over half the size leave a negative size.
    Rect insetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    Rect insetBy(const EdgeInsets& e) const {
        return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right,
                size.height - e.top - e.bottom};
    }
    Rect offset(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    // Comparisons are strict, so rects that only share an edge, such as x 0 to 10 and x 10 to 20,
    // do not intersect, matching the half-open contains.
    bool intersects(const Rect& o) const {
        return minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
    }
    bool operator==(const Rect&) const = default;

    // "{{x, y}, {w, h}}" with numbers in their shortest form, as the platform prints it.
    std::string description() const;
};

struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;
    bool operator==(const Color&) const = default;

    // Reads the low 24 bits as 8-bit red, green and blue: 0xff8000 gives 1, 128/255 and 0; bits
    // above the 24th are ignored.
    static constexpr Color rgb(uint32_t rrggbb, double alpha = 1.0) {
        return {((rrggbb >> 16) & 0xff) / 255.0, ((rrggbb >> 8) & 0xff) / 255.0,
                (rrggbb & 0xff) / 255.0, alpha};
    }
    static constexpr Color white(double w, double alpha) { return {w, w, w, alpha}; }
    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    // Only alpha decides; the colour channels of a zero-alpha colour play no part.
    bool isClear() const { return a <= 0; }

    // The same value as a default-constructed Color.
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static constexpr Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static constexpr Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static constexpr Color yellow() { return {1, 1, 0, 1}; }
    static constexpr Color orange() { return {1, 0.5, 0, 1}; }
};

}  // namespace ui
