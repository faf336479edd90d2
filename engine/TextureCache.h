#pragma once
// Stands for the engine's texture cache (cocos2d::TextureCache), keyed by the file's real path
// and held within a byte budget, the least recently used texture out first. Leaves out
// asynchronous loading: textures load on the main thread, which alone uses the cache.

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/Texture2D.h"
#include "platform/foundation/Budgets.h"

namespace cocos2d {

class TextureCache {
public:
    static constexpr size_t kMaxBytes = foundation::budget::kTextureCacheBytes;
    static_assert(size_t{Image::kMaxSide} * Image::kMaxSide * 4 <= kMaxBytes,
                  "a texture at the side edge fits the cache");

    // Loads (or finds) the texture of an image file; null when it cannot be read or decoded.
    // Every spelling of one file (search paths, "./", "//", links) is one texture. A texture
    // handed out stays valid for its holder after the cache lets it go.
    std::shared_ptr<Texture2D> addImage(const std::string& path);
    // The cached texture of the file, or null; counts as a use.
    std::shared_ptr<Texture2D> getTextureForKey(const std::string& key);
    void removeAllTextures();
    size_t size() const { return entries_.size(); }
    // The pixel bytes of the cached textures; never more than kMaxBytes.
    size_t bytes() const { return bytes_; }

    // The file's real path: what the cache keys a texture by; "" when there is no such file.
    static std::string realPathFor(const std::string& path);

private:
    struct Entry {
        std::string key;
        std::shared_ptr<Texture2D> texture;
        size_t bytes;
    };
    using Entries = std::list<Entry>;  // the most recently used first

    std::shared_ptr<Texture2D> use(Entries::iterator entry);
    // Lets the least recently used go until `bytes` more fit.
    void makeRoom(size_t bytes);

    Entries entries_;
    std::unordered_map<std::string, Entries::iterator> byKey_;
    size_t bytes_ = 0;
};

}  // namespace cocos2d
