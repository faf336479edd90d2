#include "engine/TextureCache.h"

#include "engine/FileUtils.h"

namespace cocos2d {

std::shared_ptr<Texture2D> TextureCache::addImage(const std::string& path) {
    std::string key = FileUtils::getInstance()->fullPathForFilename(path);
    if (key.empty()) return nullptr;
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    Image image;
    if (!image.initWithImageFile(key)) return nullptr;
    auto texture = std::make_shared<Texture2D>(std::move(image));
    textures_[key] = texture;
    return texture;
}

std::shared_ptr<Texture2D> TextureCache::getTextureForKey(const std::string& key) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(key);
    auto it = textures_.find(full);
    return it == textures_.end() ? nullptr : it->second;
}

}  // namespace cocos2d
