#pragma once
// Stands for the platform's image: an immutable ARGB32 bitmap (cairo image surface) with a size
// in points, optional cap insets for nine-slice stretching and PNG coding. Leaves out animated
// images, orientation, rendering modes and formats other than PNG.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class Image {
public:
    // A PNG resource of the main bundle by name, with or without ".png"; none when it is missing
    // or not a readable PNG. Loaded images are cached by path.
    static std::shared_ptr<Image> named(const std::string& name);
    static std::shared_ptr<Image> fromFile(const std::string& path);
    static std::shared_ptr<Image> fromPngData(const std::string& bytes);
    // A blank (transparent) bitmap of `size` points at `scale` pixels per point.
    static std::shared_ptr<Image> blank(Size size, double scale = 1);
    // Takes over a reference to an ARGB32 image surface.
    static std::shared_ptr<Image> adopt(cairo_surface_t* surface, double scale = 1);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    Size size() const;  // in points
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    cairo_surface_t* surface() const { return surface_; }

    // The name it was loaded by ("" for made images); kept by resizable and tinted copies.
    const std::string& name() const { return name_; }
    const EdgeInsets& capInsets() const { return capInsets_; }
    bool isResizable() const { return resizable_; }

    // The same bitmap drawn as nine slices: corners keep their size, edges stretch along one
    // axis, the middle along both.
    std::shared_ptr<Image> resizableImage(const EdgeInsets& capInsets) const;
    // The image's shape in one colour: the colour filled over the image's size in points (scale
    // 1, transparent), the image drawn over it with the destination-in blend.
    std::shared_ptr<Image> tintedImage(const Color& color) const;

    // Draws into `rect` (user space): nine slices when resizable, otherwise scaled to fill.
    void drawInRect(cairo_t* cr, const Rect& rect) const;
    // Tiles the image from the rectangle's origin (a pattern colour).
    void drawTiled(cairo_t* cr, const Rect& rect) const;

    // The unpremultiplied colour of one pixel; transparent outside the bitmap.
    Color pixelAt(int x, int y) const;

    std::optional<std::string> pngData() const;
    // Writes the PNG to the descriptor as it is encoded, never holding it whole.
    bool writePngTo(int fd) const;
    // Writes the PNG atomically; false (with a log line) when it cannot be written.
    bool writePng(const std::string& path) const;

private:
    Image(cairo_surface_t* surface, double scale);

    cairo_surface_t* surface_ = nullptr;
    double scale_ = 1;
    std::string name_;
    EdgeInsets capInsets_;
    bool resizable_ = false;
};

}  // namespace ui
