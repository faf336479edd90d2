#pragma once
// The de-scrambling step run over a buffer in consecutive ranges, so a reader can de-scramble
// each part while it is still in the cache. Ranges give the same bytes as one run over the whole
// buffer: the keystream carries over, and both passes only look at bytes of the current range.

#include <cstddef>
#include <cstdint>

#include "engine-ext/DescrambleKernels.h"
#include "engine-ext/DescrambleKey.h"

namespace engine_ext {

class DescrambleCursor {
public:
    // size: the length the step covers (the file's length), which fixes the word count.
    // isa: the widest instructions to use (only lowered to check or time the narrower paths).
    DescrambleCursor(const DescrambleKey& key, size_t size,
                     DescrambleIsa isa = DescrambleIsa::Avx512Vbmi);

    // De-scrambles buffer[done() .. end) in place; ranges before the last one are cut to whole
    // words. buffer is the start of the whole buffer.
    void apply(unsigned char* buffer, size_t end);
    size_t done() const { return done_; }

private:
    const DescrambleKey& key_;
    size_t size_;
    size_t words_;
    uint32_t state_;
    DescrambleIsa isa_;
    size_t done_ = 0;
};

}  // namespace engine_ext
