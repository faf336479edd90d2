#pragma once
// Stands for the platform's image view: one image drawn in its bounds by a content mode; takes
// no touches unless told to. Leaves out animation images and tint colours.

#include <memory>

#include "platform/ui/View.h"

namespace ui {

class Image;

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

class ImageView : public View {
public:
    ImageView();
    explicit ImageView(const Rect& frame, std::shared_ptr<Image> image = nullptr);
    // Frame of the image's size at the origin when no frame is given.
    static std::shared_ptr<ImageView> create(std::shared_ptr<Image> image);
    static std::shared_ptr<ImageView> create(const Rect& frame,
                                             std::shared_ptr<Image> image = nullptr);

    UI_NIB_CLASS(ImageView);

    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }

    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    std::shared_ptr<Image> image_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
};

}  // namespace ui
