/*
 * Tests UserDefaults::standard(), a key-value store saved as one JSON file per sandbox home, under
 * Library/Preferences and named after the bundle identifier. SetUp loads the resource bundle,
 * points the current sandbox at a fresh temporary home and reloads, so each test starts with no
 * file. A file that cannot be read is renamed to .damaged, .damaged-2 and so on, and is not
 * written over; a readable file whose strings hold broken UTF-8 is read with U+FFFD and copied
 * aside once, before the first write replaces it. Byte and value budgets bound both reading and
 * writing. The later tests push writes into killed runs, file-size limits, FIFOs and unwritable
 * folders, and check that setObject answers false and what stays in memory and on disk.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/foundation/AllocationMeter.h"
#include "tests/foundation/BoundedCall.h"
#include "tests/foundation/FrozenFolder.h"
#include "tests/foundation/KilledWrite.h"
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
    // The result of readFile is ignored, so a missing file reads as "".
    std::string readFile() {
        std::string text;
        Sandbox::readFile(UserDefaults::standard().filePath(), text);
        return text;
    }
    // Counts captured lines that contain `part`, each line at most once.
    static size_t logCount(const std::string& part) {
        size_t n = 0;
        for (const auto& line : Log::captured()) n += line.find(part) != std::string::npos;
        return n;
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
    // Reloading reads from disk, so every check below sees what was written, not what was kept in
    // memory.
    d.reload();

    EXPECT_EQ(d.stringForKey("kORDERURL_PREFIX"), "http://pay.example.com");
    EXPECT_EQ(d.objectForKey("count"), Value(3));
    // A stored number comes back as text from stringForKey, but a dictionary gives nullopt.
    EXPECT_EQ(d.stringForKey("count"), "3");
    EXPECT_EQ(d.objectForKey("nested")["a"].list()[0], Value(1.5));
    EXPECT_TRUE(d.objectForKey("gone").isAbsent());
    EXPECT_EQ(d.stringForKey("nested"), std::nullopt);

    std::string expectedPath =
        home.path() + "/Library/Preferences/" + Bundle::main().bundleIdentifier() + ".json";
    EXPECT_EQ(d.filePath(), expectedPath);
    struct stat st {};
    ASSERT_EQ(::stat(expectedPath.c_str(), &st), 0);
    // The file is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The atomic write leaves no temporary file behind.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(home.path() + "/Library/Preferences")) {
        (void)e;
        ++files;
    }
    // A single entry shows no temporary file from the atomic write was left.
    EXPECT_EQ(files, 1);
}

TEST_F(UserDefaultsTest, AnotherSandboxHasItsOwnDefaults) {
    auto& d = UserDefaults::standard();
    ASSERT_TRUE(d.setObject("k", Value("first")));
    testsupport::TempDir other;
    // With no reload, the store answers from the new home's file, so each sandbox has its own
    // values.
    ASSERT_TRUE(Sandbox::current().setHome(other.path()));
    EXPECT_TRUE(d.objectForKey("k").isAbsent());
    ASSERT_TRUE(Sandbox::current().setHome(home.path()));
    EXPECT_EQ(d.stringForKey("k"), "first");
}

TEST_F(UserDefaultsTest, UnreadableFileIsSetAsideWholeAndNeverWrittenOver) {
    auto& d = UserDefaults::standard();
    const std::string path = d.filePath();
    struct Case {
        const char* name;
        std::string text;  // empty: a folder stands at the path
    } cases[] = {
        {"truncated", "{\"k\": "},
        {"not an object", "[1,2]"},
        {"binary", std::string("\x00\x01garbage", 9)},
        {"not UTF-8 outside a string", "{\"k\": 1\xFF}"},
        {"not UTF-8 in a string of a list", "[\"\xFF\"]"},
        {"number past the double range", "{\"k\": 1e400}"},
        {"folder", ""},
    };
    // Counts earlier set-asides: the first goes to ".damaged", then ".damaged-2", ".damaged-3";
    // damaged == 1 gives "-2".
    int damaged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clearCapture();
        if (c.text.empty()) {
            // The folder case removes the file and puts a directory at the same path.
            std::filesystem::remove(path);
            ASSERT_TRUE(Sandbox::makeDirectories(path));
        } else {
            ASSERT_TRUE(Sandbox::writeFileAtomically(path, c.text));
        }
        d.reload();
        EXPECT_TRUE(d.objectForKey("k").isAbsent());
        const std::string aside =
            path + ".damaged" + (damaged == 0 ? "" : "-" + std::to_string(damaged + 1));
        ++damaged;
        auto lines = Log::captured();
        // Each damaged file must give exactly one log line, which starts with the path and names
        // where it went.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("user defaults: " + path, 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("kept as " + aside), std::string::npos) << lines[0];
        if (c.text.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(aside));
        } else {
            std::string kept;
            ASSERT_TRUE(Sandbox::readFile(aside, kept));
            EXPECT_EQ(kept, c.text);
        }
        // Once the damaged file is set aside, writes make a fresh file at the path and it reads
        // back.
        EXPECT_TRUE(d.setObject("k", Value("v")));
        d.reload();
        EXPECT_EQ(d.stringForKey("k"), "v");
        ASSERT_TRUE(d.removeObject("k"));
    }
}

TEST_F(UserDefaultsTest, FileThatCannotBeMovedAsideIsNotWrittenOver) {
    auto& d = UserDefaults::standard();
    const std::string path = d.filePath();
    // However many names beside it are taken, it goes to the next one.
    ASSERT_TRUE(Sandbox::writeFileAtomically(path + ".damaged", "older"));
    // Fills .damaged-2 through .damaged-100 so the next free name is .damaged-101.
    for (int n = 2; n <= 100; ++n) {
        ASSERT_TRUE(Sandbox::writeFileAtomically(path + ".damaged-" + std::to_string(n), "older"));
    }
    ASSERT_TRUE(Sandbox::writeFileAtomically(path, "{\"k\": "));
    d.reload();
    EXPECT_TRUE(Log::contains("kept as " + path + ".damaged-101, starting empty"));
    ASSERT_TRUE(d.setObject("k", Value("v")));
    std::string older;
    ASSERT_TRUE(Sandbox::readFile(path + ".damaged", older));
    EXPECT_EQ(older, "older");

    // A folder where nothing can be renamed: it stays, and nothing is written over it.
    ASSERT_TRUE(Sandbox::writeFileAtomically(path, "{\"k\": "));
    // This part runs only if the preferences folder could be frozen; otherwise the test is
    // skipped.
    frozen::Folder folder(Sandbox::current().preferences());
    if (!folder.frozen()) {
        GTEST_SKIP() << "no immutable folders here (not root, or another file system)";
    }
    Log::clearCapture();
    d.reload();
    EXPECT_TRUE(Log::contains("cannot be moved aside"));
    // The unreadable file could not be moved aside, so the write is refused and logged, but the
    // value stays in memory and the file keeps its bytes.
    EXPECT_FALSE(d.setObject("k", Value("w")));
    EXPECT_TRUE(Log::contains("not writing over " + path + ", which could not be read"));
    EXPECT_EQ(d.stringForKey("k"), "w");  // kept in memory for this run
    EXPECT_EQ(readFile(), "{\"k\": ");
}

TEST_F(UserDefaultsTest, LoneSurrogateIsReadAsReplacementAndOtherValuesSurvive) {
    auto& d = UserDefaults::standard();
    ASSERT_TRUE(Sandbox::writeFileAtomically(
        d.filePath(),
        R"({"kORDERURL_PREFIX": "http://pay.example.com", "name": "a\udead", "\ud800": 1})"));
    // Two runs: the first writes the values back, the second must still read them.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        d.reload();
        EXPECT_EQ(d.stringForKey("kORDERURL_PREFIX"), "http://pay.example.com");
        EXPECT_EQ(d.stringForKey("name"), "a\xEF\xBF\xBD");
        EXPECT_EQ(d.objectForKey("\xEF\xBF\xBD"), Value(1));
        ASSERT_TRUE(d.setObject("run", Value(run)));
        EXPECT_TRUE(Strings::isValidUtf8(readFile()));
    }
    // Repairing escapes is not damage: no copy is set aside and nothing is logged.
    EXPECT_FALSE(std::filesystem::exists(d.filePath() + ".damaged"));
    EXPECT_FALSE(Log::contains("user defaults"));
}

TEST_F(UserDefaultsTest, DamagedBytesInAStringAreRepairedInPlaceAndEveryOtherValueKept) {
    auto& d = UserDefaults::standard();
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string keep = R"({"kORDERURL_PREFIX": "http://pay.example.com", "n": [1, "b"], )";
    struct Case {
        const char* name;
        std::string text;
        ValueDict expected;             // besides the kept values, when the text holds them
        bool repaired;                  // strings that are not UTF-8
        const char* leftOut = nullptr;  // what of the text the values leave out
    } cases[] = {
        {"empty file", "", {}, false},
        {"0xFF", keep + "\"name\": \"a\xFF\"}", {{"name", Value("a" + fffd)}}, true},
        {"CESU-8 pair",
         keep + "\"name\": \"\xED\xA0\xBD\xED\xB8\x80!\"}",
         {{"name", Value(fffd + fffd + "!")}},
         true},
        {"overlong",
         keep + "\"name\": \"\xC0\xAF\xE0\x80\xAF\"}",
         {{"name", Value(fffd + fffd)}},
         true},
        {"truncated", keep + "\"name\": \"\xE4\xB8\"}", {{"name", Value(fffd)}}, true},
        {"past U+10FFFF", keep + "\"name\": \"\xF4\x90\x80\x80\"}", {{"name", Value(fffd)}}, true},
        {"raw NUL",
         keep + "\"name\": \"a" + std::string(1, '\0') + "b\"}",
         {{"name", Value("a" + fffd + "b")}},
         true},
        {"raw control byte", keep + "\"name\": \"a\x01\"}", {{"name", Value("a" + fffd)}}, true},
        {"in a key", keep + "\"k\xFF\": \"\\\"v\"}", {{"k" + fffd, Value("\"v")}}, true},
        {"after an escaped quote",
         keep + "\"name\": \"\\\"\xFF\"}",
         {{"name", Value("\"" + fffd)}},
         true},
        {"in a nested string",
         keep + "\"deep\": {\"x\": [\"\xC3\"]}}",
         {{"deep", Value(ValueDict{{"x", Value(ValueList{Value(fffd)})}})}},
         true},
        // Texts the reader takes whole but for some bytes: those are kept beside it too.
        {"byte-order mark",
         "\xEF\xBB\xBF" + keep + "\"name\": \"a\"}",
         {{"name", Value("a")}},
         false,
         "a byte-order mark"},
        {"repeated key",
         keep + "\"name\": \"first\", \"name\": \"second\"}",
         {{"name", Value("second")}},
         false,
         "a repeated key"},
        {"bytes after a NUL",
         keep + "\"name\": \"a\"}" + std::string(1, '\0') + "{\"more\": 1}",
         {{"name", Value("a")}, {"more", Value()}},
         false,
         "bytes after a NUL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps the last case's .damaged from pushing this copy to
        // .damaged-2.
        std::filesystem::remove_all(home.path() + "/Library/Preferences");
        ASSERT_TRUE(Sandbox::makeDirectories(home.path() + "/Library/Preferences"));
        ASSERT_TRUE(Sandbox::writeFileAtomically(d.filePath(), c.text));
        // Two runs: the first writes the values back, the second must still read them.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            Log::clearCapture();
            d.reload();
            // An absent Value in `expected` means the key must be missing, like "more" after the
            // NUL.
            for (const auto& [key, value] : c.expected)
                EXPECT_EQ(d.objectForKey(key), value) << key;
            if (!c.text.empty()) {
                EXPECT_EQ(d.stringForKey("kORDERURL_PREFIX"), "http://pay.example.com");
                EXPECT_EQ(d.objectForKey("n"), Value(ValueList{Value(1), Value("b")}));
            }
            // The repair is logged only on the first run, because that run's write replaces the
            // file with valid text.
            EXPECT_EQ(
                Log::contains("user defaults: " + d.filePath() +
                              " holds strings that are not UTF-8; read with U+FFFD in their place"),
                c.repaired && run == 0);
            if (c.leftOut) {
                EXPECT_EQ(Log::contains("user defaults: " + d.filePath() + " holds " + c.leftOut +
                                        " that its values leave out"),
                          run == 0);
            }
            ASSERT_TRUE(d.setObject("run", Value(run)));
            EXPECT_TRUE(Strings::isValidUtf8(readFile()));
        }
        // The repaired text replaced the damaged bytes, which are kept beside it once.
        const bool kept = c.repaired || c.leftOut;
        std::string original;
        EXPECT_EQ(Sandbox::readFile(d.filePath() + ".damaged", original), kept);
        if (kept) {
            EXPECT_EQ(original, c.text);
        }
        EXPECT_FALSE(std::filesystem::exists(d.filePath() + ".damaged-2"));
    }
}

TEST_F(UserDefaultsTest, RepairedFileIsWrittenOnlyOnceItsOriginalIsKept) {
    auto& d = UserDefaults::standard();
    const std::string path = d.filePath();
    const std::string damaged =
        "{\"kORDERURL_PREFIX\": \"http://pay.example.com\", \"n\": \"\xFF\"}";
    // An earlier original is never written over: this one goes beside it.
    ASSERT_TRUE(Sandbox::writeFileAtomically(path + ".damaged", "older"));
    ASSERT_TRUE(Sandbox::writeFileAtomically(path, damaged));
    d.reload();
    // The copy is made at the first write, not at reload, and goes to .damaged-2 because .damaged
    // is taken.
    ASSERT_TRUE(d.setObject("k", Value("v")));
    std::string kept;
    ASSERT_TRUE(Sandbox::readFile(path + ".damaged-2", kept));
    EXPECT_EQ(kept, damaged);
    ASSERT_TRUE(Sandbox::readFile(path + ".damaged", kept));
    EXPECT_EQ(kept, "older");

    // Two writes after one load keep it once.
    Log::clearCapture();
    // A second write after the same load makes no new copy and logs nothing more.
    ASSERT_TRUE(d.setObject("k2", Value("v2")));
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-3"));
    EXPECT_EQ(logCount("is kept as"), 0u);

    // However many names beside it are taken, the original finds the next and the write lands.
    const std::string another = "{\"n\": \"\xFE\"}";
    ASSERT_TRUE(Sandbox::writeFileAtomically(path, another));
    // With .damaged through .damaged-100 taken, this original lands at .damaged-101.
    for (int n = 3; n <= 100; ++n)
        ASSERT_TRUE(Sandbox::writeFileAtomically(path + ".damaged-" + std::to_string(n), "older"));
    d.reload();
    ASSERT_TRUE(d.setObject("k", Value("v")));
    ASSERT_TRUE(Sandbox::readFile(path + ".damaged-101", kept));
    EXPECT_EQ(kept, another);
    d.reload();
    EXPECT_EQ(d.stringForKey("k"), "v");

    // A copy that cannot be made stops the write, and the line says why.
    const std::string third = "{\"n\": \"\xFD\"}";
    ASSERT_TRUE(Sandbox::writeFileAtomically(path, third));
    d.reload();
    Log::clearCapture();
    // Limiting files to 4 bytes makes the copy fail with EFBIG; ignoring SIGXFSZ keeps the process
    // alive so the write returns an error.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit tiny{4, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool written = d.setObject("k", Value("w"));
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_TRUE(Log::contains("user defaults: cannot keep the original of " + path + " (" +
                              std::strerror(EFBIG) + "); nothing is written over it"));
    // The failed copy stops the write: the damaged file is unchanged and no partial .damaged-102
    // remains.
    EXPECT_EQ(readFile(), third);
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-102"));
}

namespace {

std::string nameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Lists, sorted, every name in the file's folder that starts with the file's name but is not that
// name: copies and any leftover partial files.
std::vector<std::string> copiesBeside(const std::string& path) {
    std::vector<std::string> names;
    const auto folder = std::filesystem::path(path).parent_path();
    const std::string name = std::filesystem::path(path).filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string n = entry.path().filename().string();
        if (n != name && n.rfind(name, 0) == 0) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A run killed while it keeps the original leaves no part of a copy; the next run keeps it once.
TEST_F(UserDefaultsTest, AKilledCopyLeavesNothingAndTheNextRunKeepsTheOriginalOnce) {
    auto& d = UserDefaults::standard();
    const std::string path = d.filePath();
    const std::string damaged =
        "{\"n\": \"\xFF\", \"big\": \"" + std::string(600 * 1024, 'x') + "\"}";
    ASSERT_TRUE(Sandbox::writeFileAtomically(path, damaged));
    // The work must end at SIGXFSZ, stopped partway through writing.
    EXPECT_EQ(killed::signalWhileWriting(300 * 1024,
                                         [&] {
                                             d.reload();
                                             d.setObject("k", Value("v"));
                                         }),
              SIGXFSZ);
    // The killed copy leaves no partial file, and the original is untouched.
    EXPECT_EQ(copiesBeside(path), std::vector<std::string>{});
    EXPECT_EQ(readFile(), damaged);

    d.reload();
    ASSERT_TRUE(d.setObject("k", Value("v")));
    // The next run makes exactly one complete copy.
    EXPECT_EQ(copiesBeside(path), std::vector<std::string>{nameOf(path) + ".damaged"});
    std::string kept;
    ASSERT_TRUE(Sandbox::readFile(path + ".damaged", kept));
    EXPECT_EQ(kept, damaged);
}

// Runs whose first write fails after the copy (killed, a full disk) keep one copy between them,
// and a later run's write lands.
TEST_F(UserDefaultsTest, RepeatedFailedFirstWritesKeepOneCopyAndTheNextWriteLands) {
    auto& d = UserDefaults::standard();
    const std::string path = d.filePath();
    const std::string damaged =
        "{\"kORDERURL_PREFIX\": \"http://pay.example.com\", \"n\": \"\xFF\"}";
    ASSERT_TRUE(Sandbox::writeFileAtomically(path, damaged));
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // The 200 KiB value passes the 64 KiB limit, so each run's new file fails after the small
        // original was copied.
        EXPECT_EQ(killed::signalWhileWriting(64 * 1024,
                                             [&] {
                                                 d.reload();
                                                 d.setObject("big",
                                                             Value(std::string(200 * 1024, 'b')));
                                             }),
                  SIGXFSZ);
        // Every run still shows exactly one copy: the same original is not copied again.
        EXPECT_EQ(copiesBeside(path), std::vector<std::string>{nameOf(path) + ".damaged"});
        EXPECT_EQ(readFile(), damaged);
    }
    d.reload();
    ASSERT_TRUE(d.setObject("k", Value("v")));
    EXPECT_EQ(copiesBeside(path), std::vector<std::string>{nameOf(path) + ".damaged"});
    d.reload();
    EXPECT_EQ(d.stringForKey("k"), "v");
    EXPECT_EQ(d.stringForKey("kORDERURL_PREFIX"), "http://pay.example.com");
}

namespace {

// A list of n zeros, nested `depth` deep, as JSON: n values take two bytes each.
std::string zeros(size_t n, size_t depth = 0) {
    // zeros(3, 1) gives "[[0,0,0]]".
    std::string text(depth, '[');
    text += "[0";
    for (size_t i = 1; i < n; ++i) text += ",0";
    text += ']';
    return text + std::string(depth, ']');
}

}  // namespace

// The file with its line end is never over the byte budget: a text that fills it is written and
// read back, one byte more is not written, so nothing is written that a later run sets aside.
TEST_F(UserDefaultsTest, TextThatFillsTheByteBudgetWithItsLineEndIsWrittenAndReadBack) {
    auto& d = UserDefaults::standard();
    const size_t bytes = budget::kDefaultsFileBytes;
    // Bytes the file takes with an empty value, plus one for its line end; a string of budget
    // minus that many x's makes the file exactly the budget.
    const size_t frame = Json::write(Value(ValueDict{{"k", Value("")}}), true).size() + 1;
    const std::string fills(bytes - frame, 'x');
    ASSERT_TRUE(d.setObject("k", Value(fills)));
    EXPECT_EQ(readFile().size(), bytes);
    d.reload();
    EXPECT_EQ(d.stringForKey("k"), fills);
    EXPECT_FALSE(std::filesystem::exists(d.filePath() + ".damaged"));

    Log::clearCapture();
    // One byte more is refused and logged, the file stays as it was, and the value is not kept in
    // memory.
    EXPECT_FALSE(d.setObject("k", Value(fills + "x")));
    EXPECT_TRUE(Log::contains("user defaults: not writing " + d.filePath()));
    EXPECT_EQ(readFile().size(), bytes);
    EXPECT_EQ(d.stringForKey("k"), fills) << "the value the file could not hold is not kept";
}

TEST_F(UserDefaultsTest, FileOverItsBudgetIsSetAsideAndWhatItBuildsIsBounded) {
    auto& d = UserDefaults::standard();
    const std::string path = d.filePath();
    const size_t bytes = budget::kDefaultsFileBytes;
    const size_t values = budget::kDefaultsFileValues;
    std::string nestedLists = "{\"k\": [";
    while (nestedLists.size() < 6 * bytes / 10) nestedLists += zeros(40, 100) + ",";
    nestedLists += "0]}";
    std::string manyKeys = "{";
    for (size_t i = 0; i < 4 * values; ++i) manyKeys += "\"" + std::to_string(i) + "\":0,";
    manyKeys += "\"k\":0}";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"ten times its bytes", "{\"k\": " + zeros(5 * bytes) + "}"},
        {"ten times its values in a list", "{\"k\": " + zeros(10 * values) + "}"},
        {"four times its values in keys", manyKeys},
        {"lists nested a hundred deep", nestedLists},
    };
    int aside = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Sandbox::writeFileAtomically(path, c.text));
        Log::clearCapture();
        size_t built = 0;
        {
            testsupport::AllocationMeter meter;
            d.reload();
            built = meter.bytes();
        }
        // Reading must stop early: allocation stays within four times the byte budget whatever the
        // file holds.
        EXPECT_LE(built, 4 * bytes) << "what reading it built";
        EXPECT_TRUE(d.objectForKey("k").isAbsent());
        // The post-increment gives ".damaged" for the first case, then "-2", "-3", "-4".
        const std::string keptAs = path + ".damaged" + (aside++ ? "-" + std::to_string(aside) : "");
        std::string kept;
        ASSERT_TRUE(Sandbox::readFile(keptAs, kept, nullptr, 20 * bytes));
        EXPECT_EQ(kept, c.text);
        EXPECT_TRUE(Log::contains("user defaults: " + path))
            << testing::PrintToString(Log::captured());
        // The run goes on with what it can keep.
        ASSERT_TRUE(d.setObject("k", Value("v")));
        d.reload();
        EXPECT_EQ(d.stringForKey("k"), "v");
    }
}

TEST_F(UserDefaultsTest, ValueTheReaderWouldRefuseIsNeverWritten) {
    auto& d = UserDefaults::standard();
    const size_t bytes = budget::kDefaultsFileBytes;
    const size_t values = budget::kDefaultsFileValues;
    ASSERT_TRUE(d.setObject("kORDERURL_PREFIX", Value("http://pay.example.com")));
    ASSERT_TRUE(d.setObject("k", Value("old")));
    const std::string before = readFile();
    ValueList manyNumbers(10 * values, Value(0));
    // Few enough values, but laid out a line each they pass the bytes.
    ValueList longStrings(values / 2, Value(std::string(3 * bytes / values, 'x')));
    Value deep = Value(ValueList{});
    // 601 nested lists, past the depth the reader accepts.
    for (int i = 0; i < 600; ++i) deep = Value(ValueList{deep});
    const struct {
        const char* name;
        Value value;
    } cases[] = {
        {"ten times its values", Value(manyNumbers)},
        {"ten times its bytes in one string", Value(std::string(10 * bytes, 'x'))},
        {"over its bytes once laid out", Value(longStrings)},
        {"deeper than the reader goes", deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clearCapture();
        // Each refused value leaves the file, the old value, and any new key as they were, and
        // logs why.
        EXPECT_FALSE(d.setObject("k", c.value));
        EXPECT_TRUE(Log::contains("user defaults: not writing " + d.filePath()));
        EXPECT_EQ(readFile(), before) << "the old file is kept";
        EXPECT_EQ(d.stringForKey("k"), "old") << "the value is not kept either";
        EXPECT_FALSE(d.setObject("new key", c.value));
        EXPECT_TRUE(d.objectForKey("new key").isAbsent());
    }
    // Whatever was refused, a later value is written and read back.
    ASSERT_TRUE(d.setObject("k", Value("new")));
    d.reload();
    EXPECT_EQ(d.stringForKey("k"), "new");
    EXPECT_EQ(d.stringForKey("kORDERURL_PREFIX"), "http://pay.example.com");
}

TEST_F(UserDefaultsTest, BundleIdentifierThatCannotNameAFileFallsBackToTheDefaultName) {
    testsupport::TempDir bundle;
    const std::string preferences = home.path() + "/Library/Preferences/";
    // Identifiers that would make a hidden file, name the parent folder, hold a slash, or be empty
    // all fall back to vellimor.json.
    for (const std::string identifier : {".hidden", "..", "a/b", ""}) {
        SCOPED_TRACE(identifier);
        ASSERT_TRUE(Sandbox::writeFileAtomically(bundle.file("Info.json"),
                                                 "{\"bundleIdentifier\": \"" + identifier + "\"}"));
        ASSERT_TRUE(Bundle::main().load(bundle.path()));
        EXPECT_EQ(UserDefaults::standard().filePath(), preferences + "vellimor.json");
    }
    ASSERT_TRUE(Sandbox::writeFileAtomically(bundle.file("Info.json"),
                                             R"({"bundleIdentifier": "com.a.b"})"));
    ASSERT_TRUE(Bundle::main().load(bundle.path()));
    EXPECT_EQ(UserDefaults::standard().filePath(), preferences + "com.a.b.json");
    // Restores the resource bundle for the tests that follow.
    Bundle::main().load(VELLIMOR_SOURCE_DIR "/Resources");
}

TEST_F(UserDefaultsTest, FifoAtThePathIsSetAsideWithoutBlocking) {
    auto& d = UserDefaults::standard();
    const std::string path = d.filePath();
    // Opening a FIFO to read can block until a writer comes, so the work below must finish within
    // a time bound.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_TRUE(bounded::answersTrueWithin(10, [&] {
        d.reload();
        return d.objectForKey("k").isAbsent() && d.setObject("k", Value("v"));
    }));
    struct stat st {};
    ASSERT_EQ(::stat((path + ".damaged").c_str(), &st), 0);
    // The FIFO itself is what was moved to .damaged.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    d.reload();
    EXPECT_EQ(d.stringForKey("k"), "v");
}

TEST_F(UserDefaultsTest, UnwritableFolderKeepsTheValueInMemoryAndAnswersFalse) {
    auto& d = UserDefaults::standard();
    ASSERT_TRUE(d.setObject("kept", Value("old")));
    // A plain file where the folder should be stops every write, whoever runs the test.
    std::string prefs = home.path() + "/Library/Preferences";
    // Moves the folder away and puts a plain file at its path, so creating the folder fails even
    // for root.
    std::filesystem::rename(prefs, prefs + ".saved");
    ASSERT_TRUE(Sandbox::writeFileAtomically(prefs, "not a folder"));
    Log::clearCapture();

    EXPECT_FALSE(d.setObject("kORDERURL_PREFIX", Value("http://new")));
    // The failed write still keeps the new value in memory, next to the old ones.
    EXPECT_EQ(d.stringForKey("kORDERURL_PREFIX"), "http://new");
    EXPECT_EQ(d.stringForKey("kept"), "old");
    EXPECT_TRUE(Log::contains("user defaults: cannot create " + prefs)) << Log::captured().size();
    // synchronize() answers false too, because the store still cannot be written.
    EXPECT_FALSE(d.synchronize());

    // What was on disk is untouched.
    std::filesystem::remove(prefs);
    std::filesystem::rename(prefs + ".saved", prefs);
    d.reload();
    EXPECT_EQ(d.stringForKey("kept"), "old");
    // After the folder returns, only what was on disk is read; the value held in memory is gone.
    EXPECT_TRUE(d.objectForKey("kORDERURL_PREFIX").isAbsent());
}

TEST_F(UserDefaultsTest, ReadOnlyFolderAnswersFalse) {
    // Root ignores folder permissions, so the test would not fail the write.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    auto& d = UserDefaults::standard();
    std::string prefs = home.path() + "/Library/Preferences";
    // Mode 0500 allows reading and listing but no new files.
    ASSERT_EQ(::chmod(prefs.c_str(), 0500), 0);
    EXPECT_FALSE(d.setObject("k", Value("v")));
    EXPECT_EQ(d.stringForKey("k"), "v");
    EXPECT_TRUE(Log::contains("cannot write " + d.filePath()));
}
