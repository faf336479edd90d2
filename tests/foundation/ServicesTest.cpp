/*
 * Tests the foundation services: Sandbox reads and atomic writes, Bundle lookup, Log capture and
 * line capping, and NotificationCenter. Sandbox::current, Bundle::main, the Log capture and
 * UserDefaults::standard are shared by the whole process. For that reason each test sets up the
 * state it relies on, by calling setEcho(false) and clearCapture before checking the log or by
 * setting its own home, and the bundle test reloads the real resources before it ends. Killed
 * writes run in a forked child through killed::signalWhileWriting, so the parent sees only the
 * files that were left. AllocationMeter scopes bound how many bytes a call allocates.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "AllocationMeter.h"
#include "KilledWrite.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TempDir.h"

using namespace foundation;

namespace {
// Returns only the nine permission bits, or 0 when stat fails, so a missing path never matches an
// expected mode such as 0700.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}
}  // namespace

TEST(SandboxTest, HomeFoldersAreCreatedPrivateAndFilesReplacedAtomically) {
    testsupport::TempDir dir;
    auto& sandbox = Sandbox::current();
    // The home is given with a trailing slash, and the next line expects it to come back without
    // one.
    ASSERT_TRUE(sandbox.setHome(dir.path() + "/home/"));
    EXPECT_EQ(sandbox.home(), dir.path() + "/home");
    // Each standard folder must be created private to the owner (0700).
    for (const auto& folder : {sandbox.documents(), sandbox.preferences(), sandbox.keychain()}) {
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
    std::string file = sandbox.documents() + "/shot.png";
    ASSERT_TRUE(Sandbox::writeFileAtomically(file, "first"));
    // The content holds an embedded NUL and its length of 7 is given explicitly, so the write and
    // the read must both handle binary data. The 0644 mode of this second write is the one the
    // file ends up with.
    ASSERT_TRUE(Sandbox::writeFileAtomically(file, std::string("se\0cond", 7), 0644));
    std::string back;
    ASSERT_TRUE(Sandbox::readFile(file, back));
    EXPECT_EQ(back, std::string("se\0cond", 7));
    EXPECT_EQ(modeOf(file), 0644u);

    Log::setEcho(false);
    Log::clearCapture();
    // A missing parent folder makes the write fail and log the path; it does not create the
    // folder.
    EXPECT_FALSE(Sandbox::writeFileAtomically(sandbox.documents() + "/missing/sub.png", "x"));
    EXPECT_TRUE(Log::contains("cannot write " + sandbox.documents() + "/missing/sub.png"));
    EXPECT_FALSE(Sandbox::readFile(sandbox.documents() + "/missing/sub.png", back));
    // One entry means the failed write created neither the missing folder nor a leftover temporary
    // file beside shot.png.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sandbox.documents()), {}), 1);
}

TEST(BundleTest, InfoAndResourcesByName) {
    auto& bundle = Bundle::main();
    ASSERT_TRUE(bundle.load(VELLIMOR_SOURCE_DIR "/Resources/"));
    EXPECT_EQ(bundle.bundleIdentifier(), "com.kd.orvatvellimor");
    auto schemes = bundle.urlSchemes();
    ASSERT_FALSE(schemes.empty());
    EXPECT_EQ(schemes[0], "com.kd.orvatvellimor");
    EXPECT_EQ(bundle.pathForResource("Settings", "json"),
              VELLIMOR_SOURCE_DIR "/Resources/Settings.json");
    // The one-argument form accepts a name that already includes its extension.
    EXPECT_EQ(bundle.pathForResource("Settings.json"),
              VELLIMOR_SOURCE_DIR "/Resources/Settings.json");
    EXPECT_EQ(bundle.pathForResource("Nothing", "json"), std::nullopt);
    // A name that climbs out with .. is refused, even though it would resolve back to the same
    // file.
    EXPECT_EQ(bundle.pathForResource("../Resources/Settings", "json"), std::nullopt);
    EXPECT_EQ(bundle.pathForResource("", ""), std::nullopt);

    testsupport::TempDir dir;
    Log::setEcho(false);
    // A failed load clears what an earlier load set, so the identifier comes back empty.
    EXPECT_FALSE(bundle.load(dir.file("absent")));
    EXPECT_EQ(bundle.bundleIdentifier(), "");
    // An Info.json that is not an object still loads, and info() then gives a dictionary with no
    // URL schemes.
    ASSERT_TRUE(Sandbox::writeFileAtomically(dir.file("Info.json"), "[not an object]"));
    EXPECT_TRUE(bundle.load(dir.path()));
    EXPECT_TRUE(bundle.info().isDict());
    EXPECT_TRUE(bundle.urlSchemes().empty());
    // Reloads the real resources so later users of the shared bundle see them again.
    bundle.load(VELLIMOR_SOURCE_DIR "/Resources");
}

TEST(LogTest, CaptureKeepsEachEntryWholeAndInOrder) {
    Log::setEcho(false);
    Log::clearCapture();
    Log::line("userid = (null)");
    Log::format("\nfunction: %s\nline: %d\nerror: %s\n", "-[ThirdPartPayMgr requestOrder]", 42,
                "bad");
    Log::raw("jsb: ERROR: File a.cpp: Line: 1, Function: f");
    auto lines = Log::captured();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "userid = (null)");
    // A formatted entry keeps its embedded line breaks as one captured entry rather than being
    // split into lines.
    EXPECT_EQ(lines[1], "\nfunction: -[ThirdPartPayMgr requestOrder]\nline: 42\nerror: bad\n");
    EXPECT_TRUE(Log::contains("Function: f"));
    EXPECT_FALSE(Log::contains("Function: g"));

    // Lines from several threads are neither lost nor torn.
    Log::clearCapture();
    std::vector<std::thread> threads;
    // Four threads writing 250 lines each must yield exactly 1000 captured entries, with the last
    // line of thread 3 present.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i) Log::format("t%d-%d", t, i);
        });
    }
    for (auto& th : threads) th.join();
    lines = Log::captured();
    EXPECT_EQ(lines.size(), 1000u);
    EXPECT_TRUE(Log::contains("t3-249"));
}

// The engine's log forwards its arguments this way.
void rawFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Passes its arguments on as a va_list to rawFormatV; the format attribute lets the compiler check
// them against fmt.
void rawFormat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    Log::rawFormatV(fmt, args);
    va_end(args);
}

TEST(LogTest, LongLinesKeepTheirStartAndSayWhatWasLeftOut) {
    Log::setEcho(false);
    // Builds at least 1 MiB out of whole units, so the body itself never ends partway through a
    // UTF-8 sequence.
    auto repeated = [](const std::string& unit) {
        std::string text;
        while (text.size() < (1u << 20)) text += unit;
        return text;
    };
    const std::string bodies[] = {
        std::string(1 << 20, 'x'),
        repeated("\xE4\xB8\xAD"),      // 中, three bytes
        repeated("\xF0\x9F\x98\x80"),  // an emoji, four bytes
    };
    const std::function<void(const std::string&)> writers[] = {
        [](const std::string& t) { Log::line(t); },
        [](const std::string& t) { Log::raw(t); },
        [](const std::string& t) { Log::format("%s", t.c_str()); },
        [](const std::string& t) { rawFormat("%s", t.c_str()); },
    };
    // The cap falls on each byte of a sequence in turn, for every way of writing a line.
    for (size_t lead : {0, 1, 2, 3}) {
        for (const std::string& body : bodies) {
            for (size_t w = 0; w < std::size(writers); ++w) {
                SCOPED_TRACE("lead " + std::to_string(lead) + ", writer " + std::to_string(w) +
                             ", body of " + std::to_string(body[0] & 0xFF));
                // The 0 to 3 leading ASCII bytes move every multi-byte sequence by one byte each
                // time. Across the four runs, the cap therefore falls on each byte of a 3- or
                // 4-byte sequence in turn.
                const std::string text = std::string(lead, 'a') + body;
                Log::clearCapture();
                writers[w](text);
                auto lines = Log::captured();
                ASSERT_EQ(lines.size(), 1u);
                const std::string& got = lines[0];
                // The marker's position equals the number of bytes kept from the start of the
                // text.
                const size_t kept = got.find("... (");
                ASSERT_NE(kept, std::string::npos);
                // Together with the next check this keeps kept within (kMaxLineBytes-4,
                // kMaxLineBytes]: up to 3 bytes may be given back so that a 4-byte sequence is not
                // cut.
                EXPECT_LE(kept, Log::kMaxLineBytes);
                EXPECT_GT(kept + 4, Log::kMaxLineBytes);
                EXPECT_EQ(got.substr(0, kept), text.substr(0, kept));
                EXPECT_TRUE(Strings::isValidUtf8(got.substr(0, kept)));
                // The count in the marker is the exact remainder. For example, 1 lead byte plus a
                // 1 MiB body, minus kept bytes.
                EXPECT_EQ(got.substr(kept),
                          "... (" + std::to_string(text.size() - kept) + " more bytes not logged)");
            }
        }
    }
    // A line at the cap is kept whole, and so is one around the size formatting tries first,
    // to its last byte.
    for (size_t size : {size_t{511}, size_t{512}, size_t{513}, Log::kMaxLineBytes}) {
        for (size_t w = 0; w < std::size(writers); ++w) {
            SCOPED_TRACE(std::to_string(size) + " bytes, writer " + std::to_string(w));
            // The last byte differs from the rest, so a line that lost its final byte would not
            // match.
            const std::string text = std::string(size - 1, 'y') + "z";
            Log::clearCapture();
            writers[w](text);
            EXPECT_EQ(Log::captured(), std::vector<std::string>{text});
        }
    }
}

TEST(LogTest, FormattingBuildsNoMoreThanOneLine) {
    Log::setEcho(false);
    // The 8 MiB argument is far larger than the line cap.
    const std::string body(8 << 20, 'z');
    // The platform's own lines and the engine's raw ones.
    const std::function<void()> writers[] = {
        [&] { Log::format("response json: %s %d", body.c_str(), 7); },
        [&] { rawFormat("response json: %s %d\n", body.c_str(), 7); },
    };
    for (const auto& write : writers) {
        Log::clearCapture();
        size_t built;
        {
            // Only allocations made during the write are counted.
            testsupport::AllocationMeter meter;
            write();
            built = meter.bytes();
        }
        // Staying under four times the cap means formatting never builds the 8 MiB line in full.
        EXPECT_LE(built, 4 * Log::kMaxLineBytes);
        auto lines = Log::captured();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("response json: zzz", 0), 0u);
        EXPECT_NE(lines[0].find(" more bytes not logged)"), std::string::npos);
    }
    // A short raw line loses only its trailing line breaks.
    Log::clearCapture();
    // Both trailing line breaks are stripped from the raw line; everything before them stays.
    rawFormat("#### %d %s\n\n", 2, "ok");
    EXPECT_EQ(Log::captured(), std::vector<std::string>{"#### 2 ok"});
    Log::clearCapture();
}

TEST(LogTest, CaptureIsBoundedByBytesAndLinesDroppingTheOldest) {
    Log::setEcho(false);
    Log::clearCapture();
    const std::string reply(Log::kMaxLineBytes, 'r');
    // Each of the 1000 lines is at least the cap in length, so together they far exceed
    // kMaxCaptureBytes and force the oldest out.
    for (int i = 0; i < 1000; ++i) Log::line(std::to_string(i) + " response json: \n" + reply);
    auto lines = Log::captured();
    size_t bytes = 0;
    for (const auto& l : lines) bytes += l.size();
    EXPECT_LE(bytes, Log::kMaxCaptureBytes);
    // More than half the byte bound is still held, so dropping removes the oldest lines rather
    // than emptying the capture.
    EXPECT_GT(bytes, Log::kMaxCaptureBytes / 2);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("999 response json", 0), 0u);

    Log::clearCapture();
    // 500 lines over the count bound drop exactly the first 500. That leaves n500 as the oldest
    // and n(kMaxCaptureLines+499) as the newest.
    for (size_t i = 0; i < Log::kMaxCaptureLines + 500; ++i) Log::format("n%zu", i);
    lines = Log::captured();
    ASSERT_EQ(lines.size(), Log::kMaxCaptureLines);
    EXPECT_EQ(lines.front(), "n500");
    EXPECT_EQ(lines.back(), "n" + std::to_string(Log::kMaxCaptureLines + 499));
    Log::clearCapture();
}

TEST(NotificationCenterTest, ObserversByNameFromAnySenderAndRemoval) {
    NotificationCenter center;
    int a = 0, b = 0;
    std::string seenKey;
    const void* seenSender = nullptr;
    // Observers are keyed by the address they pass, here &a, which registers for two names.
    center.addObserver(&a, "UIKeyboardWillShowNotification", [&](const Notification& n) {
        ++a;
        // Value(216) reads back as the string "216" through stringValue.
        seenKey = n.userInfo.count("height") ? n.userInfo.at("height").stringValue() : "";
        seenSender = n.sender;
    });
    center.addObserver(&a, "Other", [&](const Notification&) { ++a; });
    center.addObserver(&b, "UIKeyboardWillShowNotification", [&](const Notification&) {
        ++b;
        // An observer that removes itself during a post must not break that post, and it must not
        // be called again.
        center.removeObserver(&b);  // removing itself while being notified
    });
    int sender = 0;
    center.post("UIKeyboardWillShowNotification", &sender, {{"height", Value(216)}});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(seenKey, "216");
    EXPECT_EQ(seenSender, &sender);
    // A post with no sender and no user info still reaches the observer registered for that name.
    center.post("UIKeyboardWillShowNotification");
    EXPECT_EQ(b, 1);
    EXPECT_EQ(a, 2);
    // Removing with a name drops only that registration, so a keeps its keyboard observer until
    // the unnamed removal.
    center.removeObserver(&a, "Other");
    center.post("Other");
    EXPECT_EQ(a, 2);
    EXPECT_EQ(center.observerCount("UIKeyboardWillShowNotification"), 1u);
    center.removeObserver(&a);
    EXPECT_EQ(center.observerCount("UIKeyboardWillShowNotification"), 0u);
}

TEST(SandboxTest, RelativeHomeIsMadeAbsolute) {
    testsupport::TempDir dir;
    // The working directory is shared by the process. It is restored before the ASSERT below,
    // because a failed ASSERT returns early and would otherwise leave the process in the temporary
    // folder.
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    bool made = Sandbox::current().setHome("out/./home");
    std::string home = Sandbox::current().home();
    std::filesystem::current_path(previous);
    ASSERT_TRUE(made);
    // The temporary folder is compared in canonical form, since its path may contain links. The ./
    // in the relative home must be dropped.
    EXPECT_EQ(home, std::filesystem::canonical(dir.path()).string() + "/out/home");
    EXPECT_EQ(Sandbox::current().documents().front(), '/');
}

// A damaged or planted file far larger than anything the application keeps (a sparse one costs
// no disk) is refused by its size, before any of it is taken in, and stays where it was.
TEST(SandboxTest, WholeFileReadsStopAtTheirBoundWithoutTakingTheFileIn) {
    testsupport::TempDir dir;
    // A home of its own puts UserDefaults' file inside this temporary folder.
    ASSERT_TRUE(Sandbox::current().setHome(dir.path()));
    Log::setEcho(false);
    const uintmax_t size = Sandbox::kMaxFileBytes + 1;
    auto plant = [&](const std::string& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        { std::ofstream(path) << "{\"k\": \"v\", \"pad\": \""; }
        // resize_file extends the short JSON prefix to one byte past kMaxFileBytes. The file is
        // sparse, so it takes up no disk.
        std::filesystem::resize_file(path, size);
    };
    const struct {
        const char* what;
        std::string path;
        std::function<void(const std::string&)> read;
        // keptAs is appended to the path to find the file afterwards: an empty suffix means it
        // stays in place, and UserDefaults moves its file to the .damaged name.
        std::string keptAs;  // where the file is afterwards
    } cases[] = {
        {"a plain read", dir.path() + "/Documents/big.json",
         [](const std::string& path) {
             std::string out = "before";
             int error = 0;
             EXPECT_FALSE(Sandbox::readFile(path, out, &error));
             EXPECT_EQ(error, Sandbox::kTooLarge);
             // On refusal the output string is left exactly as it was passed in.
             EXPECT_TRUE(out == "before") << "left as it was";
         },
         ""},
        {"user defaults", UserDefaults::standard().filePath(),
         [](const std::string&) {
             UserDefaults::standard().reload();
             EXPECT_TRUE(UserDefaults::standard().objectForKey("k").isAbsent());
             EXPECT_TRUE(Log::contains("cannot be read (too large)"));
         },
         ".damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plant(c.path);
        Log::clearCapture();
        {
            testsupport::AllocationMeter meter;
            c.read(c.path);
            // Allocating under 1 MiB shows the oversized file was refused before its contents were
            // read.
            EXPECT_LT(meter.bytes(), size_t{1} << 20);
        }
        // The file is still whole at its full size, at its original path or under keptAs.
        EXPECT_EQ(std::filesystem::file_size(c.path + c.keptAs), size) << "kept whole";
    }

    // A file whose size says nothing of what it holds (the kernel's files answer 0, and a file
    // may grow while it is read) is held to the bound as its bytes arrive: past the bound it is
    // refused, never cut to it.
    const std::string grows = "/proc/version";
    // GTEST_SKIP ends the test here on a system without this file; the sized-file cases above have
    // already run.
    if (!std::filesystem::exists(grows)) GTEST_SKIP() << "no " << grows << " here";
    std::string whole;
    // An unbounded read gives the whole content, which the bounds below are measured against.
    ASSERT_TRUE(Sandbox::readFile(grows, whole));
    ASSERT_GT(whole.size(), 1u);
    const struct {
        size_t bound;
        bool reads;
    } bounds[] = {
        {1, false},
        {whole.size() - 1, false},
        {whole.size(), true},
        {whole.size() + 1, true},
    };
    for (const auto& b : bounds) {
        SCOPED_TRACE("a bound of " + std::to_string(b.bound) + " for " +
                     std::to_string(whole.size()) + " bytes");
        std::string out = "before";
        int error = 0;
        EXPECT_EQ(Sandbox::readFile(grows, out, &error, b.bound), b.reads);
        EXPECT_EQ(out, b.reads ? whole : "before");
        EXPECT_EQ(error, b.reads ? 0 : Sandbox::kTooLarge);
    }
}

namespace {

// Sorted so a folder's listing can be compared with an expected vector.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A write killed midway (here by the file-size limit, which stops the writer with SIGXFSZ in the
// middle of its write call) leaves the old file whole and no temporary file beside it; the next
// run's first write in a folder removes what killed writes left there, for any final name, and
// nothing else; later writes there do not look at the folder again.
TEST(SandboxTest, AKilledWriteLeavesNoTemporaryFileAndTheNextRunSweepsOldOnes) {
    testsupport::TempDir dir;
    const std::string path = dir.file("state.json");
    ASSERT_TRUE(Sandbox::writeFileAtomically(path, "old state"));
    const std::string bytes(1 << 20, 's');
    // Capping file size at half of the 1 MiB write makes the child cross the cap partway through
    // writing, and SIGXFSZ then ends it.
    EXPECT_EQ(killed::signalWhileWriting(bytes.size() / 2,
                                         [&] { Sandbox::writeFileAtomically(path, bytes); }),
              SIGXFSZ)
        << "the writer was to be killed in its write";
    // Only the final file remains in the folder, with no temporary file from the killed write.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"state.json"});
    std::string back;
    ASSERT_TRUE(Sandbox::readFile(path, back));
    EXPECT_EQ(back, "old state");

    // Left by earlier runs in a folder this run has not written in: only regular files with the
    // writer's temporary naming go, whatever file they were for.
    testsupport::TempDir next;
    const std::string later = next.file("state.json");
    // These match the writer's temporary form, a name plus .tmp- and six letters or digits, and
    // must be swept whatever final name they carry.
    for (const char* stale : {"state.json.tmp-Ab12Cd", "state.json.tmp-000000",
                              "other.json.tmp-Ab12Cd", "shot-7.png.tmp-zzzzzz"}) {
        std::ofstream(next.file(stale)) << "partial";
    }
    // Near misses that must survive: five or seven characters, an underscore, no base name, and an
    // unrelated suffix.
    const std::vector<std::string> others = {"state.json.tmp-Ab12C", "state.json.tmp-Ab12Cde",
                                             "state.json.tmp-Ab_2Cd", ".tmp-Ab12Cd",
                                             "state.json.damaged"};
    for (const auto& name : others) std::ofstream(next.file(name)) << "not ours";
    // A FIFO and a folder with a matching name survive because only regular files are swept.
    ASSERT_EQ(::mkfifo(next.file("state.json.tmp-FIFO00").c_str(), 0600), 0);
    std::filesystem::create_directory(next.file("state.json.tmp-DIR000"));
    Log::setEcho(false);
    // This run's first write in the folder triggers the sweep.
    ASSERT_TRUE(Sandbox::writeFileAtomically(later, "new state"));
    std::vector<std::string> expected = others;
    expected.insert(expected.end(),
                    {"state.json", "state.json.tmp-DIR000", "state.json.tmp-FIFO00"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(next.path()), expected);
    ASSERT_TRUE(Sandbox::readFile(later, back));
    EXPECT_EQ(back, "new state");

    // Once per folder and run: a write there no longer lists it.
    std::ofstream(next.file("after.json.tmp-Ab12Cd")) << "planted later";
    // A second write in an already swept folder does not list it again, so the temporary planted
    // after the sweep stays.
    ASSERT_TRUE(Sandbox::writeFileAtomically(next.file("else.json"), "x"));
    EXPECT_TRUE(std::filesystem::exists(next.file("after.json.tmp-Ab12Cd")));
}

// Writers of this process in a folder full of what killed writes left: the first one's sweep
// never takes a temporary file another one holds, so every write lands whole.
TEST(SandboxTest, TheSweepSparesTemporariesThatWritersOfThisProcessHold) {
    testsupport::TempDir dir;
    // Thousands of stale temporaries make the first writer's sweep long enough to overlap the
    // other writers' own temporaries.
    for (int i = 0; i < 3000; ++i)
        std::ofstream(dir.file("old-" + std::to_string(i) + ".png.tmp-Ab12Cd")) << "partial";
    Log::setEcho(false);
    constexpr int kWriters = 4, kWrites = 40;
    std::vector<int> failures(kWriters, 0);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kWrites; ++i) {
                // i % 4 sends each writer's 40 writes to four names, ten writes per name.
                const std::string name = "w" + std::to_string(w) + "-" + std::to_string(i % 4);
                if (!Sandbox::writeFileAtomically(dir.file(name), name + " " + std::to_string(i)))
                    ++failures[w];
            }
        });
    }
    for (auto& t : writers) t.join();
    EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
    std::vector<std::string> expected;
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < 4; ++k) {
            const std::string name = "w" + std::to_string(w) + "-" + std::to_string(k);
            expected.push_back(name);
            std::string back;
            EXPECT_TRUE(Sandbox::readFile(dir.file(name), back));
            // The last write to name k comes at i = kWrites-4+k; for k = 1 that is i = 37.
            EXPECT_EQ(back, name + " " + std::to_string(kWrites - 4 + k));
        }
    }
    std::sort(expected.begin(), expected.end());
    // After the writers finish, the folder holds only the 16 final files: every stale temporary is
    // gone and nothing else was removed.
    EXPECT_EQ(namesIn(dir.path()), expected) << "the stale ones went, nothing else";
}

// A folder under the root may be a link: the write lands only where the folder really is inside
// the root. A link as the last part is replaced, never written through.
TEST(SandboxTest, WritesInsideARootStayThereOnceLinksAreFollowed) {
    testsupport::TempDir dir;
    const std::string root = dir.file("Documents");
    const std::string outside = dir.file("outside");
    std::filesystem::create_directories(root + "/real");
    std::filesystem::create_directories(outside);
    std::filesystem::create_directories(dir.file("Documents-x"));
    // out leads outside the root, in leads back inside it, and real/up is a relative link that
    // resolves to the root itself.
    std::filesystem::create_directory_symlink(outside, root + "/out");
    std::filesystem::create_directory_symlink(root + "/real", root + "/in");
    std::filesystem::create_directory_symlink("..", root + "/real/up");
    ASSERT_TRUE(Sandbox::writeFileAtomically(outside + "/victim.png", "outside bytes"));
    // final.png is a link to a file outside the root, so writing through the link would overwrite
    // the victim.
    std::filesystem::create_symlink(outside + "/victim.png", root + "/final.png");
    Log::setEcho(false);
    const struct {
        const char* name;
        bool written;
        std::string landsAt;
    } cases[] = {
        {"out/evil.png", false, outside + "/evil.png"},
        {"real/up/out/evil.png", false, outside + "/evil.png"},
        {"in/ok.png", true, root + "/real/ok.png"},
        {"real/up/top.png", true, root + "/top.png"},
        {"final.png", true, root + "/final.png"},
        // A neighbour whose name starts with the root's is not inside it.
        {"../Documents-x/evil.png", false, dir.file("Documents-x/evil.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clearCapture();
        const std::string path = root + "/" + c.name;
        EXPECT_EQ(Sandbox::writeFileAtomicallyInside(root, path, "picture", 0644), c.written);
        std::string back;
        EXPECT_EQ(Sandbox::readFile(c.landsAt, back) && back == "picture", c.written);
        // Each refused write logs its path together with the root it fell outside of.
        EXPECT_EQ(Log::contains("cannot write " + path + ": outside " + root), !c.written);
    }
    EXPECT_EQ(namesIn(outside), std::vector<std::string>{"victim.png"});
    std::string victim;
    ASSERT_TRUE(Sandbox::readFile(outside + "/victim.png", victim));
    EXPECT_EQ(victim, "outside bytes");
    // The outside file keeps its bytes, and final.png is now a regular file rather than a link.
    EXPECT_FALSE(std::filesystem::is_symlink(root + "/final.png")) << "the link was replaced";
}
