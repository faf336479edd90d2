#pragma once
// Stands for the engine's texture (cocos2d::Texture2D): the decoded pixels and their size.
// Leaves out GPU upload, pixel formats and mipmaps.

#include <memory>
#include <string>

#include "engine/Image.h"
#include "engine/Size.h"

namespace cocos2d {

class Texture2D {
public:
    explicit Texture2D(Image image) : image_(std::move(image)) {}
    int getPixelsWide() const { return image_.getWidth(); }
    int getPixelsHigh() const { return image_.getHeight(); }
    Size getContentSize() const {
        return Size(static_cast<float>(image_.getWidth()), static_cast<float>(image_.getHeight()));
    }
    const Image& image() const { return image_; }

private:
    Image image_;
};

}  // namespace cocos2d
