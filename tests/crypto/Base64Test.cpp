/*
 * Checks standard Base64 encoding and strict decoding: the RFC 4648 vectors, the + and / alphabet,
 * padding to a multiple of four with no line breaks, and a decoder that rejects malformed text as
 * a failed result.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/Base64.h"

namespace {

TEST(Base64, EncodesAndDecodesRfc4648Vectors) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(crypto::Base64::encode(c.bytes), c.text);
        EXPECT_EQ(crypto::Base64::decode(c.text), std::string(c.bytes)) << c.text;
    }
}

TEST(Base64, UsesTheStandardAlphabetForHighBytesAndRoundTripsAllBytes) {
    // The bits 111110 111111 111110 111111 give indices 62, 63, 62 and 63, which are the
    // characters + and /.
    EXPECT_EQ(crypto::Base64::encode("\xfb\xff\xbf"), "+/+/");
    EXPECT_EQ(crypto::Base64::encode("\xfb\xff"), "+/8=");
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    for (size_t length : {size_t{1}, size_t{2}, size_t{3}, size_t{100}, all.size()}) {
        // Taking the tail of the 0–255 run keeps the highest byte values in every length tried.
        std::string bytes = all.substr(all.size() - length);
        std::string text = crypto::Base64::encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(crypto::Base64::decode(text), bytes) << text;
    }
}

TEST(Base64, DecodeRefusesInvalidText) {
    const char* invalid[] = {
        "Zg",         // not a multiple of four
        "Zg=",        // padding short
        "Zm9v\n",     // line break
        "Zm9v Zm9v",  // white space
        "Zm-v",       // URL-safe alphabet
        "Zm_v",
        "Z===",  // too much padding
        "====",
        "=Zm9",      // padding first
        "Zm=v",      // padding in the middle of a group
        "Zg==Zm9v",  // padding before the last group
        "Zm9v\xc3\xa9Zg",
    };
    for (const char* text : invalid) {
        EXPECT_FALSE(crypto::Base64::decode(text)) << '"' << text << '"';
    }
    // The explicit length keeps the embedded NULs, so they reach the decoder and are refused
    // there.
    EXPECT_FALSE(crypto::Base64::decode(std::string("Zm9v\0\0\0\0", 8)));
}

}  // namespace
