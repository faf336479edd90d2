#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/Aes128.h"
#include "tests/crypto/HexText.h"

namespace {

using cryptotest::fromHex;
using cryptotest::toHex;

// NIST SP 800-38A, F.1.1 ECB-AES128.Encrypt.
const std::string kNistKey = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
const std::string kNistPlain = fromHex(
    "6bc1bee22e409f96e93d7e117393172a"
    "ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef"
    "f69f2445df4f9b17ad2b417be66c3710");
const std::string kNistCipher =
    "3ad77bb40d7a3660a89ecaf32466ef97"
    "f5d3d58503b9699de785895a96fdbaaf"
    "43b1cd7f598ece23881b00e3ed030688"
    "7b0c785e27e8ad3f8223207104725dd4";

TEST(Aes128, EncryptsNistEcbBlocksThenOneFullPaddingBlock) {
    auto cipher = crypto::Aes128::encrypt(kNistPlain, kNistKey);
    ASSERT_TRUE(cipher);
    ASSERT_EQ(cipher->size(), 80u);
    EXPECT_EQ(toHex(cipher->substr(0, 64)), kNistCipher);
    // A whole-block plain text gets a block of sixteen 0x10 bytes; it is what an empty text
    // encrypts to, because ECB encrypts each block on its own.
    auto empty = crypto::Aes128::encrypt("", kNistKey);
    ASSERT_TRUE(empty);
    EXPECT_EQ(cipher->substr(64), *empty);

    auto plain = crypto::Aes128::decrypt(*cipher, kNistKey);
    ASSERT_TRUE(plain);
    EXPECT_EQ(toHex(*plain), toHex(kNistPlain));
}

TEST(Aes128, PadsEdgeLengthsAndRoundTrips) {
    const struct {
        size_t length;
        size_t cipherLength;
    } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}};
    for (const auto& c : cases) {
        std::string plain(c.length, 'x');
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>('a' + i % 26);
        auto cipher = crypto::Aes128::encrypt(plain, "0123456789abcdef");
        ASSERT_TRUE(cipher) << c.length;
        EXPECT_EQ(cipher->size(), c.cipherLength) << c.length;
        auto back = crypto::Aes128::decrypt(*cipher, "0123456789abcdef");
        ASSERT_TRUE(back) << c.length;
        EXPECT_EQ(*back, plain) << c.length;
    }
}

TEST(Aes128, KeyIsTheFirstSixteenBytesZeroFilled) {
    const std::string plain = "userid=42&orderid=A1&paycardpwd=p&w=d";
    auto withKey = [&](const std::string& key) {
        return crypto::Aes128::encrypt(plain, key).value();
    };

    EXPECT_EQ(withKey("0123456789abcdefXYZ"), withKey("0123456789abcdef"));
    EXPECT_EQ(withKey("short"), withKey(std::string("short") + std::string(11, '\0')));
    EXPECT_EQ(withKey(""), withKey(std::string(16, '\0')));
    EXPECT_NE(withKey("short"), withKey("shorT"));
    EXPECT_NE(withKey("0123456789abcdef"), withKey("0123456789abcdeF"));
}

TEST(Aes128, DecryptRefusesBadLengthsAndPadding) {
    const std::string key = "0123456789abcdef";
    auto full = crypto::Aes128::encrypt(std::string(16, 'q'), key).value();

    EXPECT_FALSE(crypto::Aes128::decrypt("", key));
    EXPECT_FALSE(crypto::Aes128::decrypt(full.substr(0, 15), key));
    EXPECT_FALSE(crypto::Aes128::decrypt(full.substr(0, 17), key));

    // The first cipher block alone decrypts to a final block whose last byte is not a valid
    // padding length: 0x00, 0x11 ('q' is 0x71) and an inconsistent run.
    std::string endsInZero(15, 'a');
    endsInZero.push_back('\0');
    std::string endsTooLong(15, 'a');
    endsTooLong.push_back('\x11');
    std::string inconsistent(13, 'a');
    inconsistent += "\x03\x01\x03";  // claims three bytes of 0x03 but holds 0x01 among them
    for (const auto& lastBlock : {std::string(16, 'q'), endsInZero, endsTooLong, inconsistent}) {
        auto cipher = crypto::Aes128::encrypt(lastBlock, key).value();
        EXPECT_FALSE(crypto::Aes128::decrypt(cipher.substr(0, 16), key)) << toHex(lastBlock);
    }
    // A block that ends in a valid run of 0x02 is taken as padding, as PKCS#7 says.
    std::string validRun(14, 'a');
    validRun += "\x02\x02";
    auto cipher = crypto::Aes128::encrypt(validRun, key).value();
    EXPECT_EQ(crypto::Aes128::decrypt(cipher.substr(0, 16), key), std::string(14, 'a'));
}

}  // namespace
