/*
 * Loads PNG images in two checked stages. The file is judged by its size before and after it is
 * read, and then the PNG header is judged by its sides and by the caller's pixel budget before any
 * pixel memory is taken. Width, height and pixels change only when decoding succeeds.
 */
#include "engine/Image.h"

#include <png.h>

#include <cstring>

#include "engine/Console.h"
#include "engine/FileUtils.h"

namespace cocos2d {

namespace {
bool refuseLargeFile(const std::string& path) {
    log("cocos2d: %s is larger than the %zu bytes an image may hold; not read", path.c_str(),
        Image::kMaxFileBytes);
    return false;
}
}  // namespace

bool Image::initWithImageFile(const std::string& path, const BeforeDecode& beforeDecode) {
    // Judged by its size before it is read; the reader's own bound stops one that grows meanwhile.
    const long fileSize = FileUtils::getInstance()->getFileSize(path);
    // A missing file gives -1 and passes here, so the null result from getDataFromFile is what
    // refuses it.
    if (fileSize > static_cast<long>(kMaxFileBytes)) return refuseLargeFile(path);
    Data data = FileUtils::getInstance()->getDataFromFile(path);
    if (data.isNull()) return false;
    // Checked again because a replaced whole-file reader need not keep to the image bound.
    if (data.getSize() > kMaxFileBytes) return refuseLargeFile(path);
    filePath_ = FileUtils::getInstance()->fullPathForFilename(path);
    return initWithImageData(data.getBytes(), data.getSize(), beforeDecode);
}

bool Image::initWithImageData(const unsigned char* data, size_t size,
                              const BeforeDecode& beforeDecode) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_image image;
    // The simplified libpng reader needs a zeroed image with its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return false;
    if (image.width > kMaxSide || image.height > kMaxSide) {
        log("cocos2d: an image of %ux%u pixels is larger than %u a side; not decoded", image.width,
            image.height, kMaxSide);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // With RGBA and no row padding this is width times height times 4: a 100x50 image takes 20000
    // bytes.
    const size_t pixelBytes = PNG_IMAGE_SIZE(image);
    if (beforeDecode && !beforeDecode(pixelBytes)) {
        png_image_free(&image);
        return false;
    }
    std::vector<uint8_t> pixels(pixelBytes);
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
