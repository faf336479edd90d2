/*
 * Gives the engine's view its pixel size from its bounds and the screen scale. It paints the
 * engine's latest frame into a cairo context, but only while the Director's OpenGL view wraps this
 * view.
 */
#include "app/CCEAGLView.h"

#include <cairo.h>

#include <cmath>

#include "engine/Director.h"
#include "engine/GLViewImpl.h"
#include "platform/ui/Screen.h"

std::shared_ptr<CCEAGLView> CCEAGLView::viewWithFrame(const ui::Rect& frame, const Format& format) {
    return std::make_shared<CCEAGLView>(frame, format);
}

int CCEAGLView::getWidth() const {
    // Rounded to the nearest pixel: 568 points at scale 2 gives 1136.
    return static_cast<int>(std::lround(bounds().size.width * ui::Screen::main().scale()));
}

int CCEAGLView::getHeight() const {
    return static_cast<int>(std::lround(bounds().size.height * ui::Screen::main().scale()));
}

const cocos2d::GLView* CCEAGLView::engineView() const {
    auto* impl =
        dynamic_cast<cocos2d::GLViewImpl*>(cocos2d::Director::getInstance()->getOpenGLView());
    // Matches only when the GL view was created with this view's address.
    if (!impl || impl->getEAGLView() != static_cast<const void*>(this)) return nullptr;
    return impl;
}

void CCEAGLView::drawContent(cairo_t* cr, const ui::Rect& bounds) const {
    const cocos2d::GLView* view = engineView();
    if (!view) return;
    // A frame the engine never drew is opaque black: painted as such, without making its pixels.
    if (!view->hasFrameBuffer()) {
        cairo_save(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width,
                        bounds.size.height);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    int width = static_cast<int>(view->getFrameSize().width);
    int height = static_cast<int>(view->getFrameSize().height);
    const auto& pixels = view->frameBuffer();
    // A zero size or a buffer smaller than width times height pixels draws nothing.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) return;
    // The surface wraps the frame buffer without copying it, 4 bytes a pixel, and is destroyed
    // right after painting.
    cairo_surface_t* frame = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.data())), CAIRO_FORMAT_ARGB32,
        width, height, width * 4);
    cairo_save(cr);
    // Scales pixels into the bounds: a 1136-pixel frame in 568-point bounds is drawn at 0.5.
    cairo_scale(cr, bounds.size.width / width, bounds.size.height / height);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(frame);
}
