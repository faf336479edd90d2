/*
 * Draws one image inside the view's bounds according to the content mode, and registers the view's
 * nib properties. Scale-to-fill, resizable images and images with no usable size go straight to
 * the image's drawInRect over the whole bounds. The aspect and centre modes instead compute a
 * scaled rectangle centred on the bounds and clip drawing to the bounds, so whatever overflows in
 * fill or centre mode is cut off. Both constructors turn off user interaction.
 */
#include "platform/ui/ImageView.h"

#include <cairo.h>

#include <algorithm>

#include "platform/ui/Image.h"
#include "platform/ui/NibProperties.h"

namespace ui {

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(const Rect& frame, std::shared_ptr<Image> image)
    : View(frame), image_(std::move(image)) {
    setUserInteractionEnabled(false);
}

std::shared_ptr<ImageView> ImageView::create(std::shared_ptr<Image> image) {
    // With no image the view starts with a zero-size frame at the origin.
    Size size = image ? image->size() : Size{};
    return std::make_shared<ImageView>(Rect{{0, 0}, size}, std::move(image));
}

std::shared_ptr<ImageView> ImageView::create(const Rect& frame, std::shared_ptr<Image> image) {
    return std::make_shared<ImageView>(frame, std::move(image));
}

void ImageView::drawContent(cairo_t* cr, const Rect& bounds) const {
    if (!image_ || bounds.isEmpty()) return;
    Size size = image_->size();
    // A resizable image is always stretched as nine slices over the whole bounds, whatever the
    // mode. Sending zero or negative sizes here keeps the divisions below from dividing by zero.
    if (contentMode_ == ContentMode::ScaleToFill || image_->isResizable() || size.width <= 0 ||
        size.height <= 0) {
        image_->drawInRect(cr, bounds);
        return;
    }
    // Center keeps the factor at 1, so the image is drawn at its own point size, centred.
    double factor = 1;
    // Example: a 100×50 image in 200×200 bounds gets min(2, 4) = 2 for fit, drawn 200×100, and
    // max(2, 4) = 4 for fill, drawn 400×200 and clipped to 200×200.
    if (contentMode_ == ContentMode::ScaleAspectFit)
        factor = std::min(bounds.size.width / size.width, bounds.size.height / size.height);
    else if (contentMode_ == ContentMode::ScaleAspectFill)
        factor = std::max(bounds.size.width / size.width, bounds.size.height / size.height);
    Size drawn{size.width * factor, size.height * factor};
    Rect rect{bounds.midX() - drawn.width / 2, bounds.midY() - drawn.height / 2, drawn.width,
              drawn.height};
    // Saving and restoring keeps the clip from leaking into later drawing on the same context.
    cairo_save(cr);
    cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
    cairo_clip(cr);
    image_->drawInRect(cr, rect);
    cairo_restore(cr);
}

void ImageView::registerNibClass(NibRegistry& registry) {
    using foundation::Value;
    registry.add<ImageView, View>()
        .property("image",
                  [](ImageView& iv, const Value& v, std::string& e) {
                      std::shared_ptr<Image> image;
                      if (!nib::needImage(v, e, image)) return false;
                      iv.setImage(image);
                      return true;
                  })
        .property("contentMode", [](ImageView& iv, const Value& v, std::string& e) {
            ContentMode m;
            if (!nib::needChoice<ContentMode>(v, e,
                                         {{"scaleToFill", ContentMode::ScaleToFill},
                                          {"scaleAspectFit", ContentMode::ScaleAspectFit},
                                          {"scaleAspectFill", ContentMode::ScaleAspectFill},
                                          {"center", ContentMode::Center}},
                                         m))
                return false;
            iv.setContentMode(m);
            return true;
        });
}

}  // namespace ui
