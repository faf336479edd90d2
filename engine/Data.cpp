/*
 * Fills and reads the byte buffer: copy empties it for a null pointer or zero size, leaving the
 * Data null instead of copying.
 */
#include "engine/Data.h"

#include <algorithm>

namespace cocos2d {

const Data Data::Null;

void Data::copy(const unsigned char* bytes, size_t size) {
    if (!bytes || size == 0) {
        bytes_.clear();
        return;
    }
    bytes_.assign(bytes, bytes + size);
}

std::string Data::toStringUpToZero() const {
    auto end = std::find(bytes_.begin(), bytes_.end(), static_cast<unsigned char>(0));
    return std::string(bytes_.begin(), end);
}

}  // namespace cocos2d
