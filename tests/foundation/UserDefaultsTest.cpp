#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TempDir.h"

using namespace foundation;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        Log::clearCapture();
        Bundle::main().load(VELLIMOR_SOURCE_DIR "/Resources");
        ASSERT_TRUE(Sandbox::current().setHome(home.path()));
        UserDefaults::standard().reload();
    }
    std::string readFile() {
        std::string text;
        Sandbox::readFile(UserDefaults::standard().filePath(), text);
        return text;
    }
    testsupport::TempDir home;
};

}  // namespace

TEST_F(UserDefaultsTest, ValuesSurviveAReloadInTheirOwnFile) {
    auto& d = UserDefaults::standard();
    EXPECT_TRUE(d.objectForKey("kORDERURL_PREFIX").isAbsent());
    EXPECT_EQ(d.stringForKey("kORDERURL_PREFIX"), std::nullopt);

    EXPECT_TRUE(d.setObject("kORDERURL_PREFIX", Value("http://pay.example.com")));
    EXPECT_TRUE(d.setObject("count", Value(3)));
    EXPECT_TRUE(d.setObject("nested", Value(ValueDict{{"a", Value(ValueList{Value(1.5)})}})));
    EXPECT_TRUE(d.setObject("gone", Value("x")));
    EXPECT_TRUE(d.removeObject("gone"));
    d.reload();

    EXPECT_EQ(d.stringForKey("kORDERURL_PREFIX"), "http://pay.example.com");
    EXPECT_EQ(d.objectForKey("count"), Value(3));
    EXPECT_EQ(d.stringForKey("count"), "3");
    EXPECT_EQ(d.objectForKey("nested")["a"].list()[0], Value(1.5));
    EXPECT_TRUE(d.objectForKey("gone").isAbsent());
    EXPECT_EQ(d.stringForKey("nested"), std::nullopt);

    std::string expectedPath =
        home.path() + "/Library/Preferences/" + Bundle::main().bundleIdentifier() + ".json";
    EXPECT_EQ(d.filePath(), expectedPath);
    struct stat st {};
    ASSERT_EQ(::stat(expectedPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The atomic write leaves no temporary file behind.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(home.path() + "/Library/Preferences")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(UserDefaultsTest, AnotherSandboxHasItsOwnDefaults) {
    auto& d = UserDefaults::standard();
    ASSERT_TRUE(d.setObject("k", Value("first")));
    testsupport::TempDir other;
    ASSERT_TRUE(Sandbox::current().setHome(other.path()));
    EXPECT_TRUE(d.objectForKey("k").isAbsent());
    ASSERT_TRUE(Sandbox::current().setHome(home.path()));
    EXPECT_EQ(d.stringForKey("k"), "first");
}

TEST_F(UserDefaultsTest, CorruptFileGivesEmptyDefaultsAndIsKeptUntilAValueIsSet) {
    auto& d = UserDefaults::standard();
    for (std::string corrupt :
         {std::string("{\"k\": "), std::string("[1,2]"), std::string("\x00\x01garbage", 9)}) {
        Log::clearCapture();
        ASSERT_TRUE(Sandbox::writeFileAtomically(d.filePath(), corrupt));
        d.reload();
        EXPECT_TRUE(d.objectForKey("k").isAbsent());
        auto lines = Log::captured();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("user defaults: ignoring unreadable " + d.filePath()),
                  std::string::npos)
            << lines[0];
        EXPECT_EQ(readFile(), corrupt);  // reading alone rewrites nothing
    }
    EXPECT_TRUE(d.setObject("k", Value("v")));
    d.reload();
    EXPECT_EQ(d.stringForKey("k"), "v");
}

TEST_F(UserDefaultsTest, UnwritableFolderKeepsTheValueInMemoryAndAnswersFalse) {
    auto& d = UserDefaults::standard();
    ASSERT_TRUE(d.setObject("kept", Value("old")));
    // A plain file where the folder should be stops every write, whoever runs the test.
    std::string prefs = home.path() + "/Library/Preferences";
    std::filesystem::rename(prefs, prefs + ".saved");
    ASSERT_TRUE(Sandbox::writeFileAtomically(prefs, "not a folder"));
    Log::clearCapture();

    EXPECT_FALSE(d.setObject("kORDERURL_PREFIX", Value("http://new")));
    EXPECT_EQ(d.stringForKey("kORDERURL_PREFIX"), "http://new");
    EXPECT_EQ(d.stringForKey("kept"), "old");
    EXPECT_TRUE(Log::contains("user defaults: cannot create " + prefs)) << Log::captured().size();
    EXPECT_FALSE(d.synchronize());

    // What was on disk is untouched.
    std::filesystem::remove(prefs);
    std::filesystem::rename(prefs + ".saved", prefs);
    d.reload();
    EXPECT_EQ(d.stringForKey("kept"), "old");
    EXPECT_TRUE(d.objectForKey("kORDERURL_PREFIX").isAbsent());
}

TEST_F(UserDefaultsTest, ReadOnlyFolderAnswersFalse) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    auto& d = UserDefaults::standard();
    std::string prefs = home.path() + "/Library/Preferences";
    ASSERT_EQ(::chmod(prefs.c_str(), 0500), 0);
    EXPECT_FALSE(d.setObject("k", Value("v")));
    EXPECT_EQ(d.stringForKey("k"), "v");
    EXPECT_TRUE(Log::contains("cannot write " + d.filePath()));
}
