#pragma once
// Stands for the engine's image decoder (cocos2d::Image) for PNG files read through
// FileUtils::getDataFromFile. Leaves out JPEG, TIFF, WebP and compressed texture formats.

#include <cstdint>
#include <string>
#include <vector>

namespace cocos2d {

class Image {
public:
    // The largest side a phone's GPU takes as a texture. A PNG that declares more is refused
    // from its header, before any pixel memory is taken: its header alone is a few bytes.
    static constexpr uint32_t kMaxSide = 8192;

    // Reads the file through FileUtils::getDataFromFile and decodes it; false on any failure.
    bool initWithImageFile(const std::string& path);
    // Decodes PNG bytes into RGBA8 pixels; false when they are not a complete PNG or a side
    // exceeds kMaxSide.
    bool initWithImageData(const unsigned char* data, size_t size);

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
