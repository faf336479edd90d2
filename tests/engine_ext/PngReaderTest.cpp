/*
 * Checks that the PNG descrambling reader, once installed into the engine's file utilities,
 * returns the plain bytes of scrambled files whose names qualify and hands back every other file
 * exactly as stored. Each test writes its files under a fresh temporary root, which the fixture
 * makes the engine's only search path, and installs the reader with the key from the product
 * settings file. Helpers scramble random bytes with that same key, so a correct read gives back
 * the input. The last two tests run every whole-file reading path in wholeFileReaders, so the size
 * bound and the FIFO refusal are checked on each of them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine-ext/DescrambleKey.h"
#include "engine-ext/PngDescramblingReader.h"
#include "engine/FileUtils.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "tests/foundation/BoundedCall.h"
#include "tests/support/TempDir.h"
#include "tools/scramble/ImageScrambler.h"

using engine_ext::DescrambleKey;
using engine_ext::PngDescramblingReader;

namespace {

// Relies on VELLIMOR_SOURCE_DIR being a string literal, so that the two literals join at compile
// time.
const char* kSettings = VELLIMOR_SOURCE_DIR "/Resources/Settings.json";

// Reads the key again on each call. If the read fails, it records a non-fatal failure with the
// error text and returns a default key, so the test goes on and fails on its comparisons.
DescrambleKey productKey() {
    std::string error;
    auto key = DescrambleKey::fromSettingsFile(kSettings, error);
    EXPECT_TRUE(key) << error;
    return key.value_or(DescrambleKey{});
}

std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string bytes(size, '\0');
    // gen() % 255 + 1 lies in 1..255, so no byte is zero; the text-mode reads compared against
    // these bytes would otherwise stop at the first zero.
    for (auto& b : bytes) b = static_cast<char>(gen() % 255 + 1);  // no zero bytes
    return bytes;
}

// Takes the bytes by value and scrambles that copy in place with the product key, the same key
// SetUp installs, so reading the result through a qualifying name should give back the argument.
std::string scrambled(std::string bytes) {
    tools::ImageScrambler(productKey())
        .scramble(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    return bytes;
}

// Copies getSize() bytes, zeros included, so that EXPECT_EQ compares the whole content.
std::string asString(const cocos2d::Data& d) {
    return std::string(reinterpret_cast<const char*>(d.getBytes()), d.getSize());
}

// Reads around the engine's reader, so a scrambled file comes back as stored; a failed read fails
// the test and returns an empty string.
std::string readAll(const std::string& path) {
    std::string out;
    EXPECT_TRUE(foundation::Sandbox::readFile(path, out)) << path;
    return out;
}

class DescrambleReader : public ::testing::Test {
protected:
    // The tests still query Log::contains after echo is turned off.
    void SetUp() override {
        foundation::Log::setEcho(false);
        auto* files = cocos2d::FileUtils::getInstance();
        // With the temporary root as the resource root and a single empty search path, a relative
        // name resolves only under root.
        files->setDefaultResourceRootPath(root.path());
        files->setSearchPaths({""});
        PngDescramblingReader::install(productKey());
    }
    // Uninstalling here keeps the reader from staying in place for later tests.
    void TearDown() override { PngDescramblingReader::uninstall(); }

    // Creates parent folders so that nested names such as res/sub/y.png can be written.
    // ASSERT_TRUE returns only from this helper, so a failed write does not stop the calling test
    // by itself.
    void put(const std::string& name, const std::string& bytes) {
        std::filesystem::path p = std::filesystem::path(root.path()) / name;
        std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(p.string(), bytes, 0644));
    }

    // Every road by which the engine reads a whole file, each answering whether it gave nothing.
    struct WholeFileReader {
        const char* what;
        std::function<bool(const std::string&)> givesNothing;
    };
    // The two installed readers go through getDataFromFile and getStringFromFile; the plain ones
    // call defaultWholeFileReader directly in byte and text mode; the last resolves the full path
    // itself and counts as giving nothing only when readWholeFile returns 0 and leaves the buffer
    // empty.
    static std::vector<WholeFileReader> wholeFileReaders() {
        using Files = cocos2d::FileUtils;
        auto* files = Files::getInstance();
        return {
            {"installed, bytes", [=](const auto& n) { return files->getDataFromFile(n).isNull(); }},
            {"installed, text", [=](const auto& n) { return files->getStringFromFile(n).empty(); }},
            {"plain, bytes",
             [](const auto& n) { return Files::defaultWholeFileReader(n, false).isNull(); }},
            {"plain, text",
             [](const auto& n) { return Files::defaultWholeFileReader(n, true).isNull(); }},
            {"whole file",
             [](const auto& n) {
                 cocos2d::Data::Bytes bytes;
                 const auto path = Files::getInstance()->fullPathForFilename(n);
                 return Files::readWholeFile(path, bytes, 1) == 0 && bytes.empty();
             }},
        };
    }

    // Built with the fixture, so its path already exists when SetUp points the engine at it.
    testsupport::TempDir root;
};

}  // namespace

// Every case stores the same scrambled bytes, so a name that qualifies must read as plain and any
// other must read as stored. Only a lowercase .png at the very end qualifies. Other letter cases,
// trailing text, other extensions and the bare name .png do not, yet res/.png does.
TEST_F(DescrambleReader, NameRulesDecideWhichFilesAreDescrambled) {
    const std::string plain = randomBytes(1000, 1);
    const std::string stored = scrambled(plain);
    struct {
        std::string name;
        bool qualifies;
    } cases[] = {
        {"x.png", true},     {"res/sub/y.png", true}, {"res/a.b/c.png", true},
        {"icon.PNG", false}, {"icon.Png", false},     {"a.png.bak", false},
        {"a.pngx", false},   {"res/a.b/file", false}, {".png", false},
        {"icon.jpg", false}, {"png", false},          {"res/.png", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.name, stored);
        EXPECT_EQ(PngDescramblingReader::qualifies(c.name), c.qualifies);
        cocos2d::Data data = cocos2d::FileUtils::getInstance()->getDataFromFile(c.name);
        EXPECT_EQ(asString(data), c.qualifies ? plain : stored);
    }
    // A full path qualifies by the same rule as the relative name.
    const std::string full = root.file("res/sub/y.png");
    EXPECT_EQ(asString(cocos2d::FileUtils::getInstance()->getDataFromFile(full)), plain);
    EXPECT_EQ(asString(cocos2d::FileUtils::getInstance()->getDataFromFile(root.file("icon.PNG"))),
              stored);
}

// Sizes run from a single byte up to one below the engine's whole-file bound.
TEST_F(DescrambleReader, SizesRoundTripThroughTheEngine) {
    auto* files = cocos2d::FileUtils::getInstance();
    for (size_t size :
         {size_t(1), size_t(3), size_t(4095), size_t(4096), size_t(65537), size_t(262144),
          size_t(300000), cocos2d::FileUtils::kMaxWholeFileBytes - 1}) {
        SCOPED_TRACE(size);
        // Seeding with the size gives each size different content.
        const std::string plain = randomBytes(size, static_cast<unsigned>(size));
        put("big.png", scrambled(plain));
        // big.bin does not qualify, so its stored plain bytes must come back unchanged through the
        // same calls.
        put("big.bin", plain);
        // A reader built directly, not installed, must give the same text-mode result as the
        // installed one.
        const PngDescramblingReader reader(productKey());
        for (const char* name : {"big.png", "big.bin"}) {
            SCOPED_TRACE(name);
            cocos2d::Data data = files->getDataFromFile(name);
            ASSERT_EQ(data.getSize(), size);
            EXPECT_EQ(asString(data), plain);
            // Text mode: the same bytes (none of them zero), nothing after them.
            EXPECT_EQ(files->getStringFromFile(name), plain);
            EXPECT_EQ(asString(reader.read(name, true)), plain);
        }
        // The engine's plain reader, which the one above replaces, in both modes.
        for (bool textMode : {false, true})
            EXPECT_EQ(asString(cocos2d::FileUtils::defaultWholeFileReader("big.bin", textMode)),
                      plain)
                << textMode;
    }
    // An empty file reads as no data in both modes, png or not.
    for (const char* name : {"empty.png", "empty.bin"}) {
        // An empty file is written afresh under each name, and it must read as null data and an
        // empty string alike.
        put(name, "");
        EXPECT_TRUE(files->getDataFromFile(name).isNull()) << name;
        EXPECT_EQ(files->getStringFromFile(name), "") << name;
    }
}

// "abc\0def" is seven bytes. Text reads give "abc" whether the file is scrambled or not, while
// byte reads keep all seven.
TEST_F(DescrambleReader, TextModeStopsAtTheFirstZeroByteAndByteModeKeepsAll) {
    std::string plain = "abc";
    plain += '\0';
    plain += "def";
    put("t.png", scrambled(plain));
    put("t.txt", plain);
    auto* files = cocos2d::FileUtils::getInstance();
    EXPECT_EQ(files->getStringFromFile("t.png"), "abc");
    EXPECT_EQ(asString(files->getDataFromFile("t.png")), plain);
    EXPECT_EQ(files->getStringFromFile("t.txt"), "abc");
    EXPECT_EQ(asString(files->getDataFromFile("t.txt")), plain);

    // Without zero bytes, text mode returns all 5001 bytes of a larger scrambled file.
    const std::string text = randomBytes(5001, 9);
    put("text.png", scrambled(text));
    EXPECT_EQ(files->getStringFromFile("text.png"), text);
}

// Covers an empty name, a missing file, an empty file and a folder whose name ends in .png.
TEST_F(DescrambleReader, UnreadableNamesGiveNullData) {
    put("empty.png", "");
    std::filesystem::create_directories(root.file("folder.png"));
    auto* files = cocos2d::FileUtils::getInstance();
    for (const char* name : {"", "missing.png", "empty.png", "folder.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(files->getDataFromFile(name).isNull());
        EXPECT_EQ(files->getStringFromFile(name), "");
    }
    // Called directly, the reader also gives null for the folder.
    PngDescramblingReader reader(productKey());
    EXPECT_TRUE(reader.read(root.file("folder.png"), false).isNull());
}

// The worker and the main thread read the same 70000-byte file at once, and both must get the
// plain bytes.
TEST_F(DescrambleReader, ReadsOnAnotherThreadAsOnTheMainOne) {
    const std::string plain = randomBytes(70000, 4);
    put("async.png", scrambled(plain));
    std::string fromWorker;
    std::thread worker([&] {
        fromWorker = asString(cocos2d::FileUtils::getInstance()->getDataFromFile("async.png"));
    });
    std::string fromMain =
        asString(cocos2d::FileUtils::getInstance()->getDataFromFile("async.png"));
    worker.join();
    EXPECT_EQ(fromMain, plain);
    EXPECT_EQ(fromWorker, plain);
}

// A settings file with an empty descramble object makes installFromSettings return false and log a
// line naming that path. The reader installed in SetUp stays active, and after an uninstall the
// real settings install again.
TEST_F(DescrambleReader, BadSettingsLeaveTheInstalledReader) {
    const std::string plain = randomBytes(64, 5);
    put("keep.png", scrambled(plain));
    testsupport::TempDir dir;
    const std::string bad = dir.file("Settings.json");
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(bad, R"({"descramble": {}})"));
    foundation::Log::clearCapture();
    EXPECT_FALSE(PngDescramblingReader::installFromSettings(bad));
    EXPECT_TRUE(foundation::Log::contains("descramble: " + bad));
    EXPECT_EQ(asString(cocos2d::FileUtils::getInstance()->getDataFromFile("keep.png")), plain);

    PngDescramblingReader::uninstall();
    EXPECT_TRUE(PngDescramblingReader::installFromSettings(kSettings));
    EXPECT_EQ(asString(cocos2d::FileUtils::getInstance()->getDataFromFile("keep.png")), plain);
}

// The fixture PNG was scrambled by the scramble tool at build time.
TEST_F(DescrambleReader, BuildTimeScrambledFixtureComesBackAsThePlainPng) {
    // The plain fixture comes from the source tree, and the scrambled copy from the build tree.
    const std::string plain = readAll(VELLIMOR_SOURCE_DIR "/tests/engine_ext/fixtures/plain.png");
    const std::string built = VELLIMOR_BINARY_DIR "/tests/engine_ext/fixtures/plain.png";
    // Precondition: the fixture really is a PNG, which the tool needs before it will scramble
    // anything.
    ASSERT_TRUE(tools::ImageScrambler::hasPngSignature(plain));
    EXPECT_NE(readAll(built), plain);
    EXPECT_EQ(asString(cocos2d::FileUtils::getInstance()->getDataFromFile(built)), plain);
}

TEST_F(DescrambleReader, ScrambleToolInPlaceAndItsRefusals) {
    const std::string plain = readAll(VELLIMOR_SOURCE_DIR "/tests/engine_ext/fixtures/plain.png");
    put("a.png", plain);
    put("b.png", plain);
    const std::string tool = SCRAMBLE_TOOL;
    const std::string settings = kSettings;
    auto run = [&](const std::string& args) {
        // Discards the tool's error output; std::system gives a nonzero result when the tool
        // fails.
        return std::system((tool + " " + args + " 2>/dev/null").c_str());
    };
    // A single run scrambles both files in place. On disk each then differs from the PNG, yet each
    // reads back as the PNG.
    ASSERT_EQ(run("--settings " + settings + " --in-place " + root.file("a.png") + " " +
                  root.file("b.png")),
              0);
    for (const char* name : {"a.png", "b.png"}) {
        EXPECT_NE(readAll(root.file(name)), plain);
        EXPECT_EQ(asString(cocos2d::FileUtils::getInstance()->getDataFromFile(name)), plain);
    }
    // A second run must not scramble twice: the input is no longer a plain PNG.
    const std::string once = readAll(root.file("a.png"));
    EXPECT_NE(run("--settings " + settings + " --in-place " + root.file("a.png")), 0);
    // The refused run leaves the file byte for byte as it was.
    EXPECT_EQ(readAll(root.file("a.png")), once);
    // Bad usage and bad settings fail without writing.
    EXPECT_NE(run("--settings " + settings + " " + root.file("a.png")), 0);
    // Unreadable settings with an input and an output path must fail and create no output file.
    EXPECT_NE(run("--settings /nonexistent.json " + root.file("b.png") + " " + root.file("c.png")),
              0);
    EXPECT_FALSE(std::filesystem::exists(root.file("c.png")));
    EXPECT_NE(run("--bogus"), 0);
}

// A file far larger than any resource of a phone game (sparse: it costs no disk) is refused by
// its size, by the descrambling reader and by the engine's plain one alike.
TEST_F(DescrambleReader, FilesBeyondTheWholeFileBoundGiveNullDataAndTheirLine) {
    // One byte over the bound; writing one byte and then resizing extends the file without writing
    // its content.
    const uintmax_t size = cocos2d::FileUtils::kMaxWholeFileBytes + 1;
    for (const char* name : {"huge.png", "huge.json"}) {
        put(name, "{");
        std::filesystem::resize_file(root.file(name), size);
    }
    for (const auto& reader : wholeFileReaders()) {
        for (const char* name : {"huge.png", "huge.json"}) {
            SCOPED_TRACE(std::string(reader.what) + " " + name);
            foundation::Log::clearCapture();
            EXPECT_TRUE(reader.givesNothing(name));
            // The line names the full path and the bound itself, size - 1.
            EXPECT_TRUE(foundation::Log::contains(root.file(name) + " is larger than the " +
                                                  std::to_string(size - 1) + " bytes"));
            // Refusing the file leaves its size as it was.
            EXPECT_EQ(std::filesystem::file_size(root.file(name)), size);
        }
    }
}

// A FIFO with no writer, named by its absolute path (a script can name any path), is refused at
// once with its line by every road that reads a whole file, and nothing waits on it.
TEST_F(DescrambleReader, SpecialFilesAreRefusedAtOnceByEveryReader) {
    // Each FIFO is created with no writer, so opening it for reading would block.
    for (const char* name : {"fifo.png", "fifo.json"}) {
        ASSERT_EQ(::mkfifo(root.file(name).c_str(), 0600), 0);
    }
    for (const auto& reader : wholeFileReaders()) {
        for (const char* name : {"fifo.png", "fifo.json"}) {
            SCOPED_TRACE(std::string(reader.what) + " " + name);
            const std::string path = root.file(name);
            // In a child under an alarm, so that a reader which waits fails instead of hanging.
            EXPECT_TRUE(bounded::answersTrueWithin(10, [&] {
                foundation::Log::clearCapture();
                // Both checks run inside the child, because the captured log lines live in the
                // child's memory and are not seen by the parent.
                return reader.givesNothing(path) &&
                       foundation::Log::contains(path + " is not a regular file");
            }));
            // The FIFO is still in place after every reader has run.
            EXPECT_TRUE(std::filesystem::is_fifo(path));
        }
    }
    // isFileExist also reports false for the FIFO.
    EXPECT_FALSE(cocos2d::FileUtils::getInstance()->isFileExist(root.file("fifo.png")));
}
