/*
 * Checks how the engine finds and reads files, using files written into a temporary directory that
 * each test gets fresh. Each test first writes its files with writeFile. It then points the
 * FileUtils singleton at them through search paths or absolute paths, and compares what lookup,
 * string reads, byte reads, the replaceable whole-file reader and the writable path answer. The
 * fixture's teardown destroys the singleton after each test, so search paths and readers set here
 * start over.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/engine/EngineTestFixture.h"

using namespace cocos2d;

namespace {

// Binary mode keeps zero bytes and exact lengths. The temporary stream is flushed and closed at
// the end of the statement, before any later line reads the file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class FileUtilsTest : public EngineTestFixture {
protected:
    testsupport::TempDir dir;
};

TEST_F(FileUtilsTest, FullPathUsesFirstSearchPathHoldingTheFile) {
    std::filesystem::create_directories(dir.file("a/res"));
    std::filesystem::create_directories(dir.file("b/res"));
    writeFile(dir.file("b/res/x.txt"), "from b");
    writeFile(dir.file("a/res/y.txt"), "from a");
    writeFile(dir.file("b/res/y.txt"), "from b");
    // The relative entry "a" is resolved against the root given just above, while dir.file("b") is
    // taken as given.
    FileUtils* f = FileUtils::getInstance();
    f->setDefaultResourceRootPath(dir.path());
    f->setSearchPaths({"a", dir.file("b")});
    // x.txt exists only under b, so the lookup passes over a and finds it there.
    EXPECT_EQ(f->fullPathForFilename("res/x.txt"), dir.file("b/res/x.txt"));
    // y.txt is in both places, and a wins because it comes first in the list.
    EXPECT_EQ(f->fullPathForFilename("res/y.txt"), dir.file("a/res/y.txt"));
    EXPECT_EQ(f->getStringFromFile("res/y.txt"), "from a");
    // Missing and empty names both answer an empty path, not a guess under some search path.
    EXPECT_EQ(f->fullPathForFilename("res/none.txt"), "");
    EXPECT_EQ(f->fullPathForFilename(""), "");
    EXPECT_EQ(f->fullPathForFilename("/no/such/abs.txt"),
              "/no/such/abs.txt");  // absolute: as given
    EXPECT_FALSE(f->isFileExist("/no/such/abs.txt"));
    // "res" is a folder under a and b, so it is found but is not a file.
    EXPECT_FALSE(f->isFileExist("res"));  // folders are not files
    EXPECT_TRUE(f->isFileExist("res/x.txt"));
    auto paths = f->getSearchPaths();
    // There are three entries: the two that were set, each ending in a slash, plus the resource
    // root appended at the end.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0], dir.file("a/"));
    EXPECT_EQ(paths[2], dir.path() + "/");  // the root stays the last resort
}

TEST_F(FileUtilsTest, StringStopsAtFirstZeroByteDataKeepsAll) {
    // The length argument keeps the zero byte. Without it, the string would hold only "ab".
    std::string bytes("ab\0cd", 5);
    writeFile(dir.file("z.bin"), bytes);
    writeFile(dir.file("empty.txt"), "");
    FileUtils* f = FileUtils::getInstance();
    EXPECT_EQ(f->getStringFromFile(dir.file("z.bin")), "ab");
    Data d = f->getDataFromFile(dir.file("z.bin"));
    ASSERT_EQ(d.getSize(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.getBytes()), 5), bytes);
    // An empty file gives a null Data, the same as a missing file or an empty name below.
    EXPECT_TRUE(f->getDataFromFile(dir.file("empty.txt")).isNull());
    EXPECT_TRUE(f->getDataFromFile(dir.file("missing")).isNull());
    EXPECT_EQ(f->getStringFromFile(dir.file("missing")), "");
    EXPECT_TRUE(f->getDataFromFile("").isNull());
}

// The whole-file reader fills storage that is not zeroed first. Whatever the reads do not answer
// (the rest of a file that gives less than its size says, as the kernel's files do, and the room
// asked for past the end) is zero, never what the storage held before.
TEST_F(FileUtilsTest, WholeFileReadsZeroEveryByteTheyDoNotRead) {
    writeFile(dir.file("five.bin"), "abcde");
    const std::string shortFile = "/sys/devices/system/cpu/online";  // says 4096 bytes
    const bool haveShortFile = std::filesystem::is_regular_file(shortFile);
    // extra is room asked for past the end of the file. shortRead marks a file whose stated size
    // is larger than what reading it yields.
    const struct {
        std::string path;
        size_t extra;
        bool shortRead;
    } cases[] = {
        {dir.file("five.bin"), 0, false},
        {dir.file("five.bin"), 11, false},
        // Last: the rows before still run where the file is missing.
        {shortFile, 0, true},
        {shortFile, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " with " + std::to_string(c.extra) + " bytes more");
        // GTEST_SKIP ends the whole test, so the rows that need this file must come last.
        if (c.shortRead && !haveShortFile) GTEST_SKIP() << "no " << c.path << " to read short";
        std::string expected;
        ASSERT_TRUE(foundation::Sandbox::readFile(c.path, expected));
        // The 0xAA fill makes any byte the reader leaves unwritten show up as nonzero.
        Data::Bytes out(16384, 0xAA);  // storage that held something else
        const size_t count = FileUtils::readWholeFile(c.path, out, c.extra);
        // count is the number of bytes actually read. For five.bin it is 5, whatever extra is.
        ASSERT_EQ(count, expected.size());
        ASSERT_GE(out.size(), count + c.extra);
        // Only a short read leaves storage beyond count + extra. For five.bin with 11 extra, the
        // size must be exactly 16. For the short file with 7 extra, it must be larger than count +
        // 7, since room was sized from the stated size.
        EXPECT_EQ(out.size() > count + c.extra, c.shortRead) << out.size();
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count)),
                  expected);
        // Every byte from count to the end must be zero, covering both the unread tail and the
        // extra room.
        EXPECT_EQ(std::count(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), 0),
                  static_cast<std::ptrdiff_t>(out.size() - count));
    }
}

TEST_F(FileUtilsTest, WholeFileReaderIsReplaceable) {
    writeFile(dir.file("img.png"), "plain");
    FileUtils* f = FileUtils::getInstance();
    std::vector<std::pair<std::string, bool>> calls;
    f->setWholeFileReader([&](const std::string& name, bool textMode) {
        calls.emplace_back(name, textMode);
        Data d = FileUtils::defaultWholeFileReader(name, textMode);
        std::vector<unsigned char> b(d.bytes().begin(), d.bytes().end());
        for (auto& c : b) c = static_cast<unsigned char>(c ^ 0x20);  // upper-case the letters
        return Data(std::move(b));
    });
    // The string read passes textMode true and the data read passes false, as the recorded calls
    // show.
    EXPECT_EQ(f->getStringFromFile(dir.file("img.png")), "PLAIN");
    EXPECT_EQ(f->getDataFromFile(dir.file("img.png")).getSize(), 5u);
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, bool>>{{dir.file("img.png"), true},
                                                                {dir.file("img.png"), false}}));
    // Passing nullptr puts back the default reader, so the text reads unchanged again.
    f->setWholeFileReader(nullptr);
    EXPECT_EQ(f->getStringFromFile(dir.file("img.png")), "plain");
}

TEST_F(FileUtilsTest, WritablePathIsTheDocumentsFolderWithSlash) {
    // With the home set, the writable path is the home's Documents folder.
    foundation::Sandbox::current().setHome(dir.path());
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), dir.path() + "/Documents/");
    // The trailing slash is added when the given path lacks one.
    FileUtils::getInstance()->setWritablePath(dir.file("w"));
    EXPECT_EQ(FileUtils::getInstance()->getWritablePath(), dir.file("w/"));
}

}  // namespace

TEST_F(FileUtilsTest, SearchPathsRoundTripWithoutAddingTheRootAgain) {
    auto* f = FileUtils::getInstance();
    // The empty entry takes the root's place, so no extra root is appended and the answer can be
    // set back unchanged.
    f->setSearchPaths({"res", ""});
    const auto answered = f->getSearchPaths();
    f->setSearchPaths(answered);
    EXPECT_EQ(f->getSearchPaths(), answered);
    f->setSearchPaths({"res"});
    const auto withRootAdded = f->getSearchPaths();
    // Without an empty entry, the root is appended. Setting that list back must not append it a
    // second time.
    ASSERT_EQ(withRootAdded.size(), 2u);
    f->setSearchPaths(withRootAdded);
    EXPECT_EQ(f->getSearchPaths(), withRootAdded);
}
