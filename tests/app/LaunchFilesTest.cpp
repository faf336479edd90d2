// The files a launch writes: the crash-report state in one durable write, and nothing written
// into what is not a regular file.

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "frameworks/runtime-src/Classes/LaunchConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Settings.h"
#include "sdk/umeng/MobClickCpp.h"
#include "tests/app/AppShellFixture.h"

namespace fs = std::filesystem;
using apptest::AppShellFixture;

namespace {

// Relative to the sandbox home; used both by the single-write test's folder and by the
// special-file cases.
const char* kStatePath = "Library/CrashReport/state.json";

// Counts the durable writes of a file: each one makes a temporary file of its own name beside it
// (renames into place are not counted: the kernel folds repeated ones into one event).
class WriteWatch {
public:
    // Nonblocking, so writesOf can drain the queue and stop once no event is left; only creations
    // directly inside the folder are seen, so the folder must exist and the watch must be made
    // before the writes happen.
    explicit WriteWatch(const std::string& folder) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
    }
    ~WriteWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    // False when inotify could not be set up, in which case writesOf would count zero.
    bool ok() const { return fd_ >= 0; }
    int writesOf(const std::string& name) {
        int count = 0;
        // Aligned so each record can be read in place as an inotify_event.
        alignas(inotify_event) char buffer[65536];
        ssize_t n;
        // Ends when the nonblocking descriptor has nothing left and read returns -1.
        while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + n;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                // rfind at position 0 is a starts-with test: "state.json.tmp-123" counts,
                // "other.json.tmp-1" does not.
                if (event->len > 0 && std::string(event->name).rfind(name + ".tmp-", 0) == 0)
                    ++count;
                // Each record is the fixed header followed by len bytes of padded name.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    int fd_ = -1;
};

}  // namespace

// One write is expected although the entry script sets the user identifier during the launch, so
// every value the launch sets must reach the file together.
TEST_F(AppShellFixture, LaunchWritesTheCrashReportStateOnceHoldingEveryValue) {
    // The entry script names the player during the launch, as the game does.
    writeBundleFile("main.js", std::string(recordingEntryScript()) +
                                   "jsb.reflection.callStaticMethod('AppController', "
                                   "'setQVRMId:', 'player 7');\n");
    const std::string folder = options.home + "/Library/CrashReport";
    // The folder must exist before the watch is added to it.
    fs::create_directories(folder);
    WriteWatch watch(folder);
    ASSERT_TRUE(watch.ok());

    launch();
    EXPECT_EQ(watch.writesOf("state.json"), 1) << "one durable write for the whole launch";

    std::string text;
    ASSERT_TRUE(foundation::Sandbox::readFile(folder + "/state.json", text));
    auto parsed = foundation::Json::parse(text);
    ASSERT_TRUE(parsed) << text;
    const foundation::Value& state = *parsed.value;
    EXPECT_TRUE(state["started"].boolValue());
    EXPECT_EQ(state["appKey"].stringValue(),
              foundation::Settings::instance().string("crashReportAppKey"));
    EXPECT_EQ(state["channel"].stringValue(), "razaz_ediz");
    ASSERT_EQ(state["breadcrumbs"].list().size(), 1u);
    EXPECT_EQ(state["breadcrumbs"].list()[0].stringValue(), "this is crumb log");
    EXPECT_EQ(state["userIdentifier"].stringValue(), "player 7");
    EXPECT_TRUE(state["crashes"].list().empty());
}

// --- what is not a regular file is never written ---

enum class Kind { Fifo, Folder, LinkToDevice };

// One path under the home that is replaced, before the launch, by something that is not a regular
// file.
struct SpecialFileCase {
    const char* name;
    std::string path;  // under the sandbox home
    Kind kind;
};

// Lets gtest print the case's name in failure messages instead of its bytes.
void PrintTo(const SpecialFileCase& c, std::ostream* os) { *os << c.name; }

class LaunchSpecialFiles : public AppShellFixture,
                           public ::testing::WithParamInterface<SpecialFileCase> {
protected:
    // The FIFO reader is closed before the base tear-down resets the process.
    void TearDown() override {
        if (reader_ >= 0) ::close(reader_);
        AppShellFixture::TearDown();
    }

    std::string path() const { return options.home + "/" + GetParam().path; }

    void make() {
        const std::string p = path();
        fs::create_directories(fs::path(p).parent_path());
        switch (GetParam().kind) {
            case Kind::Fifo:
                // Mode 0600 lets the test user both read and write it.
                ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
                // A reader, so that a blocking open for writing would go through instead of
                // hanging the test, and what it wrote would show here.
                reader_ = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                ASSERT_GE(reader_, 0);
                break;
            case Kind::Folder:
                fs::create_directories(p);
                break;
            case Kind::LinkToDevice:
                fs::create_symlink("/dev/null", p);
                break;
        }
    }

    // The same thing is still there, and nothing was written into it.
    void expectUntouched() {
        // symlink_status judges a link as itself, not by the device it points at.
        const fs::path p = path();
        switch (GetParam().kind) {
            case Kind::Fifo: {
                EXPECT_TRUE(fs::is_fifo(fs::symlink_status(p)));
                char byte;
                // With no writer left read returns 0, and with a writer holding it open but
                // nothing written it returns -1; either way no byte arrived.
                EXPECT_LE(::read(reader_, &byte, 1), 0) << "something was written into the FIFO";
                break;
            }
            case Kind::Folder:
                EXPECT_TRUE(fs::is_directory(fs::symlink_status(p)));
                // A file written inside the folder would make it non-empty.
                EXPECT_TRUE(fs::is_empty(p));
                break;
            case Kind::LinkToDevice:
                // Still a link: replacing the path with a regular file would fail this.
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(p)));
                break;
        }
    }

    int reader_ = -1;
};

