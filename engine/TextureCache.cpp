/*
 * Caches decoded textures under their real path, with a list in order of use, a map from key to
 * list node and a running byte total. A hit moves its node to the front. A miss makes room against
 * the budget before decoding, then puts the new texture at the front. Eviction takes from the
 * back, and holders keep their shared textures alive.
 */
#include "engine/TextureCache.h"

#include <climits>
#include <cstdlib>

#include "engine/FileUtils.h"

namespace cocos2d {

std::string TextureCache::realPathFor(const std::string& path) {
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return "";
    char resolved[PATH_MAX];
    // Resolving links, "." and repeated slashes gives every spelling of a file the same key; a
    // path that does not resolve gives "".
    if (!::realpath(full.c_str(), resolved)) return "";
    return resolved;
}

std::shared_ptr<Texture2D> TextureCache::use(Entries::iterator entry) {
    // splice relinks the node without copying it, so the iterators stored in byKey_ stay valid.
    entries_.splice(entries_.begin(), entries_, entry);
    return entry->texture;
}

void TextureCache::makeRoom(size_t bytes) {
    // With a budget of 100, 90 held and 30 needed, entries leave from the back until at most 70
    // remain; an empty list ends the loop even when the new texture alone is too big.
    while (bytes_ + bytes > kMaxBytes && !entries_.empty()) {
        Entry& oldest = entries_.back();
        bytes_ -= oldest.bytes;
        byKey_.erase(oldest.key);
        entries_.pop_back();
    }
}

std::shared_ptr<Texture2D> TextureCache::addImage(const std::string& path) {
    const std::string key = realPathFor(path);
    if (key.empty()) return nullptr;
    if (auto it = byKey_.find(key); it != byKey_.end()) return use(it->second);
    Image image;
    // The room is made from the header's size, before the pixels are decoded.
    auto beforeDecode = [this](size_t bytes) {
        makeRoom(bytes);
        return true;
    };
    if (!image.initWithImageFile(key, beforeDecode)) return nullptr;
    auto texture = std::make_shared<Texture2D>(std::move(image));
    const size_t bytes = texture->image().getData().size();
    entries_.push_front(Entry{key, texture, bytes});
    byKey_[key] = entries_.begin();
    bytes_ += bytes;
    return texture;
}

std::shared_ptr<Texture2D> TextureCache::getTextureForKey(const std::string& key) {
    auto it = byKey_.find(realPathFor(key));
    return it == byKey_.end() ? nullptr : use(it->second);
}

void TextureCache::removeAllTextures() {
    byKey_.clear();
    entries_.clear();
    bytes_ = 0;
}

}  // namespace cocos2d
