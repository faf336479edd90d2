/*
 * Converts bytes to and from Base64 text, using the 64-character alphabet and a 256-entry reverse
 * table built at compile time. encode packs each three bytes into 24 bits and writes four 6-bit
 * digits, padding a short last group with "="; decode reverses this and refuses anything
 * malformed.
 */
#include "platform/crypto/Base64.h"

#include <array>
#include <cstdint>

namespace crypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet, "=" included, maps to -1, so decode rejects it with a single
// sign check.
constexpr std::array<int8_t, 256> makeDecodeTable() {
    std::array<int8_t, 256> table{};
    for (auto& entry : table) entry = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr auto kDecode = makeDecodeTable();

}  // namespace

std::string Base64::encode(std::string_view bytes) {
    std::string text;
    // Four characters for each started group of three: 5 bytes reserve (5+2)/3*4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t group = static_cast<unsigned char>(bytes[i]) << 16 |
                         static_cast<unsigned char>(bytes[i + 1]) << 8 |
                         static_cast<unsigned char>(bytes[i + 2]);
        text.push_back(kAlphabet[group >> 18 & 63]);
        text.push_back(kAlphabet[group >> 12 & 63]);
        text.push_back(kAlphabet[group >> 6 & 63]);
        text.push_back(kAlphabet[group & 63]);
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The one or two remaining bytes go high with zeros below: "M" (77) gives digits 19 and
        // 16, "TQ", then "==".
        uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        text.push_back(kAlphabet[group >> 18 & 63]);
        text.push_back(kAlphabet[group >> 12 & 63]);
        text.push_back(rest == 2 ? kAlphabet[group >> 6 & 63] : '=');
        text.push_back('=');
    }
    return text;
}

std::optional<std::string> Base64::decode(std::string_view text) {
    // Empty text passes every check and decodes to no bytes.
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        ++padding;
        // With the size a multiple of 4 and ending in "=", it is at least 4, so this index exists.
        if (text[text.size() - 2] == '=') ++padding;
    }
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        // Only the last group may skip padding digits, which are read as zero: "TQ==" has 2
        // digits, group 19<<18 | 16<<12, and yields the single byte 77.
        size_t sextets = last ? 4 - padding : 4;
        uint32_t group = 0;
        for (size_t j = 0; j < 4; ++j) {
            int8_t value = j < sextets ? kDecode[static_cast<unsigned char>(text[i + j])] : 0;
            if (value < 0) return std::nullopt;  // "=" too, anywhere but the final padding
            group = group << 6 | static_cast<uint32_t>(value);
        }
        bytes.push_back(static_cast<char>(group >> 16));
        // Bytes beyond the real digits are not emitted: 2 digits give one byte, 3 give two.
        if (sextets > 2) bytes.push_back(static_cast<char>(group >> 8 & 0xff));
        if (sextets > 3) bytes.push_back(static_cast<char>(group & 0xff));
    }
    return bytes;
}

}  // namespace crypto
