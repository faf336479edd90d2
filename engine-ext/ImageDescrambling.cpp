/*
 * Ignores a null buffer or zero size, otherwise hands the whole buffer to a DescrambleCursor sized
 * for it.
 */
#include "engine-ext/ImageDescrambling.h"

#include "engine-ext/DescrambleCursor.h"

namespace engine_ext {

void descrambleImageBytes(unsigned char* buffer, size_t size, const DescrambleKey& key) {
    if (buffer == nullptr || size == 0) return;
    DescrambleCursor(key, size).apply(buffer, size);
}

}  // namespace engine_ext
