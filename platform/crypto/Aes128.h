#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crypto {

// AES-128 in ECB mode with PKCS#7 padding, no initialisation vector. The key is the bytes of
// the key text: the first 16, a shorter key filled up with zero bytes.
class Aes128 {
public:
    // The cipher text (a whole number of 16-byte blocks); none only if OpenSSL fails.
    static std::optional<std::string> encrypt(std::string_view plain, std::string_view keyText);
    // The plain text; none when the length is not a whole number of blocks or the padding is bad.
    static std::optional<std::string> decrypt(std::string_view cipher, std::string_view keyText);
};

}  // namespace crypto
