/*
 * Tests the process-wide Settings store: typed getters over the loaded JSON, runtime overrides,
 * refusal of missing, malformed or oversized files, and secrets looked up in an environment
 * variable before a file. SetUp turns off log echo, clears the log capture so each test searches
 * only its own lines, and loads the resource settings file. TearDown reloads that file and unsets
 * the test variable, because Settings::instance() and Bundle::main() are shared singletons and a
 * test's overrides would otherwise reach the next test. Files a test writes go into the temporary
 * folder `dir`.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Settings.h"
#include "tests/foundation/AllocationMeter.h"
#include "tests/support/TempDir.h"

using namespace foundation;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        Log::clearCapture();
        // ASSERT here stops the test if the resource file cannot load, so no test runs against an
        // empty store.
        ASSERT_TRUE(Settings::instance().load(VELLIMOR_SOURCE_DIR "/Resources/Settings.json"));
    }
    void TearDown() override {
        ::unsetenv("VELLIMOR_TEST_SECRET");
        // Reloading drops every set() override and secret configuration the test made; its result
        // is not checked here.
        Settings::instance().load(VELLIMOR_SOURCE_DIR "/Resources/Settings.json");
    }
    // Points secret "testSecret" at the given sources.
    void configureSecret(const std::string& env, const std::string& file) {
        // Replaces the whole "secrets" dictionary, so any other configured secret is dropped;
        // calling it again is how a test clears a secret already read.
        Settings::instance().set(
            "secrets", Value(ValueDict{{"testSecret", Value(ValueDict{{"env", Value(env)},
                                                                      {"file", Value(file)}})}}));
    }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(SettingsTest, ProductSettingsHaveTypedGettersAndOverrides) {
    auto& s = Settings::instance();
    EXPECT_EQ(s.string("reachabilityProbeHost"), "www.baidu.com");
    EXPECT_EQ(s.string("customerServicePhone"), "4008123456");
    // The same key answers both getters, and 4008123456 is above 2147483647, so integer() has to
    // return a type wider than a 32-bit int.
    EXPECT_EQ(s.integer("customerServicePhone"), 4008123456);
    EXPECT_EQ(s.integer("qqAppId"), 1104391552);
    const Value descramble = s.value("descramble");
    // value() hands back nested data whole: operator[] reaches a member of the dictionary and
    // list() its full 256 entries.
    ASSERT_TRUE(descramble.isDict());
    EXPECT_EQ(descramble["stateConstant"].integerValue(), 2654435769);
    EXPECT_EQ(descramble["table"].list().size(), 256u);

    EXPECT_FALSE(s.contains("noSuchSetting"));
    // A missing key gives an absent Value, an empty string and 0, which match a stored empty
    // string or zero; only contains() tells them apart.
    EXPECT_TRUE(s.value("noSuchSetting").isAbsent());
    EXPECT_EQ(s.string("noSuchSetting"), "");
    EXPECT_EQ(s.integer("noSuchSetting"), 0);

    s.set("defaultHostPrefix", Value("http://127.0.0.1:8080"));
    EXPECT_EQ(s.string("defaultHostPrefix"), "http://127.0.0.1:8080");
    // Setting an absent Value removes the key instead of storing a null.
    s.set("defaultHostPrefix", Value());
    EXPECT_FALSE(s.contains("defaultHostPrefix"));
}

TEST_F(SettingsTest, MissingOrMalformedFileLeavesNoSettings) {
    auto& s = Settings::instance();
    EXPECT_FALSE(s.load(dir.file("absent.json")));
    EXPECT_TRUE(Log::contains("settings: cannot read " + dir.file("absent.json")));
    // The failed load leaves none of what SetUp loaded.
    EXPECT_FALSE(s.contains("analyticsAppKey"));

    // The text stops after the colon, so it cannot parse; load() logs it as not a JSON object.
    ASSERT_TRUE(Sandbox::writeFileAtomically(dir.file("bad.json"), "{\"a\": "));
    EXPECT_FALSE(s.load(dir.file("bad.json")));
    EXPECT_TRUE(Log::contains("is not a JSON object"));
    EXPECT_EQ(s.string("a"), "");
}

// Settings and the bundle's Info.json, each ten times over its bytes or its values: refused
// with a log line, nothing of them taken, and what reading built bounded by the budget.
TEST_F(SettingsTest, FilesOverTheirBudgetAreRefused) {
    // Builds {"key": "x", "pad": [...]} with `bytes` p's in one string and `values` extra zeros;
    // padded("k", 3, 2) gives {"k": "x", "pad": ["ppp",0,0]}.
    auto padded = [](const std::string& key, size_t bytes, size_t values) {
        std::string text = "{\"" + key + "\": \"x\", \"pad\": [\"" + std::string(bytes, 'p') + "\"";
        for (size_t i = 0; i < values; ++i) text += ",0";
        return text + "]}";
    };
    const std::string bundle = dir.file("bundle");
    ASSERT_TRUE(Sandbox::makeDirectories(bundle));
    struct Case {
        const char* name;
        std::string text;
        // Bound for the bytes allocated while loading. The two values cases use the byte budget
        // too, because the meter counts bytes.
        size_t budget;
        std::function<bool(const std::string&)> load;  // answers whether the key was read
    } cases[] = {
        {"settings, ten times its bytes",
         padded("analyticsAppKey", 10 * budget::kSettingsFileBytes, 0), budget::kSettingsFileBytes,
         [&](const std::string& text) {
             EXPECT_TRUE(Sandbox::writeFileAtomically(dir.file("s.json"), text));
             Settings::instance().load(dir.file("s.json"));
             return Settings::instance().contains("analyticsAppKey");
         }},
        {"settings, ten times its values",
         padded("analyticsAppKey", 0, 10 * budget::kSettingsFileValues), budget::kSettingsFileBytes,
         [&](const std::string& text) {
             EXPECT_TRUE(Sandbox::writeFileAtomically(dir.file("s.json"), text));
             Settings::instance().load(dir.file("s.json"));
             return Settings::instance().contains("analyticsAppKey");
         }},
        {"bundle info, ten times its bytes",
         padded("bundleIdentifier", 10 * budget::kBundleInfoFileBytes, 0),
         budget::kBundleInfoFileBytes,
         [&](const std::string& text) {
             EXPECT_TRUE(Sandbox::writeFileAtomically(bundle + "/Info.json", text));
             // The result of load() is ignored; an empty bundleIdentifier afterwards is how
             // refusal shows.
             Bundle::main().load(bundle);
             return !Bundle::main().bundleIdentifier().empty();
         }},
        {"bundle info, ten times its values",
         padded("bundleIdentifier", 0, 10 * budget::kBundleInfoFileValues),
         budget::kBundleInfoFileBytes,
         [&](const std::string& text) {
             EXPECT_TRUE(Sandbox::writeFileAtomically(bundle + "/Info.json", text));
             Bundle::main().load(bundle);
             return !Bundle::main().bundleIdentifier().empty();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clearCapture();
        size_t built = 0;
        bool read = true;
        {
            // The meter counts only while it is in scope, so the block ends before any assertion
            // allocates.
            testsupport::AllocationMeter meter;
            read = c.load(c.text);
            built = meter.bytes();
        }
        EXPECT_FALSE(read);
        EXPECT_FALSE(Log::captured().empty());
        // A tenfold file must be refused without being read in full: what reading allocates stays
        // within four times the budget.
        EXPECT_LE(built, 4 * c.budget) << "what reading it built";
    }
    // TearDown restores only settings, so the bundle is reloaded from the resources here.
    Bundle::main().load(VELLIMOR_SOURCE_DIR "/Resources");
}

TEST_F(SettingsTest, SecretComesFromTheEnvironmentFirstThenTheFile) {
    const std::string key = "-----KEY-sk_test_4f9a-----";
    // The file holds a trailing newline; the expected value below shows it is stripped.
    ASSERT_TRUE(Sandbox::writeFileAtomically(dir.file("secret.txt"), "from-file\n"));
    configureSecret("VELLIMOR_TEST_SECRET", dir.file("secret.txt"));
    auto& s = Settings::instance();

    ::setenv("VELLIMOR_TEST_SECRET", key.c_str(), 1);
    // With both sources set, the environment value wins.
    EXPECT_EQ(s.secret("testSecret"), key);

    configureSecret("VELLIMOR_TEST_SECRET", dir.file("secret.txt"));  // forgets what was read
    ::setenv("VELLIMOR_TEST_SECRET", "", 1);                          // empty counts as unset
    EXPECT_EQ(s.secret("testSecret"), "from-file");

    // Neither secret value may appear in any captured log line.
    for (const auto& line : Log::captured()) {
        EXPECT_EQ(line.find(key), std::string::npos) << line;
        EXPECT_EQ(line.find("from-file"), std::string::npos) << line;
    }
}

TEST_F(SettingsTest, MissingSecretLogsTheSettingNotAValue) {
    auto& s = Settings::instance();
    configureSecret("VELLIMOR_TEST_SECRET", dir.file("nothing-here.txt"));
    // The log names the setting and both sources it tried, not any value.
    EXPECT_EQ(s.secret("testSecret"), std::nullopt);
    EXPECT_TRUE(
        Log::contains("settings: secret testSecret is not set (environment variable "
                      "VELLIMOR_TEST_SECRET or file " +
                      dir.file("nothing-here.txt") + ")"));

    // An empty file is no secret either.
    ASSERT_TRUE(Sandbox::writeFileAtomically(dir.file("empty.txt"), "\n"));
    // An empty variable name leaves only the file, and a file that holds just a newline counts as
    // no secret.
    configureSecret("", dir.file("empty.txt"));
    EXPECT_EQ(s.secret("testSecret"), std::nullopt);

    EXPECT_EQ(s.secret("notConfigured"), std::nullopt);
    EXPECT_TRUE(Log::contains("settings: secret notConfigured is not set (no source configured)"));

    // setSecret supplies a value even for a name with no configured source.
    s.setSecret("notConfigured", "made-by-the-test");
    EXPECT_EQ(s.secret("notConfigured"), "made-by-the-test");
}
