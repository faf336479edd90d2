#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/netWork.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Settings.h"
#include "platform/security/DeviceIdentifier.h"
#include "platform/security/Keychain.h"
#include "tests/services/ServicesFixture.h"

namespace fs = std::filesystem;

namespace {

using servicestest::ServicesFixture;

class NetWorkStatus : public ServicesFixture {};

TEST_F(NetWorkStatus, ReadsTheProbeHostAfreshAtEveryCall) {
    const struct {
        const char* host;
        int status;
    } cases[] = {
        {"localhost", 4},             // reached, not over a cellular interface
        {"127.0.0.1", 4},             //
        {"no-such-host.invalid", 0},  // the name does not resolve
        {"", 0},                      // no host: the monitor cannot be made
    };
    for (const auto& c : cases) {
        foundation::Settings::instance().set("reachabilityProbeHost", c.host);
        foundation::Log::clearCapture();
        EXPECT_EQ(netWork::getCurrentNetworkStatus(), c.status) << c.host;
        EXPECT_EQ(foundation::Log::captured(),
                  std::vector<std::string>{"*******************" + std::to_string(c.status)})
            << c.host;
    }
}

class DeviceId : public ServicesFixture {
protected:
    static security::Keychain keychain() { return security::Keychain::standard(); }
    static std::string deviceIdentifier() { return security::DeviceIdentifier::standard().value(); }
};

TEST_F(DeviceId, FirstCallStoresTheDeviceIdentifierLaterCallsOnlyReadIt) {
    std::string first = netWork::AccessToUniqueIdentification();
    EXPECT_TRUE(security::DeviceIdentifier::isWellFormed(first)) << first;
    EXPECT_EQ(foundation::Log::captured(),
              (std::vector<std::string>{"存入钥匙串1", "存入钥匙串" + first}));

    auto item = keychain().find(netWork::kIdentifierAccount);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->generic, first);
    EXPECT_FALSE(item->service) << "the item has no service attribute";
    EXPECT_EQ(first, deviceIdentifier());

    foundation::Log::clearCapture();
    EXPECT_EQ(netWork::AccessToUniqueIdentification(), first);
    EXPECT_EQ(foundation::Log::captured(), std::vector<std::string>{"存入钥匙串" + first});
}

TEST_F(DeviceId, StoredTextIsReturnedAsStoredWhateverItsForm) {
    // An identifier kept by an earlier version of the game.
    ASSERT_TRUE(keychain().add({netWork::kIdentifierAccount, std::string("OLD-id 42"), {}}));
    EXPECT_EQ(netWork::AccessToUniqueIdentification(), "OLD-id 42");
    EXPECT_EQ(foundation::Log::captured(), std::vector<std::string>{"存入钥匙串OLD-id 42"});
    EXPECT_EQ(keychain().find(netWork::kIdentifierAccount)->generic, "OLD-id 42");
}

TEST_F(DeviceId, AnEmptyOrMissingTextIsReplacedInTheSameItem) {
    const std::optional<std::string> emptyTexts[] = {std::string(), std::nullopt};
    for (const auto& text : emptyTexts) {
        fs::remove_all(foundation::Sandbox::current().keychain());
        ASSERT_TRUE(
            foundation::Sandbox::makeDirectories(foundation::Sandbox::current().keychain()));
        ASSERT_TRUE(keychain().add({netWork::kIdentifierAccount, text, {}}));
        foundation::Log::clearCapture();

        std::string identifier = netWork::AccessToUniqueIdentification();
        EXPECT_EQ(identifier, deviceIdentifier());
        EXPECT_EQ(foundation::Log::captured(),
                  (std::vector<std::string>{"存入钥匙串1", "存入钥匙串" + identifier}));
        EXPECT_EQ(keychain().find(netWork::kIdentifierAccount)->generic, identifier);
    }
}

TEST_F(DeviceId, RefusedStoreStillAnswersAndTriesAgainNextTime) {
    // A file where the keychain's folder should be: nothing can be stored, even by root.
    std::string folder = foundation::Sandbox::current().keychain();
    fs::remove_all(folder);
    std::ofstream(folder) << "not a folder";

    std::string first = netWork::AccessToUniqueIdentification();
    EXPECT_TRUE(security::DeviceIdentifier::isWellFormed(first));
    EXPECT_EQ(logCount("存入钥匙串0"), 1u);
    EXPECT_FALSE(keychain().find(netWork::kIdentifierAccount));

    foundation::Log::clearCapture();
    EXPECT_EQ(netWork::AccessToUniqueIdentification(), first)
        << "the device identifier component keeps its answer";
    EXPECT_EQ(logCount("存入钥匙串0"), 1u);

    // Once the keychain works again the identifier is stored.
    fs::remove(folder);
    ASSERT_TRUE(foundation::Sandbox::makeDirectories(folder));
    foundation::Log::clearCapture();
    EXPECT_EQ(netWork::AccessToUniqueIdentification(), first);
    EXPECT_EQ(logCount("存入钥匙串1"), 1u);
    EXPECT_EQ(keychain().find(netWork::kIdentifierAccount)->generic, first);
}

}  // namespace
