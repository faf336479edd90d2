/*
 * Hashes bytes with MD5 through OpenSSL's one-shot EVP_Digest and writes the digest as lower-case
 * hexadecimal, two digits per byte.
 */
#include "platform/crypto/Md5.h"

#include <openssl/err.h>
#include <openssl/evp.h>

namespace crypto {

std::string Md5::hexDigest(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        ERR_clear_error();
        return {};
    }
    static const char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half first: byte 0xA5 gives "a5".
        text.push_back(hex[digest[i] >> 4]);
        text.push_back(hex[digest[i] & 0x0f]);
    }
    return text;
}

}  // namespace crypto
