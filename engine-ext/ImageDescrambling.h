#pragma once
// The de-scrambling step of PNG resources. Works in place, allocates nothing and touches only
// its own buffer and the constant key, so any thread may call it.

#include <cstddef>
#include <cstdint>

#include "engine-ext/DescrambleKey.h"

namespace engine_ext {

// Turns scrambled bytes back into plain ones: a keystream XOR over the first
// (size / 4) mod 65536 little-endian words, then every byte through the table.
void descrambleImageBytes(unsigned char* buffer, size_t size, const DescrambleKey& key);

}  // namespace engine_ext
