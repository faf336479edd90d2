#pragma once
// The asset pipeline's scrambling step for PNG resources: the exact inverse of the engine
// reader's de-scrambling, so a file read back through the engine comes out as it was.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine-ext/DescrambleKey.h"

namespace tools {

class ImageScrambler {
public:
    explicit ImageScrambler(const engine_ext::DescrambleKey& key);

    // In place: every byte through the inverse table, then the first (size / 4) mod 65536 words
    // XORed with a keystream fed back from each word as written.
    void scramble(unsigned char* buffer, size_t size) const;

    static bool hasPngSignature(const std::string& bytes);
    // Reads a plain PNG, scrambles it and writes it atomically to out (which may be the input).
    // Input that is not a plain PNG is refused, so a file is never scrambled twice.
    bool scrambleFile(const std::string& in, const std::string& out, std::string& error) const;

private:
    engine_ext::DescrambleKey key_;
    std::array<uint8_t, 256> inverse_;
};

}  // namespace tools
