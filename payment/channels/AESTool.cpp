/*
 * Wraps the platform AES, base64 and MD5 helpers so the card channel works only in text. Each
 * failure the code checks for comes back as an empty string.
 */
#include "payment/channels/AESTool.h"

#include "platform/crypto/Aes128.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Md5.h"
#include "platform/foundation/Strings.h"

std::string AESTool::encryptData(const std::string& plain, const std::string& key) {
    auto cipher = crypto::Aes128::encrypt(plain, key);
    return cipher ? crypto::Base64::encode(*cipher) : std::string();
}

std::string AESTool::decryptData(const std::string& base64, const std::string& key) {
    auto cipher = crypto::Base64::decode(base64);
    if (!cipher) return {};
    auto plain = crypto::Aes128::decrypt(*cipher, key);
    // Plain text that decrypts but is not valid UTF-8 is refused too, so callers can treat any
    // non-empty result as text.
    if (!plain || !foundation::Strings::isValidUtf8(*plain)) return {};
    return *plain;
}

std::string AESTool::getMd5_32Bit_String(const std::string& text) {
    return crypto::Md5::hexDigest(text);
}

std::string AESTool::getMd5_16Bit_String(const std::string& text) {
    std::string digest = getMd5_32Bit_String(text);
    // For a 32-digit digest, substr(8, 16) keeps characters 8 to 23. A digest of any other length
    // gives an empty string.
    return digest.size() == 32 ? digest.substr(8, 16) : std::string();
}
