#pragma once
// Stands for the engine's image decoder (cocos2d::Image) for PNG files read through
// FileUtils::getDataFromFile. Leaves out JPEG, TIFF, WebP and compressed texture formats.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Budgets.h"

namespace cocos2d {

class Image {
public:
    // The engine's images are judged as the platform's are: a file over kMaxFileBytes is not
    // read, and a PNG whose header declares a side over kMaxSide is refused before any pixel
    // memory is taken (its header alone is a few bytes).
    static constexpr size_t kMaxFileBytes = foundation::budget::kImageFileBytes;
    static constexpr uint32_t kMaxSide = foundation::budget::kImageSide;

    // Told the bytes the pixels will take, after the header is judged and before they are
    // decoded; answers false to refuse the image.
    using BeforeDecode = std::function<bool(size_t pixelBytes)>;

    // Reads the file through FileUtils::getDataFromFile and decodes it; false on any failure.
    bool initWithImageFile(const std::string& path, const BeforeDecode& beforeDecode = {});
    // Decodes PNG bytes into RGBA8 pixels; false when they are not a complete PNG or a side
    // exceeds kMaxSide.
    bool initWithImageData(const unsigned char* data, size_t size,
                           const BeforeDecode& beforeDecode = {});

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<uint8_t>& getData() const { return pixels_; }  // RGBA, row by row
    const std::string& getFilePath() const { return filePath_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    std::string filePath_;
};

}  // namespace cocos2d
