#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "platform/foundation/Json.h"
#include "sdk/share/ShareClient.h"

namespace {

foundation::Value shippedJson(const std::string& name) {
    std::ifstream in(std::string(VELLIMOR_SOURCE_DIR) + "/Resources/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = foundation::Json::parse(text.str());
    EXPECT_TRUE(parsed) << name << ": " << parsed.error;
    return parsed ? *parsed.value : foundation::Value();
}

std::string text(const foundation::Value& dict, const char* key) {
    return dict[key].isString() ? dict[key].string() : std::string();
}

// Every return URL the application waits for must come back on a scheme the bundle declares,
// and the bundle declares no scheme that nothing answers.
TEST(BundleFiles, DeclaredSchemesAreTheSchemesTheApplicationAnswersTo) {
    const auto info = shippedJson("Info.json");
    const auto settings = shippedJson("Settings.json");

    std::set<std::string> declared;
    ASSERT_TRUE(info["urlSchemes"].isList());
    for (const auto& scheme : info["urlSchemes"].list()) declared.insert(scheme.stringValue());

    // The wallet returns on the bundle id, messenger pay on its app id, the share client on its
    // platforms' schemes, each from the settings alone.
    std::set<std::string> answered{text(info, "bundleIdentifier"),
                                   text(settings, "messengerAppId")};
    auto& share = share::ShareClient::getInstance();
    share.configureFromSettings(settings, {});
    answered.insert(share.schemes().begin(), share.schemes().end());
    share.reset();

    EXPECT_EQ(declared, answered);
    EXPECT_EQ(declared.count(""), 0u);
}

TEST(BundleFiles, ServiceKeysHaveTheirRegisteredForms) {
    const auto settings = shippedJson("Settings.json");
    const struct {
        const char* key;
        const char* form;
    } cases[] = {
        {"analyticsAppKey", "[0-9a-fA-F]{24}"},
        {"crashReportAppKey", "[0-9a-fA-F]{32}"},
        {"qqAppId", "[0-9]+"},
        {"qqAppKey", "[0-9A-Za-z]{16}"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(std::regex_match(text(settings, c.key), std::regex(c.form)))
            << c.key << " is \"" << text(settings, c.key) << "\"";
    }
}

}  // namespace
