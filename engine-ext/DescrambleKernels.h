#pragma once
// The two passes of the de-scrambling step for each instruction set. Each word's keystream state
// is computed from the stored word before it alone, so the word pass runs many words at once.

#include <cstddef>
#include <cstdint>

#include "engine-ext/DescrambleKey.h"

namespace engine_ext {

// Widest vector instructions the step may use. Lower it to reach the paths of machines that
// lack the wider ones; the step never goes above what the processor has.
enum class DescrambleIsa { Portable, Avx2, Avx512Vbmi };

// What this processor runs.
DescrambleIsa bestDescrambleIsa();
const char* descrambleIsaName(DescrambleIsa isa);

namespace kernels {

// The keystream state that follows a stored word.
inline uint32_t nextState(uint32_t stored, const DescrambleKey& key) {
    const uint32_t a = (stored & 0xFFFFu) * key.multiplier + key.addend;
    const uint32_t b = (stored >> 16) * key.multiplier + key.addend;
    return ((b & 0xFFFF0000u) | (a >> 16)) ^ key.stateConstant;
}

// Both passes over `words` little-endian words at p, the first one XORed with state. Answers
// the state for the word after the last one.
uint32_t wordsThenTable(unsigned char* p, size_t words, uint32_t state, const DescrambleKey& key,
                        DescrambleIsa isa);

// The byte pass alone.
void table(unsigned char* p, size_t size, const DescrambleKey& key, DescrambleIsa isa);

}  // namespace kernels

}  // namespace engine_ext
