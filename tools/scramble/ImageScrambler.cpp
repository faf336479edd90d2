/*
 * Converts a plain PNG into the scrambled byte layout defined by a DescrambleKey. The constructor
 * caches the key's inverse table once, and every later scramble call reuses it. scramble first
 * maps every byte through that table, then XORs little-endian 32-bit words with a state that is
 * updated from each word after it is written. scrambleFile reads the input, checks for the PNG
 * signature, scrambles the bytes in place and then writes them out atomically.
 */
#include "tools/scramble/ImageScrambler.h"

#include <filesystem>

#include "platform/foundation/Sandbox.h"

namespace tools {

ImageScrambler::ImageScrambler(const engine_ext::DescrambleKey& key)
    : key_(key), inverse_(key.inverseTable()) {}

void ImageScrambler::scramble(unsigned char* buffer, size_t size) const {
    // A null buffer is a no-op, and a size of zero leaves both loops empty.
    if (buffer == nullptr) return;
    // Substitution covers every byte, including the trailing size % 4 bytes that the word pass
    // below never touches.
    for (size_t i = 0; i < size; ++i) buffer[i] = inverse_[buffer[i]];
    // The reader's word counter is 16 bits wide; the inverse has to wrap the same way.
    const size_t words = static_cast<uint16_t>(size / 4);
    uint32_t state = key_.stateConstant;
    for (size_t k = 0; k < words; ++k) {
        unsigned char* p = buffer + 4 * k;
        uint32_t plain =
            uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        uint32_t written = plain ^ state;
        p[0] = static_cast<unsigned char>(written);
        p[1] = static_cast<unsigned char>(written >> 8);
        p[2] = static_cast<unsigned char>(written >> 16);
        p[3] = static_cast<unsigned char>(written >> 24);
        // Each 16-bit half of the written word is multiplied and offset in wrapping 32-bit
        // arithmetic.
        uint32_t a = (written & 0xFFFFu) * key_.multiplier + key_.addend;
        uint32_t b = (written >> 16) * key_.multiplier + key_.addend;
        // The next state joins the high half of b with the high half of a, then XORs in
        // stateConstant.
        state = ((b & 0xFFFF0000u) | (a >> 16)) ^ key_.stateConstant;
    }
}

bool ImageScrambler::hasPngSignature(const std::string& bytes) {
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    return bytes.size() >= 8 && bytes.compare(0, 8, signature, 8) == 0;
}

bool ImageScrambler::scrambleFile(const std::string& in, const std::string& out,
                                  std::string& error) const {
    std::string bytes;
    if (!foundation::Sandbox::readFile(in, bytes)) {
        error = "cannot read " + in;
        return false;
    }
    if (!hasPngSignature(bytes)) {
        error = in + " is not a plain PNG file (already scrambled?)";
        return false;
    }
    scramble(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    std::filesystem::path parent = std::filesystem::path(out).parent_path();
    std::error_code ec;
    // Directory-creation errors are ignored here; a missing directory shows up as a write failure
    // below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!foundation::Sandbox::writeFileAtomically(out, bytes, 0644)) {
        error = "cannot write " + out;
        return false;
    }
    return true;
}

}  // namespace tools