// The launch must log the refusal with the full path, keep going, run the entry script and leave
// the object as it was.
TEST_P(LaunchSpecialFiles, AreRefusedWithTheirLineAndTheLaunchGoesOn) {
    make();
    launch();
    EXPECT_EQ(eval("entryRan"), "true");
    EXPECT_TRUE(foundation::Log::contains("cannot write " + path() + ": not a regular file"))
        << path();
    expectUntouched();
}

// The generator turns each case's name into the test name, as in
// Cases/LaunchSpecialFiles.AreRefusedWithTheirLineAndTheLaunchGoesOn/CrashStateFifo.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchSpecialFiles,
    ::testing::Values(SpecialFileCase{"JournalFifo", "Library/Analytics/journal.jsonl", Kind::Fifo},
                      SpecialFileCase{"JournalFolder", "Library/Analytics/journal.jsonl",
                                      Kind::Folder},
                      SpecialFileCase{"JournalLinkToDevice", "Library/Analytics/journal.jsonl",
                                      Kind::LinkToDevice},
                      SpecialFileCase{"CrashStateFifo", kStatePath, Kind::Fifo},
                      SpecialFileCase{"CrashStateFolder", kStatePath, Kind::Folder},
                      SpecialFileCase{"CrashStateLinkToDevice", kStatePath, Kind::LinkToDevice},
                      SpecialFileCase{"ManifestFifo", "Documents/project.manifest", Kind::Fifo}),
    [](const auto& info) { return std::string(info.param.name); });

// --- one damaged string in a configuration file costs that string only ---

struct DamagedStringCase {
    const char* name;
    const char* file;      // in the bundle
    std::string text;      // with one string that is not UTF-8
    std::string keptLine;  // the log line that says so
    // A value beside the damaged string, in force after the launch.
    std::function<std::string()> kept;
    std::string expected;
};

void PrintTo(const DamagedStringCase& c, std::ostream* os) { *os << c.name; }

// Puts the bad bytes into one string of the shipped Settings.json; if the quoted host text is
// missing from the file, find gives npos and replace throws std::out_of_range.
std::string settingsWith(const std::string& bad) {
    std::string text;
    foundation::Sandbox::readFile(VELLIMOR_SOURCE_DIR "/Resources/Settings.json", text);
    const std::string showUrl = "\"m.alipay.com\"";
    // The bad bytes go just before the ".com" of that value, so every other value in the file
    // stays intact.
    text.replace(text.find(showUrl), showUrl.size(), "\"m.alipay" + bad + ".com\"");
    return text;
}

class LaunchDamagedString : public AppShellFixture,
                            public ::testing::WithParamInterface<DamagedStringCase> {};

// Writes the damaged file over the bundle copy, launches, then checks that the entry ran, that a
// neighbouring value is in force and that the log line is there.
TEST_P(LaunchDamagedString, KeepsEveryOtherValueAndSaysSo) {
    const auto& c = GetParam();
    writeBundleFile(c.file, c.text);
    launch();
    EXPECT_EQ(eval("entryRan"), "true");
    EXPECT_EQ(c.kept(), c.expected);
    EXPECT_TRUE(foundation::Log::contains(c.keptLine));
}

// Each case damages a different file with a different invalid sequence: a lone high byte, a raw
// control byte, an overlong form, an encoded surrogate and a sequence cut short.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchDamagedString,
    ::testing::Values(
        DamagedStringCase{
            "SettingsLatin1", "Settings.json", settingsWith("\xE9"),
            "Settings.json holds strings that are not UTF-8",
            [] { return foundation::Settings::instance().string("defaultHostPrefix"); },
            "http://pay.vellimor.example.com"},
        DamagedStringCase{"SettingsRawControlByte", "Settings.json", settingsWith("\x01"),
                          "Settings.json holds strings that are not UTF-8",
                          [] { return std::to_string(umeng::MobClickCpp::isStarted()); }, "1"},
        DamagedStringCase{"InfoOverlong", "Info.json",
                          "{\"displayName\": \"Vell\xC0\xAFimor\", \"bundleIdentifier\": "
                          "\"com.kd.orvatvellimor\"}",
                          "Info.json holds strings that are not UTF-8",
                          [] { return foundation::Bundle::main().bundleIdentifier(); },
                          "com.kd.orvatvellimor"},
        DamagedStringCase{
            "ChannelCesu8", "res/tov_Config.json",
            "{\"note\": \"\xED\xA0\x80\", \"channelName\": \"razaz_ediz\"}", "",
            [] { return umeng::MobClickCpp::recorded().front()["channel"].stringValue(); },
            "razaz_ediz"},
        DamagedStringCase{"ConfigTruncatedSequence", "config.json",
                          "{\"init_cfg\": {\"name\": \"Phone\xE4\xB8\", \"width\": 1136, "
                          "\"height\": 640}}",
                          "config.json holds strings that are not UTF-8",
                          [] {
                              // The size holds floating values and std::to_string prints six
                              // decimals, hence "1136.000000x640.000000".
                              auto size = LaunchConfig::getInstance()->initViewSize();
                              return std::to_string(size.width) + "x" + std::to_string(size.height);
                          },
                          "1136.000000x640.000000"}),
    [](const auto& info) { return std::string(info.param.name); });
