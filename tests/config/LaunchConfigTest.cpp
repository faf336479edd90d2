/*
 * Checks how the launch configuration is found, read once and cached, and guarded against hostile
 * or oversized JSON, and which init_cfg and simulator_screen_size values it accepts; it also
 * checks the channel-name reader, the writable-root normaliser and string replacement. Each
 * fixture SetUp points the engine's file utilities at one shared pair of temporary bundle and
 * writable folders. LaunchConfig::purge runs before and after each test, so the next getInstance
 * rereads whatever config.json the test wrote. Log echo is off and the capture is cleared first,
 * so a test can assert exactly which lines were logged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "frameworks/runtime-src/Classes/AppDelegate.h"
#include "frameworks/runtime-src/Classes/LaunchConfig.h"
#include "frameworks/runtime-src/Classes/WritableRootProvider.h"
#include "platform/foundation/Budgets.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/TempDir.h"

namespace {

// One bundle and one writable folder for the whole program: the writable root is computed once
// per process, as in the application.
struct Folders {
    testsupport::TempDir dir;
    // dir must stay declared before bundle and writable: members are initialised in declaration
    // order, and both paths are built from it.
    std::string bundle = dir.file("bundle");
    std::string writable = dir.file("writable");
    Folders() {
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directories(writable);
    }
};

Folders& folders() {
    // A function-local static is built on first call and then shared by every test, so the folder
    // paths stay the same across tests.
    static Folders f;
    return f;
}

class LaunchConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::Log::setEcho(false);
        foundation::Log::clearCapture();
        // The bundle becomes the default resource root and a single empty search path resolves
        // names against it, so config.json is looked up in the bundle folder.
        auto* files = cocos2d::FileUtils::getInstance();
        files->setDefaultResourceRootPath(folders().bundle);
        files->setWritablePath(folders().writable);
        files->setSearchPaths({""});
        // Drops any cached instance so this test's getInstance reads its own files, not a previous
        // test's.
        LaunchConfig::purge();
    }
    void TearDown() override {
        LaunchConfig::purge();
        // remove returns false for a file the test never wrote, so the tear-down works whichever
        // copies exist.
        std::filesystem::remove(bundleConfig());
        std::filesystem::remove(writableConfig());
    }
    static std::string bundleConfig() { return folders().bundle + "/config.json"; }
    static std::string writableConfig() { return folders().writable + "/config.json"; }
    static void write(const std::string& path, const std::string& text) {
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(path, text, 0644));
    }
};

// These are the values in force when no usable file is read; KeyCase's member initialisers repeat
// them.
void expectDefaults(const LaunchConfig& c) {
    EXPECT_EQ(c.initViewSize(), cocos2d::Size(960, 640));
    EXPECT_EQ(c.viewName(), "VellimorPhone");
    EXPECT_EQ(c.entryFile(), "main.js");
    EXPECT_TRUE(c.isLandscape());
    EXPECT_FALSE(c.isWindowTop());
    EXPECT_EQ(c.consolePort(), 6050);
    EXPECT_EQ(c.uploadPort(), 6060);
    EXPECT_EQ(c.debugPort(), 5086);
    EXPECT_TRUE(c.simulatorScreenSizes().empty());
}

}  // namespace

// Both copies exist; the writable copy is read whole, so keys found only in the bundle copy, such
// as name, stay at their defaults.
TEST_F(LaunchConfigTest, WritableCopyWinsAndSearchPathsAreRestored) {
    write(bundleConfig(), R"({"init_cfg": {"entry": "bundle.js", "name": "FromBundle"}})");
    write(writableConfig(), R"({"init_cfg": {"entry": "writable.js"}})");
    auto* files = cocos2d::FileUtils::getInstance();
    files->setSearchPaths({"res", ""});
    const auto before = files->getSearchPaths();

    LaunchConfig* config = LaunchConfig::getInstance();
    EXPECT_EQ(config->entryFile(), "writable.js");
    EXPECT_EQ(config->viewName(), "VellimorPhone") << "the bundle copy must not be merged in";
    const auto after = files->getSearchPaths();
    // Reading may touch the search paths, so these checks show that the earlier paths are intact
    // and first before the exact comparison below.
    ASSERT_GE(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    // The bundle copy still resolves through the restored search paths, so the writable folder is
    // no longer searched ahead of it.
    EXPECT_EQ(files->fullPathForFilename("config.json"), bundleConfig());

    EXPECT_EQ(after, before);
}

TEST_F(LaunchConfigTest, BundleCopyIsReadWhenTheWritableFolderHasNone) {
    write(bundleConfig(), R"({"init_cfg": {"entry": "bundle.js"}})");
    EXPECT_EQ(LaunchConfig::getInstance()->entryFile(), "bundle.js");
}

// getInstance caches its first read: rewriting the file changes nothing until purge, and the
// pointer stays the same.
TEST_F(LaunchConfigTest, ReadOnceUntilPurged) {
    write(bundleConfig(), R"({"init_cfg": {"entry": "first.js"}})");
    LaunchConfig* first = LaunchConfig::getInstance();
    write(bundleConfig(), R"({"init_cfg": {"entry": "second.js"}})");
    EXPECT_EQ(LaunchConfig::getInstance(), first);
    EXPECT_EQ(LaunchConfig::getInstance()->entryFile(), "first.js");
    LaunchConfig::purge();
    EXPECT_EQ(LaunchConfig::getInstance()->entryFile(), "second.js");
}

TEST_F(LaunchConfigTest, MissingEmptyOrNonObjectFilesLeaveDefaultsSilently) {
    // The four texts stand for a missing file, an array, a JSON string and an empty object; none
    // of them may change a default or log anything.
    for (const char* text : {"", "[1, 2]", "\"text\"", "{}"}) {
        SCOPED_TRACE(text);
        LaunchConfig::purge();
        // The empty text means no file at all, so the bundle copy is removed instead of written
        // empty.
        if (*text) {
            write(bundleConfig(), text);
        } else {
            std::filesystem::remove(bundleConfig());
        }
        expectDefaults(*LaunchConfig::getInstance());
    }
    EXPECT_TRUE(foundation::Log::captured().empty());
}

TEST_F(LaunchConfigTest, ParseErrorIsLoggedWithPathAndKeepsEveryDefault) {
    // Valid keys stand before the error: they must not be applied either.
    write(writableConfig(), R"({"init_cfg": {"entry": "early.js", "width": 1, "height": 2}, )");
    // Entries parsed before the error (entry, width, height) must not be applied, so the file
    // counts as all or nothing.
    expectDefaults(*LaunchConfig::getInstance());
    const std::string expected =
        "read json file " + folders().writable + "/config.json failed because of ";
    bool found = false;
    for (const auto& line : foundation::Log::captured()) {
        // The line must begin with the expected prefix and carry some reason after it; the reason
        // text itself is not fixed.
        if (line.rfind(expected, 0) == 0 && line.size() > expected.size()) found = true;
    }
    EXPECT_TRUE(found) << "missing log line starting with: " << expected;
}

namespace {

// ",0" n times.
std::string zeros(size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += ",0";
    return text;
}

}  // namespace

TEST_F(LaunchConfigTest, HostileFilesLeaveDefaultsWithTheLogLine) {
    // 300000 unclosed brackets nest far deeper than any real file; the cases below try unbalanced
    // nesting, balanced nesting and nesting placed after a valid entry key.
    const std::string deep(300000, '[');
    struct Case {
        const char* name;
        std::string text;
        bool writable;
    } cases[] = {
        {"deep writable copy", deep, true},
        {"deep bundle copy", deep + std::string(300000, ']'), false},
        {"deep under init_cfg", "{\"init_cfg\": {\"entry\": \"x.js\", \"a\": " + deep, true},
        {"number past the double range",
         R"({"init_cfg": {"width": 5500008000000900001094162550000000000e00000300}})", false},
        {"ten times its bytes",
         R"({"init_cfg": {"entry": "x.js", "width": 1, "height": 2}, "pad": ")" +
             std::string(10 * foundation::budget::kLaunchConfigFileBytes, 'p') + "\"}",
         true},
        {"ten times its values",
         R"({"init_cfg": {"entry": "x.js", "width": 1, "height": 2}, "pad": [0)" +
             zeros(10 * foundation::budget::kLaunchConfigFileValues) + "]}",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts clean: no cached instance, no captured lines and neither copy on disk,
        // so only this case's file is read.
        LaunchConfig::purge();
        foundation::Log::clearCapture();
        std::filesystem::remove(bundleConfig());
        std::filesystem::remove(writableConfig());
        // The other copy was just removed, so getInstance reads this path, even when it is the
        // bundle copy.
        const std::string path = c.writable ? writableConfig() : bundleConfig();
        write(path, c.text);
        expectDefaults(*LaunchConfig::getInstance());
        // Every hostile case must be reported under the same "JSON text" prefix with the file's
        // full path, even the oversized ones.
        const std::string expected = "read json file " + path + " failed because of JSON text";
        auto lines = foundation::Log::captured();
        EXPECT_TRUE(
            std::any_of(lines.begin(), lines.end(),
                        [&](const std::string& line) { return line.rfind(expected, 0) == 0; }))
            << "missing log line starting with: " << expected;
    }
}

// 0e400 is zero, however large its exponent, so it is not an out-of-range number. A width without
// a height leaves the size at its default, and entry still applies.
TEST_F(LaunchConfigTest, ZeroWithALargeExponentIsANumberNotAnError) {
    write(bundleConfig(), R"({"init_cfg": {"width": 0e400, "entry": "zero.js"}})");
    EXPECT_EQ(LaunchConfig::getInstance()->entryFile(), "zero.js");
    EXPECT_EQ(LaunchConfig::getInstance()->initViewSize(), cocos2d::Size(960, 640));
    EXPECT_TRUE(foundation::Log::captured().empty());
}

// The channel file is read the same way: hostile text gives the default channel, silently.
TEST_F(LaunchConfigTest, HostileChannelFileGivesTheDefaultChannel) {
    // The channel file lives in the bundle's res folder, which the fixture does not create.
    const std::string channelFile = folders().bundle + "/res/tov_Config.json";
    std::filesystem::create_directories(folders().bundle + "/res");
    const std::string deep(300000, '[');
    // Each hostile text of the launch-config test is repeated here, with the budgets of the
    // channel file; each must give the default channel name.
    for (const std::string& text :
         {deep, "{\"channelName\": " + deep, deep + std::string(300000, ']'),
          R"({"channelName": "abc", "pad": ")" +
              std::string(10 * foundation::budget::kChannelFileBytes, 'p') + "\"}",
          R"({"channelName": "abc", "pad": [0)" +
              zeros(10 * foundation::budget::kChannelFileValues) + "]}",
          std::string(
              R"({"channelName": "abc", "n": 5500008000000900001094162550000000000e00000300})")}) {
        write(channelFile, text);
        EXPECT_EQ(AppDelegate::readChannelName(), "unknowChannel");
    }
    // A lone low-surrogate escape does not fail the file: the name is kept with that escape
    // replaced by the UTF-8 encoded replacement character, and 0e074 is read as zero.
    write(channelFile, R"({"channelName": "\udead-abc", "n": 0e074})");
    EXPECT_EQ(AppDelegate::readChannelName(), "\xEF\xBF\xBD-abc");
    std::filesystem::remove(channelFile);
    // Unlike the launch configuration, the channel reader logs nothing, even for the hostile texts
    // above.
    EXPECT_TRUE(foundation::Log::captured().empty());
}

// A size past the screen budget is left out with a line that says why; the rest still applies.
TEST_F(LaunchConfigTest, SizesPastTheScreenBudgetAreLoggedAndLeftOut) {
    // 20480 is ten times the 2048 side limit the log lines name. The over-size view size is
    // dropped, while entry and the one in-limit screen still apply.
    write(bundleConfig(), R"({"init_cfg": {"width": 20480, "height": 640, "entry": "x.js"},
                              "simulator_screen_size": [
                                  {"title": "Huge", "width": 640, "height": 20480},
                                  {"title": "Pad", "width": 2048, "height": 1536}]})");
    const LaunchConfig& config = *LaunchConfig::getInstance();
    EXPECT_EQ(config.initViewSize(), cocos2d::Size(960, 640));
    EXPECT_EQ(config.entryFile(), "x.js");
    EXPECT_EQ(config.simulatorScreenSizes(),
              std::vector<SimulatorScreenSize>{SimulatorScreenSize("Pad", 2048, 1536)});
    // The exact lines and their order are asserted: first the init_cfg size, then each refused
    // screen in file order.
    EXPECT_EQ(foundation::Log::captured(),
              (std::vector<std::string>{
                  "config.json: init_cfg: a screen of 20480x640 pixels is larger than 2048 a side; "
                  "the view keeps its size",
                  "config.json: simulator_screen_size \"Huge\": a screen of 640x20480 pixels is "
                  "larger than 2048 a side; left out"}));
}

// Each field defaults to the value expectDefaults checks, so a case sets only the fields its JSON
// should change.
struct KeyCase {
    const char* name;
    const char* json;
    cocos2d::Size size{960, 640};
    const char* viewName = "VellimorPhone";
    const char* entry = "main.js";
    bool landscape = true;
    bool windowTop = false;
    int consolePort = 6050, uploadPort = 6060, debugPort = 5086;
    std::vector<SimulatorScreenSize> screens{};
};

// Lets gtest print a parameter by its name instead of by its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Deriving from the fixture gives each parameter the same folder setup and purge.
class LaunchConfigKeys : public LaunchConfigTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(LaunchConfigKeys, AppliesTheKeyRules) {
    const KeyCase& c = GetParam();
    write(bundleConfig(), c.json);
    const LaunchConfig& config = *LaunchConfig::getInstance();
    EXPECT_EQ(config.initViewSize(), c.size);
    EXPECT_EQ(config.viewName(), c.viewName);
    EXPECT_EQ(config.entryFile(), c.entry);
    EXPECT_EQ(config.isLandscape(), c.landscape);
    EXPECT_EQ(config.isWindowTop(), c.windowTop);
    EXPECT_EQ(config.consolePort(), c.consolePort);
    EXPECT_EQ(config.uploadPort(), c.uploadPort);
    EXPECT_EQ(config.debugPort(), c.debugPort);
    EXPECT_EQ(config.simulatorScreenSizes(), c.screens);
}

// Examples: 640x960 is stored as 960x640 because the default view is landscape; width alone, a
// negative, fractional or text value, or a port of 0 or less leaves the default. 2147483647 is
// read as a port and 2147483648 is not. A size side may reach 2048 but not 2049, and 4294967296 is
// refused. Screen entries need a text title and both sides as whole numbers within 2048; any other
// entry is skipped, and the entries that remain keep their order. The lambda names each instance
// after its case, so those names must be valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Rules, LaunchConfigKeys,
    ::testing::Values(
        KeyCase{.name = "PortraitSizeIsSwapped",
                .json = R"({"init_cfg": {"width": 640, "height": 960}})",
                .size = {960, 640}},
        KeyCase{.name = "LandscapeSizeKept",
                .json = R"({"init_cfg": {"width": 1136, "height": 640}})",
                .size = {1136, 640}},
        KeyCase{.name = "OnlyWidthKeepsDefault", .json = R"({"init_cfg": {"width": 1136}})"},
        KeyCase{.name = "NegativeOrTextSizeIgnored",
                .json = R"({"init_cfg": {"width": -5, "height": 100, "name": 7}})"},
        KeyCase{.name = "FractionSizeIgnored",
                .json = R"({"init_cfg": {"width": 1136.5, "height": "640"}})"},
        KeyCase{.name = "TextsAndFlags",
                .json = R"({"init_cfg": {"name": "Pad", "entry": "boot.js", "isLandscape": false,
                            "isWindowTop": true}})",
                .viewName = "Pad",
                .entry = "boot.js",
                .landscape = false,
                .windowTop = true},
        KeyCase{.name = "FlagsOfTheWrongTypeIgnored",
                .json = R"({"init_cfg": {"isLandscape": "false", "isWindowTop": 1, "entry": 3}})"},
        KeyCase{.name = "PortsBelowOneGiveDefaults",
                .json = R"({"init_cfg": {"consolePort": 0, "debugPort": 0, "uploadPort": -5}})"},
        KeyCase{.name = "NegativeConsolePort", .json = R"({"init_cfg": {"consolePort": -5}})"},
        KeyCase{
            .name = "PortsSet",
            .json = R"({"init_cfg": {"consolePort": 7000, "debugPort": 1, "uploadPort": 65535}})",
            .consolePort = 7000,
            .uploadPort = 65535,
            .debugPort = 1},
        // The largest number of each field's type is read; one more is not.
        KeyCase{.name = "PortsUpToTheirTypesLargest",
                .json = R"({"init_cfg": {"consolePort": 2147483647, "debugPort": 2147483648}})",
                .consolePort = 2147483647},
        // Sizes are held to the screen budget: its side passes, one pixel more and ten times it
        // are refused, as is a number past the field's type.
        KeyCase{.name = "SizeUpToTheScreenBudget",
                .json = R"({"init_cfg": {"width": 2048, "height": 2048}})",
                .size = {2048, 2048}},
        KeyCase{.name = "SizeOnePixelPastTheScreenBudgetIgnored",
                .json = R"({"init_cfg": {"width": 2049, "height": 640}})"},
        KeyCase{.name = "SizeTenTimesTheScreenBudgetIgnored",
                .json = R"({"init_cfg": {"width": 1536, "height": 20480}})"},
        KeyCase{.name = "SizeOnePastItsTypesLargestIgnored",
                .json = R"({"init_cfg": {"width": 4294967296, "height": 640}})"},
        KeyCase{.name = "ScreensUpToTheScreenBudget",
                .json = R"({"simulator_screen_size": [
                            {"title": "Pad", "width": 2048, "height": 1536},
                            {"title": "Wider", "width": 2049, "height": 1536},
                            {"title": "Higher", "width": 2048, "height": 2049},
                            {"title": "TenTimes", "width": 20480, "height": 15360},
                            {"title": "Top", "width": 2147483647, "height": 1},
                            {"title": "Past", "width": 2147483648, "height": 1}]})",
                .screens = {SimulatorScreenSize("Pad", 2048, 1536)}},
        KeyCase{.name = "PortsOfTheWrongTypeIgnored",
                .json = R"({"init_cfg": {"consolePort": "7000", "debugPort": 1.5,
                            "uploadPort": 4294967296}})"},
        KeyCase{.name = "InitConfigArrayIgnoredButScreensRead",
                .json = R"({"init_cfg": [{"width": 640, "height": 960}, {"entry": "x.js"}],
                            "simulator_screen_size": [{"title": "iPhone", "width": 640,
                                                       "height": 960}]})",
                .screens = {SimulatorScreenSize("iPhone", 640, 960)}},
        KeyCase{.name = "ScreenElementsWithoutAllKeysSkipped",
                .json = R"({"simulator_screen_size": [
                            {"title": "A", "width": 1, "height": 2},
                            {"title": "NoHeight", "width": 3},
                            7,
                            {"title": 5, "width": 3, "height": 4},
                            {"title": "B", "width": -1, "height": 2.5},
                            {"title": "C", "width": 5, "height": 6}]})",
                .screens = {SimulatorScreenSize("A", 1, 2), SimulatorScreenSize("C", 5, 6)}},
        KeyCase{.name = "ScreenListThatIsAnObjectIgnored",
                .json = R"({"simulator_screen_size": {"title": "A", "width": 1, "height": 2}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Backslashes become slashes and exactly one trailing slash is ensured, so the empty string
// becomes "/".
TEST(WritableRootProviderTest, NormalisesSeparatorsAndTrailingSlash) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\data\\app", "C:/data/app/"},
        {"/var/app/", "/var/app/"},
        {"/var/app", "/var/app/"},
        {"\\\\server\\share\\", "//server/share/"},
        {"", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(WritableRootProvider::normalise(c.in), c.out) << c.in;
}

// The root is fixed at first use: a later change to the engine's writable path does not reach the
// provider already returned.
TEST(WritableRootProviderTest, InstanceIsTheEnginesWritablePathComputedOnce) {
    auto* files = cocos2d::FileUtils::getInstance();
    const std::string before = files->getWritablePath();
    WritableRootProvider* provider = WritableRootProvider::getInstance();
    EXPECT_EQ(provider->writableRoot(), WritableRootProvider::normalise(before));
    files->setWritablePath("/elsewhere");
    EXPECT_EQ(WritableRootProvider::getInstance(), provider);
    EXPECT_EQ(provider->writableRoot(), WritableRootProvider::normalise(before));
    files->setWritablePath("");
}

// The function returns a reference to the string it edited, and after each match it resumes
// searching past the inserted text.
TEST(WritableRootProviderTest, ReplaceAllResumesAfterTheReplacement) {
    struct {
        std::string text, pattern, replacement, out;
    } cases[] = {
        {"a\\b\\c", "\\", "/", "a/b/c"},
        {"aaa", "a", "aa", "aaaaaa"},  // the inserted text is never searched again
        {"abab", "ab", "", ""},
        {"xyz", "q", "r", "xyz"},
        {"abc", "", "-", "abc"},  // an empty pattern changes nothing
        {"", "a", "b", ""},
    };
    for (auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(&replaceAllInString(text, c.pattern, c.replacement), &text);
        EXPECT_EQ(text, c.out) << c.text << " / " << c.pattern;
    }
}

// A launch configuration or channel file over its budget is refused by its size: the reader is
// never handed it, so ten times the budget costs nothing to read.
TEST_F(LaunchConfigTest, FilesOverTheirBudgetAreNeverRead) {
    const std::string channelFile = folders().bundle + "/res/tov_Config.json";
    // Like the channel test above, this test creates res itself.
    std::filesystem::create_directories(folders().bundle + "/res");
    std::vector<std::string> read;
    auto* files = cocos2d::FileUtils::getInstance();
    // The reader is wrapped to record each file name it is handed, while still returning the real
    // contents.
    files->setWholeFileReader([&](const std::string& name, bool textMode) {
        read.push_back(name);
        return cocos2d::FileUtils::defaultWholeFileReader(name, textMode);
    });
    // The same text serves both readers: the launch configuration takes init_cfg.entry and the
    // channel reader takes channelName.
    const std::string entry = R"({"init_cfg": {"entry": "x.js"}, "channelName": "abc"})";
    struct Case {
        const char* name;
        std::string path;
        size_t budget;
        std::function<std::string()> load;  // what the file gives
        std::string fallback;               // what is in force without it
        std::string given;                  // what it gives when read
    } cases[] = {
        {"launch configuration", writableConfig(), foundation::budget::kLaunchConfigFileBytes,
         [] { return LaunchConfig::getInstance()->entryFile(); }, "main.js", "x.js"},
        {"channel file", channelFile, foundation::budget::kChannelFileBytes,
         [] { return AppDelegate::readChannelName(); }, "unknowChannel", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For each reader three sizes are tried: ten times the budget, one byte over it, and
        // exactly the budget.
        for (const size_t size : {10 * c.budget, c.budget + 1, c.budget}) {
            SCOPED_TRACE(size);
            LaunchConfig::purge();
            read.clear();
            // The text is padded with spaces, still valid JSON, to exactly size bytes. size must
            // be at least the 53 bytes of entry, or the unsigned subtraction wraps.
            write(c.path, entry + std::string(size - entry.size(), ' '));
            const bool over = size > c.budget;
            EXPECT_EQ(c.load(), over ? c.fallback : c.given);
            // A file within budget is read exactly once; an over-budget file is never handed to
            // the reader at all.
            EXPECT_EQ(std::count(read.begin(), read.end(), c.path), over ? 0 : 1);
        }
        std::filesystem::remove(c.path);
    }
    // Restores the default whole-file reader so later tests read files directly.
    files->setWholeFileReader(nullptr);
}
