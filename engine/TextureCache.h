#pragma once
// Stands for the engine's texture cache (cocos2d::TextureCache), keyed by full path.
// Leaves out asynchronous loading.

#include <map>
#include <memory>
#include <string>

#include "engine/Texture2D.h"

namespace cocos2d {

class TextureCache {
public:
    // Loads (or finds) the texture of an image file; null when it cannot be read or decoded.
    std::shared_ptr<Texture2D> addImage(const std::string& path);
    std::shared_ptr<Texture2D> getTextureForKey(const std::string& key) const;
    void removeAllTextures() { textures_.clear(); }
    size_t size() const { return textures_.size(); }

private:
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
};

}  // namespace cocos2d
