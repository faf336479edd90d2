#pragma once

#include <string>
#include <string_view>

namespace crypto {

// MD5 digests (RFC 1321) written as text.
class Md5 {
public:
    // The digest of the bytes as 32 lower-case hexadecimal digits ("" only if OpenSSL fails).
    static std::string hexDigest(std::string_view bytes);
};

}  // namespace crypto
