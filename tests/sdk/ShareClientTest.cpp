/*
 * Checks that the shared ShareClient builds its URL schemes from the product settings and the
 * bundle file, answers open-URL requests only for those schemes, and records each URL it handles.
 * The fixture resets the singleton before and after each test so no configuration carries over. It
 * also clears the log capture so Log::contains sees only the test's own lines. The tests pin down
 * scheme matching, the qqScheme hex form and the precedence of settings over the bundle, case by
 * case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "sdk/share/ShareClient.h"

using share::ShareClient;

namespace {

// Uses EXPECT rather than ASSERT because the helper returns a value; a missing or unparsable file
// gives an empty Value, so the tests then fail on their comparisons.
foundation::Value productSettings() {
    std::string text;
    EXPECT_TRUE(
        foundation::Sandbox::readFile(VELLIMOR_SOURCE_DIR "/Resources/Settings.json", text));
    auto parsed = foundation::Json::parse(text);
    EXPECT_TRUE(parsed);
    return parsed ? *parsed.value : foundation::Value();
}

// Collects the bundle's urlSchemes list in file order; an unparsable file gives an empty list.
std::vector<std::string> bundleSchemes() {
    std::string text;
    EXPECT_TRUE(foundation::Sandbox::readFile(VELLIMOR_SOURCE_DIR "/Resources/Info.json", text));
    std::vector<std::string> out;
    if (auto parsed = foundation::Json::parse(text)) {
        for (const auto& s : (*parsed.value)["urlSchemes"].list()) out.push_back(s.stringValue());
    }
    return out;
}

class ShareOpenUrl : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::Log::setEcho(false);
        foundation::Log::clearCapture();
        ShareClient::getInstance().reset();
        ShareClient::getInstance().configureFromSettings(productSettings(), bundleSchemes());
    }
    void TearDown() override { ShareClient::getInstance().reset(); }
};

}  // namespace

TEST_F(ShareOpenUrl, SchemesDeriveFromTheSettings) {
    const std::vector<std::string> expected = {"wx1d5a8e6c0b7f2a93", "tencent1104391552",
                                               "QQ41D3AD80", "wb2045436852"};
    EXPECT_EQ(ShareClient::getInstance().schemes(), expected);
}

TEST_F(ShareOpenUrl, AnswersOnlyForItsOwnSchemesAndKeepsThoseUrls) {
    // A URL is handled only when the text before "://" equals a configured scheme, ignoring case.
    // One extra or one missing character, another scheme, no "://" at all, an empty text or an
    // empty scheme are all refused.
    struct {
        std::string url;
        bool handled;
    } cases[] = {
        {"wx1d5a8e6c0b7f2a93://platformId=wechat", true},
        {"WX1D5A8E6C0B7F2A93://oauth?code=1", true},
        {"tencent1104391552://qzapp/mqzone/0?access_token=SECRET123", true},
        {"qq41d3ad80://response_from_qq?source=qq", true},
        {"wb2045436852://response?id=1", true},
        {"com.kd.orvatvellimor://safepay/?resultStatus=9000", false},
        {"wx1d5a8e6c0b7f2a93x://pay", false},
        {"tencent110439155://x", false},
        {"http://wx1d5a8e6c0b7f2a93/", false},
        {"wx1d5a8e6c0b7f2a93", false},
        {"", false},
        {":wx1d5a8e6c0b7f2a93", false},
    };
    std::vector<std::string> kept;
    for (const auto& c : cases) {
        EXPECT_EQ(ShareClient::getInstance().handleOpenURL(c.url), c.handled) << c.url;
        if (c.handled) kept.push_back(c.url);
    }
    // handledUrls holds the handled URLs whole and in call order; refused URLs are not recorded.
    EXPECT_EQ(ShareClient::getInstance().handledUrls(), kept);
    // Return URLs carry tokens: only scheme and host reach the log.
    EXPECT_FALSE(foundation::Log::contains("SECRET123"));
    EXPECT_TRUE(foundation::Log::contains("tencent1104391552://qzapp"));
}

TEST_F(ShareOpenUrl, QqSchemeIsTheAppIdInEightHexDigits) {
    struct {
        const char* id;
        const char* scheme;
    } cases[] = {{"1104391552", "QQ41D3AD80"},
                 {"123", "QQ0000007B"},
                 {"4294967295", "QQFFFFFFFF"},
                 {"4294967296", ""},
                 {"12a", ""},
                 {"", ""},
                 {"-1", ""}};
    // The id is read as an unsigned decimal that must fit 32 bits and written as QQ plus eight
    // upper-case hex digits: 123 is 0x7B, giving QQ0000007B. Overflow, non-digits, an empty id or
    // a sign give an empty scheme.
    for (const auto& c : cases) EXPECT_EQ(ShareClient::qqScheme(c.id), c.scheme) << c.id;
}

TEST_F(ShareOpenUrl, WeiboKeyFromSettingsWinsOverTheBundle) {
    foundation::Value settings = productSettings();
    settings.dict()["weiboAppKey"] = "999";
    ShareClient::getInstance().configureFromSettings(settings, bundleSchemes());
    EXPECT_TRUE(ShareClient::getInstance().handleOpenURL("wb999://response"));
    EXPECT_FALSE(ShareClient::getInstance().handleOpenURL("wb2045436852://response"));

    // Three empty strings leave no scheme at all, so even the key taken from the settings stops
    // matching.
    ShareClient::getInstance().configure("", "", "");
    EXPECT_TRUE(ShareClient::getInstance().schemes().empty());
    EXPECT_FALSE(ShareClient::getInstance().handleOpenURL("wb999://response"));
}
