/*
 * Tests for the netWork helpers: the reachability status and the device identifier kept in the
 * keychain. The status test sets the probe host in Settings before each call, then checks the
 * number returned and the single log line. The identifier tests reach the keychain through
 * Keychain::standard() inside the fixture's sandbox. They seed it with items, damaged files or a
 * blocked folder, call AccessToUniqueIdentification, and compare its answer, its log lines and
 * what the keychain holds afterwards.
 */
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
        // The host changes between calls with no reset of netWork, so each call must read the
        // setting again. A monitor kept from the first call would give the first host's status.
        foundation::Settings::instance().set("reachabilityProbeHost", c.host);
        foundation::Log::clearCapture();
        EXPECT_EQ(netWork::getCurrentNetworkStatus(), c.status) << c.host;
        // Each call logs exactly one line: the fixed star prefix followed by the status number.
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
    // On an empty keychain, the first call logs the store result 1 and then the identifier, each
    // after the same prefix. Later calls log only the identifier line.
    std::string first = netWork::AccessToUniqueIdentification();
    EXPECT_TRUE(security::DeviceIdentifier::isWellFormed(first)) << first;
    EXPECT_EQ(foundation::Log::captured(),
              (std::vector<std::string>{"存入钥匙串1", "存入钥匙串" + first}));

    auto item = keychain().find(netWork::kIdentifierAccount);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->generic, first);
    // The identifier is kept in the generic field of the item for kIdentifierAccount, with no
    // service set, and it equals DeviceIdentifier's value.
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

// Whatever damage the keychain file holds, the answer is the stored identifier when its item
// is intact, and otherwise an identifier of the usual form; the damaged bytes are kept beside.
TEST_F(DeviceId, DamagedKeychainNeverCostsTheIdentifierNorGivesAMalformedOne) {
    const std::string stored = "942875296b543a5d4601a152869945b932538415";
    const std::string account = netWork::kIdentifierAccount;
    // Builds one keychain item as JSON text, with the generic value spliced in raw. That lets it
    // be a quoted string, nested arrays, NaN or a bad byte.
    auto item = [](const std::string& who, const std::string& generic) {
        return R"({"class": "genp", "account": ")" + who + R"(", "generic": )" + generic + "}";
    };
    std::string deep = "1";
    // Wraps 1 in 600 levels of arrays, so the neighbour item is nested 600 deep.
    for (int i = 0; i < 600; ++i) deep = "[" + deep + "]";
    const std::string intact = item(account, "\"" + stored + "\"");
    const struct {
        const char* name;
        std::string text;
        bool keepsStored;
    } cases[] = {
        {"neighbour truncated",
         R"({"items": [)" + intact + ", " + item("b", "\"xy\"").substr(0, 35), true},
        {"neighbour nested 600 deep", R"({"items": [)" + intact + ", " + item("b", deep) + "]}",
         true},
        {"neighbour holding NaN", R"({"items": [)" + item("b", "NaN") + ", " + intact + "]}", true},
        {"neighbour not UTF-8", R"({"items": [)" + item("b", "\"\xFF\"") + ", " + intact + "]}",
         true},
        {"identifier truncated",
         R"({"items": [)" + item("b", "\"xy\"") + ", " + intact.substr(0, 70), false},
        {"identifier holding NaN", R"({"items": [)" + item(account, "NaN") + "]}", false},
        {"identifier not UTF-8",
         R"({"items": [)" +
             item(account, "\"" + stored.substr(0, 20) + "\xFF" + stored.substr(21) + "\"") + "]}",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh keychain folder that holds only the damaged file.
        fs::remove_all(foundation::Sandbox::current().keychain());
        ASSERT_TRUE(
            foundation::Sandbox::makeDirectories(foundation::Sandbox::current().keychain()));
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(keychain().path(), c.text));
        foundation::Log::clearCapture();

        std::string answer = netWork::AccessToUniqueIdentification();
        EXPECT_TRUE(security::DeviceIdentifier::isWellFormed(answer)) << answer;
        // The answer equals the stored identifier exactly when its item was intact. A new store,
        // logged with result 1, happens exactly when it was not.
        EXPECT_EQ(answer == stored, c.keepsStored) << answer;
        EXPECT_EQ(logCount("存入钥匙串1"), c.keepsStored ? 0u : 1u);
        // A second call must give the same answer, and the keychain must now hold that answer
        // intact.
        EXPECT_EQ(netWork::AccessToUniqueIdentification(), answer) << "the same at every call";
        EXPECT_EQ(keychain().intactStringForKey(account), answer);
        if (!c.keepsStored) {
            std::string kept;
            // When the file was replaced, its old text is found unchanged at the keychain path
            // with .damaged appended.
            ASSERT_TRUE(foundation::Sandbox::readFile(keychain().path() + ".damaged", kept));
            EXPECT_EQ(kept, c.text) << "the damaged text is kept beside";
        }
    }
}

TEST_F(DeviceId, AnEmptyOrMissingTextIsReplacedInTheSameItem) {
    // An empty string and an absent generic value are both treated as no identifier at all.
    const std::optional<std::string> emptyTexts[] = {std::string(), std::nullopt};
    for (const auto& text : emptyTexts) {
        fs::remove_all(foundation::Sandbox::current().keychain());
        ASSERT_TRUE(
            foundation::Sandbox::makeDirectories(foundation::Sandbox::current().keychain()));
        ASSERT_TRUE(keychain().add({netWork::kIdentifierAccount, text, {}}));
        foundation::Log::clearCapture();

        std::string identifier = netWork::AccessToUniqueIdentification();
        // The replacement is DeviceIdentifier's value, stored back into the item for the same
        // account.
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
    // A regular file at the folder's path makes every store fail.
    std::ofstream(folder) << "not a folder";

    std::string first = netWork::AccessToUniqueIdentification();
    EXPECT_TRUE(security::DeviceIdentifier::isWellFormed(first));
    // A failed store logs the result 0, yet the call still returns a well-formed identifier.
    EXPECT_EQ(logCount("存入钥匙串0"), 1u);
    EXPECT_FALSE(keychain().find(netWork::kIdentifierAccount));

    foundation::Log::clearCapture();
    // Each call tries the store again and logs 0 once more. The answer stays the one
    // DeviceIdentifier gives.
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
