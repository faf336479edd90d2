#pragma once
// Draws a view tree into pixels with cairo: order, z position, hidden, alpha, clipping,
// background colours and patterns, then each view's own content.

#include <memory>
#include <string>

typedef struct _cairo cairo_t;

namespace ui {

class Image;
class View;

class Renderer {
public:
    // The tree under `root` (root at the origin, its bounds size) into an ARGB32 image of
    // `scale` pixels per point.
    static std::shared_ptr<Image> renderToImage(const View& root, double scale);
    // Renders and writes a PNG atomically; false with a log line when it cannot be written.
    static bool writePng(const View& root, double scale, const std::string& path);
    // Draws `view` and its subtree with the view's frame origin at the current origin of `cr`.
    static void drawView(cairo_t* cr, const View& view);
};

}  // namespace ui
