#pragma once

#include <string>

// The card channel's encryption helpers: AES-128 (ECB, PKCS#7) with base64 text, and MD5
// digests as lower-case hexadecimal text.
class AESTool {
public:
    AESTool() = delete;

    // The plain text encrypted under the key text (its first 16 bytes, zero-filled when
    // shorter), as base64. Empty only if the cipher fails.
    static std::string encryptData(const std::string& plain, const std::string& key);
    // The reverse; empty for text that is not base64 of a valid cipher text under the key, or
    // whose plain text is not UTF-8.
    static std::string decryptData(const std::string& base64, const std::string& key);
    // 32 lower-case hexadecimal digits.
    static std::string getMd5_32Bit_String(const std::string& text);
    // The middle half of the 32-digit digest: characters 8 to 23.
    static std::string getMd5_16Bit_String(const std::string& text);
};
