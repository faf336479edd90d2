#include "engine/Image.h"

#include <png.h>

#include <cstring>

#include "engine/FileUtils.h"

namespace cocos2d {

bool Image::initWithImageFile(const std::string& path) {
    Data data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull()) return false;
    filePath_ = FileUtils::getInstance()->fullPathForFilename(path);
    return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageData(const unsigned char* data, size_t size) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    if (image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A truncated or corrupt stream fails here rather than giving a half image.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width_ = static_cast<int>(image.width);
    height_ = static_cast<int>(image.height);
    pixels_ = std::move(pixels);
    return true;
}

}  // namespace cocos2d
