#include <gtest/gtest.h>

#include "platform/crypto/Md5.h"

namespace {

struct Md5Case {
    const char* input;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Md5Case kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890"
     "12345678901234567890"
     "12345678901234567890"
     "12345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, MatchesRfc1321Vectors) {
    for (const auto& c : kRfc1321) {
        EXPECT_EQ(crypto::Md5::hexDigest(c.input), c.digest) << "input \"" << c.input << "\"";
    }
}

TEST(Md5, DigestsBytesAsGivenIncludingNulAndUtf8) {
    // Embedded NUL bytes count; the text is not cut at the first one.
    EXPECT_NE(crypto::Md5::hexDigest(std::string("a\0b", 3)), crypto::Md5::hexDigest("a"));
    std::string digest = crypto::Md5::hexDigest("订单123用户456");
    ASSERT_EQ(digest.size(), 32u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
}

}  // namespace
