/*
 * Converts between bytes and lowercase hexadecimal text for the crypto test vectors.
 */
#pragma once
// Hexadecimal helpers for the crypto test vectors.

#include <string>
#include <string_view>

namespace cryptotest {

inline std::string fromHex(std::string_view hex) {
    std::string bytes;
    // A trailing odd digit is dropped, and std::stoi throws on a pair that is not hexadecimal.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

inline std::string toHex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (char c : bytes) {
        // Each byte goes through unsigned char so that bytes of 0x80 and above index the digits
        // correctly.
        auto b = static_cast<unsigned char>(c);
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0x0f]);
    }
    return hex;
}

}  // namespace cryptotest
