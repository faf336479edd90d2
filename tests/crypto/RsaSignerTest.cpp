#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/crypto/Base64.h"
#include "platform/crypto/RsaSigner.h"

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Keys are made at run time; nothing secret lives in the tests.
Key generateRsa() { return Key(EVP_RSA_gen(1024), &EVP_PKEY_free); }

std::string pkcs8Der(EVP_PKEY* key) {
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(
        EVP_PKEY2PKCS8(key), &PKCS8_PRIV_KEY_INFO_free);
    if (!info) return {};
    unsigned char* der = nullptr;
    int length = i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der);
    if (length <= 0) return {};
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

std::string pkcs8Base64(EVP_PKEY* key) { return crypto::Base64::encode(pkcs8Der(key)); }

std::string pem(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(length));
}

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool verifies(EVP_PKEY* key, const std::string& text, const std::string& signature) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    return EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key) == 1 &&
           EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(text.data()),
                            text.size()) == 1;
}

const std::string kOrder =
    "partner=\"2088011223344556\"&seller_id=\"pay@example.com\"&out_trade_no=\"A1\""
    "&subject=\"银两\"&body=\"6 银两\"&total_fee=\"6\"&service=\"mobile.securitypay.pay\"";

TEST(RsaSigner, SignsWithSha1RsaAndEscapesTheBase64) {
    Key key = generateRsa();
    ASSERT_TRUE(key);
    auto escaped = crypto::RsaSigner::sign(kOrder, pkcs8Base64(key.get()));
    ASSERT_TRUE(escaped);
    // Only letters, digits and escapes remain; "+", "/" and "=" are all escaped.
    EXPECT_EQ(escaped->find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%"),
              std::string::npos)
        << *escaped;
    // A 128-byte signature always ends its base64 in one "=".
    EXPECT_EQ(escaped->substr(escaped->size() - 3), "%3D");

    auto signature = crypto::Base64::decode(unescape(*escaped));
    ASSERT_TRUE(signature) << *escaped;
    EXPECT_EQ(signature->size(), 128u);
    EXPECT_TRUE(verifies(key.get(), kOrder, *signature));
    EXPECT_FALSE(verifies(key.get(), kOrder + " ", *signature));
    // PKCS#1 v1.5 is deterministic: the same text signs the same.
    EXPECT_EQ(crypto::RsaSigner::sign(kOrder, pkcs8Base64(key.get())), escaped);
}

TEST(RsaSigner, AcceptsKeyTextWithLineBreaksAndPem) {
    Key key = generateRsa();
    ASSERT_TRUE(key);
    std::string oneLine = pkcs8Base64(key.get());
    std::string wrapped;
    for (size_t i = 0; i < oneLine.size(); i += 64) wrapped += oneLine.substr(i, 64) + "\n";

    for (const std::string& keyText : {wrapped, oneLine + "\n", pem(key.get())}) {
        auto escaped = crypto::RsaSigner::sign(kOrder, keyText);
        ASSERT_TRUE(escaped) << keyText.substr(0, 40);
        auto signature = crypto::Base64::decode(unescape(*escaped));
        ASSERT_TRUE(signature);
        EXPECT_TRUE(verifies(key.get(), kOrder, *signature));
    }
}

// A key whose private exponent does not match its modulus and factors. Signing with the CRT
// values alone would still work, so only the consistency check can refuse it.
Key inconsistentRsa(EVP_PKEY* good) {
    Key none(nullptr, &EVP_PKEY_free);
    const char* names[] = {OSSL_PKEY_PARAM_RSA_N,         OSSL_PKEY_PARAM_RSA_E,
                           OSSL_PKEY_PARAM_RSA_D,         OSSL_PKEY_PARAM_RSA_FACTOR1,
                           OSSL_PKEY_PARAM_RSA_FACTOR2,   OSSL_PKEY_PARAM_RSA_EXPONENT1,
                           OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1};
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> build(OSSL_PARAM_BLD_new(),
                                                                          &OSSL_PARAM_BLD_free);
    std::vector<std::unique_ptr<BIGNUM, decltype(&BN_free)>> numbers;
    for (const char* name : names) {
        BIGNUM* value = nullptr;
        if (EVP_PKEY_get_bn_param(good, name, &value) != 1) return none;
        numbers.emplace_back(value, &BN_free);
        if (std::string(name) == OSSL_PKEY_PARAM_RSA_D) BN_add_word(value, 2);
        OSSL_PARAM_BLD_push_BN(build.get(), name, value);
    }
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(
        OSSL_PARAM_BLD_to_param(build.get()), &OSSL_PARAM_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* made = nullptr;
    if (EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &made, EVP_PKEY_KEYPAIR, params.get()) != 1) {
        return none;
    }
    return Key(made, &EVP_PKEY_free);
}

TEST(RsaSigner, AnswersNoneForBadKeys) {
    Key rsa = generateRsa();
    ASSERT_TRUE(rsa);
    std::string der = pkcs8Der(rsa.get());
    Key ec(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    ASSERT_TRUE(ec);
    Key broken = inconsistentRsa(rsa.get());
    ASSERT_TRUE(broken);
    std::string brokenText = pkcs8Base64(broken.get());
    ASSERT_FALSE(brokenText.empty());

    const struct {
        const char* what;
        std::string keyText;
    } cases[] = {
        {"empty", ""},
        {"not base64", "this is not a key!"},
        {"base64 of no key", crypto::Base64::encode("just some bytes that are not DER")},
        {"truncated DER", crypto::Base64::encode(der.substr(0, der.size() / 2))},
        {"trailing bytes", crypto::Base64::encode(der + "xx")},
        {"an EC key", pkcs8Base64(ec.get())},
        {"inconsistent RSA key", brokenText},
        {"PEM without body", "-----BEGIN PRIVATE KEY-----\n-----END PRIVATE KEY-----\n"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(crypto::RsaSigner::sign(kOrder, c.keyText)) << c.what;
    }
}

TEST(RsaSigner, EscapesPlusSlashAndEqualsOfTheBase64Signature) {
    Key key = generateRsa();
    ASSERT_TRUE(key);
    const std::string keyText = pkcs8Base64(key.get());
    bool sawPlus = false;
    bool sawSlash = false;
    // A 172-character base64 signature holds "+" or "/" with high odds; a few orders make
    // sure both are seen.
    for (int i = 0; i < 16; ++i) {
        const std::string order = kOrder + "&n=\"" + std::to_string(i) + "\"";
        auto escaped = crypto::RsaSigner::sign(order, keyText);
        ASSERT_TRUE(escaped);
        auto signature = crypto::Base64::decode(unescape(*escaped));
        ASSERT_TRUE(signature);
        ASSERT_TRUE(verifies(key.get(), order, *signature));

        std::string expected;
        for (char c : crypto::Base64::encode(*signature)) {
            if (c == '+') {
                expected += "%2B";
                sawPlus = true;
            } else if (c == '/') {
                expected += "%2F";
                sawSlash = true;
            } else if (c == '=') {
                expected += "%3D";
            } else {
                expected.push_back(c);
            }
        }
        EXPECT_EQ(*escaped, expected);
    }
    EXPECT_TRUE(sawPlus);
    EXPECT_TRUE(sawSlash);
}

}  // namespace
