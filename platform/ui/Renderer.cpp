#include "platform/ui/Renderer.h"

#include <cairo.h>

#include "platform/foundation/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

void drawTree(cairo_t* cr, const View& view) {
    if (view.isHidden() || view.alpha() <= 0.01) return;
    const Rect bounds = view.bounds();
    const bool translucent = view.alpha() < 1.0;
    cairo_save(cr);
    // The view's own coordinates: its bounds origin sits at its top-left corner.
    cairo_translate(cr, -bounds.origin.x, -bounds.origin.y);
    if (view.clipsToBounds()) {
        cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width,
                        bounds.size.height);
        cairo_clip(cr);
    }
    if (translucent) cairo_push_group(cr);

    if (const auto& pattern = view.backgroundPatternImage()) {
        pattern->drawTiled(cr, bounds);
    } else if (Color bg = view.backgroundColor(); !bg.isClear()) {
        cairo_set_source_rgba(cr, bg.r, bg.g, bg.b, bg.a);
        cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width,
                        bounds.size.height);
        cairo_fill(cr);
    }
    cairo_save(cr);
    view.drawContent(cr, bounds);
    cairo_restore(cr);

    for (const auto& child : view.subviewsInDrawingOrder()) {
        cairo_save(cr);
        cairo_translate(cr, child->frame().origin.x, child->frame().origin.y);
        drawTree(cr, *child);
        cairo_restore(cr);
    }

    if (translucent) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, view.alpha());
    }
    cairo_restore(cr);
}

}  // namespace

void Renderer::drawView(cairo_t* cr, const View& view) { drawTree(cr, view); }

std::shared_ptr<Image> Renderer::renderToImage(const View& root, double scale) {
    if (scale <= 0) scale = 1;
    auto image = Image::blank(root.bounds().size, scale);
    if (!image) return nullptr;
    cairo_t* cr = cairo_create(image->surface());
    cairo_scale(cr, scale, scale);
    drawTree(cr, root);
    cairo_destroy(cr);
    cairo_surface_flush(image->surface());
    return image;
}

bool Renderer::writePng(const View& root, double scale, const std::string& path) {
    auto image = renderToImage(root, scale);
    if (!image) {
        foundation::Log::line("Renderer: cannot make an image for " + path);
        return false;
    }
    return image->writePng(path);
}

}  // namespace ui
