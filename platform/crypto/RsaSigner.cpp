/*
 * Signs text with an RSA private key: sign chooses PEM or base64 DER loading by whether the key
 * text contains "-----BEGIN", refuses a key that is not RSA or fails OpenSSL's check, signs with
 * SHA-1, then base64-encodes and escapes the signature. Each OpenSSL object is held by a
 * unique_ptr with its free function, and the DER path wipes its whitespace-free copy and the
 * decoded bytes. Every failure gives none, and the OpenSSL error queue is cleared on every path.
 */
#include "platform/crypto/RsaSigner.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cctype>
#include <climits>
#include <memory>

#include "platform/crypto/Base64.h"
#include "platform/foundation/Url.h"

namespace crypto {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Never ask for a passphrase: an encrypted key simply fails to load.
int noPassphrase(char*, int, int, void*) { return 0; }

Key loadPem(std::string_view keyText) {
    Key key(nullptr, &EVP_PKEY_free);
    // BIO_new_mem_buf takes an int length.
    if (keyText.size() > static_cast<size_t>(INT_MAX)) return key;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(keyText.data(), static_cast<int>(keyText.size())), &BIO_free);
    // Reads the first private key in the text; none found, or one that fails to read, leaves key
    // empty.
    if (bio) key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, &noPassphrase, nullptr));
    return key;
}

Key loadDer(std::string_view keyText) {
    Key key(nullptr, &EVP_PKEY_free);
    std::string compact;
    compact.reserve(keyText.size());
    // White space is dropped because Base64::decode refuses it, so line-broken key text still
    // decodes.
    for (char c : keyText) {
        if (!std::isspace(static_cast<unsigned char>(c))) compact.push_back(c);
    }
    auto der = Base64::decode(compact);
    OPENSSL_cleanse(compact.data(), compact.size());
    // d2i_AutoPrivateKey takes a long length.
    if (!der || der->empty() || der->size() > static_cast<size_t>(LONG_MAX)) return key;
    const auto* begin = reinterpret_cast<const unsigned char*>(der->data());
    const unsigned char* cursor = begin;
    // The call advances cursor past the bytes it read, which the trailing-byte check below relies
    // on.
    key.reset(d2i_AutoPrivateKey(nullptr, &cursor, static_cast<long>(der->size())));
    // Trailing bytes after the key mean the text is not one key.
    if (key && cursor != begin + der->size()) key.reset();
    OPENSSL_cleanse(der->data(), der->size());
    return key;
}

bool consistent(EVP_PKEY* key) {
    // Other key types are refused before EVP_PKEY_check tests the key's own consistency.
    if (EVP_PKEY_is_a(key, "RSA") != 1) return false;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr), &EVP_PKEY_CTX_free);
    return ctx && EVP_PKEY_check(ctx.get()) == 1;
}

std::optional<std::string> signature(std::string_view text, EVP_PKEY* key) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key) != 1) {
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    size_t length = 0;
    // This first call, with no buffer, only reports the largest signature length; the second
    // writes the signature and may lower length, hence the resize.
    if (EVP_DigestSign(ctx.get(), nullptr, &length, data, text.size()) != 1) return std::nullopt;
    std::string bytes(length, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(bytes.data()), &length, data,
                       text.size()) != 1) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

}  // namespace

std::optional<std::string> RsaSigner::sign(std::string_view text, std::string_view keyText) {
    Key key =
        keyText.find("-----BEGIN") != std::string_view::npos ? loadPem(keyText) : loadDer(keyText);
    std::optional<std::string> result;
    if (key && consistent(key.get())) {
        // The raw signature bytes are base64-encoded, then escaped for the signature.
        if (auto bytes = signature(text, key.get()))
            result = foundation::Url::escapeForSignature(Base64::encode(*bytes));
    }
    // Failures leave errors on the thread's OpenSSL queue; nobody else should read them.
    ERR_clear_error();
    return result;
}

}  // namespace crypto
