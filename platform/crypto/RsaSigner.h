#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crypto {

// Signs order texts with an RSA private key held in memory: SHA1withRSA (PKCS#1 v1.5), the
// signature in base64 and then given the signature escaping ("+", "/" and "=" become "%2B",
// "%2F" and "%3D"). The key is never logged or written.
class RsaSigner {
public:
    // keyText: the base64 text of a PKCS#8 DER private key (white space ignored), or PEM text.
    // Answers the escaped signature of the UTF-8 bytes of text, or none when the key does not
    // decode to an RSA private key, fails the consistency check, or signing fails.
    static std::optional<std::string> sign(std::string_view text, std::string_view keyText);
};

}  // namespace crypto
