/*
 * Encrypts and decrypts with AES-128 in ECB mode through OpenSSL's EVP cipher calls, both
 * directions sharing one run routine. The key text is cut or zero-filled to 16 bytes, and the key
 * copy, and on failure the output buffer, are wiped before returning. A failing step gives none
 * and clears OpenSSL's error queue.
 */
#include "platform/crypto/Aes128.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace crypto {

namespace {

constexpr size_t kBlock = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// "abc" gives a, b, c and 13 zero bytes; a 20-byte text keeps only its first 16 bytes.
std::array<unsigned char, kBlock> keyBytes(std::string_view keyText) {
    std::array<unsigned char, kBlock> key{};
    std::copy_n(keyText.begin(), std::min(keyText.size(), kBlock), key.begin());
    return key;
}

std::optional<std::string> run(std::string_view input, std::string_view keyText, bool encrypt) {
    // The output length, input size plus 16, must fit the int that the EVP calls take.
    if (input.size() > static_cast<size_t>(INT_MAX) - kBlock) return std::nullopt;
    auto key = keyBytes(keyText);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // One extra block of room, since padding adds 1 to 16 bytes: 20 bytes in gives 32 out.
    std::string out(input.size() + kBlock, '\0');
    int written = 0;
    int tail = 0;
    bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr,
                                       encrypt ? 1 : 0) == 1;
    // Padding stays on (the default): PKCS#7 on encryption, checked on decryption.
    ok = ok && EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                                reinterpret_cast<const unsigned char*>(input.data()),
                                static_cast<int>(input.size())) == 1;
    ok = ok && EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written,
                                  &tail) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        ERR_clear_error();
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    // Decryption drops the padding, so a 32-byte cipher text whose last block pads 12 bytes gives
    // 20.
    out.resize(static_cast<size_t>(written + tail));
    return out;
}

}  // namespace

std::optional<std::string> Aes128::encrypt(std::string_view plain, std::string_view keyText) {
    return run(plain, keyText, true);
}

std::optional<std::string> Aes128::decrypt(std::string_view cipher, std::string_view keyText) {
    // Refused before OpenSSL: a padded cipher text is one or more whole blocks, never empty.
    if (cipher.empty() || cipher.size() % kBlock != 0) return std::nullopt;
    return run(cipher, keyText, false);
}

}  // namespace crypto
