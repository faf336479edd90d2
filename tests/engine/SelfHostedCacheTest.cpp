/*
 * Checks that the compiled self-hosted script code is kept, reused and rebuilt correctly. The
 * fixture points the cache at a file in a temporary directory and clears its memory copy before
 * and after each test. Each test starts scripts, runs an array expression whose result needs that
 * code, and then inspects the memory copy, the cache file and its timestamp. Destroying the
 * ScriptingCore instance and then clearing memory stands for a new process, which can only start
 * from files. makeShippedCopy builds a bundle file with one start, then moves the home path
 * elsewhere so that later starts find only the shipped file.
 */
#include <filesystem>
#include <fstream>

#include "engine/scripting/SelfHostedCache.h"
#include "tests/engine/EngineTestFixture.h"

using namespace cocos2d;

namespace {

class SelfHostedCacheTest : public EngineTestFixture {
protected:
    // Clearing memory and resetting the shipped path first keeps one test's copy from serving the
    // next.
    void SetUp() override {
        EngineTestFixture::SetUp();
        SelfHostedCache::clearMemory();
        SelfHostedCache::setFilePath(dir.file("Caches/self-hosted.bin"));
        SelfHostedCache::setShippedPath("");
    }
    // The cache's state is static, so it is cleared again here rather than left for the next
    // suite.
    void TearDown() override {
        EngineTestFixture::TearDown();
        SelfHostedCache::clearMemory();
        SelfHostedCache::setShippedPath("");
    }

    // A copy made the way the build makes the bundle's: a start that keeps its code there.
    std::string makeShippedCopy() {
        // The bundle path is set as the file path before the start, so that start writes its
        // compile there.
        const std::string shipped = dir.file("Bundle/js-self-hosted.bin");
        SelfHostedCache::setFilePath(shipped);
        startScripts();
        ScriptingCore::destroyInstance();
        SelfHostedCache::clearMemory();
        std::string bytes;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void.
        EXPECT_TRUE(foundation::Sandbox::readFile(shipped, bytes));
        SelfHostedCache::setFilePath(dir.file("Home/Caches/self-hosted.bin"));
        // The home path is new and empty, so only the shipped file can supply code until a start
        // writes one.
        SelfHostedCache::setShippedPath(shipped);
        return bytes;
    }

    std::string evalNumber(const std::string& script) {
        JSContext* cx = ScriptingCore::getInstance()->getGlobalContext();
        JS::RootedValue out(cx);
        EXPECT_TRUE(ScriptingCore::getInstance()->evalString(script, &out));
        // The number is truncated to long and turned into text, so a failing comparison prints a
        // readable value.
        return out.isNumber() ? std::to_string(static_cast<long>(out.toNumber())) : "not a number";
    }

    testsupport::TempDir dir;
};

}  // namespace

TEST_F(SelfHostedCacheTest, FirstStartKeepsTheCodeAndLaterStartsUseIt) {
    startScripts();
    // Self-hosted code is what Array.prototype.map and friends run on.
    EXPECT_EQ(evalNumber("[1, 2, 3].map(x => x * 2).reduce((a, b) => a + b)"), "12");
    EXPECT_TRUE(SelfHostedCache::hasMemoryCopy());
    ASSERT_TRUE(std::filesystem::exists(dir.file("Caches/self-hosted.bin")));

    // A new process would start from the file alone.
    ScriptingCore::destroyInstance();
    SelfHostedCache::clearMemory();
    // The timestamp is taken before the second start, so any rewrite during that start changes it.
    auto stamp = std::filesystem::last_write_time(dir.file("Caches/self-hosted.bin"));
    startScripts();
    // The sort gives [1, 2, 3], and 3 sits at index 2.
    EXPECT_EQ(evalNumber("[3, 1, 2].sort().indexOf(3)"), "2");
    EXPECT_TRUE(SelfHostedCache::hasMemoryCopy());
    EXPECT_EQ(std::filesystem::last_write_time(dir.file("Caches/self-hosted.bin")), stamp)
        << "a usable copy is not written again";
}

TEST_F(SelfHostedCacheTest, DamagedOrForeignFileIsIgnoredAndReplaced) {
    const std::string path = dir.file("Caches/self-hosted.bin");
    startScripts();
    ScriptingCore::destroyInstance();
    SelfHostedCache::clearMemory();

    std::string good;
    ASSERT_TRUE(foundation::Sandbox::readFile(path, good));
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a cache", "hello"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"one byte flipped", [&] {
             std::string b = good;
             // XOR with a nonzero mask always changes the byte, so the stored content no longer
             // matches.
             b[b.size() - 10] ^= 0x5A;
             return b;
         }()},
        {"made by another engine", [&] {
             std::string b = good;
             b[16] ^= 0x01;  // inside the engine identity
             return b;
         }()},
    };
    for (const auto& c : cases) {
        // The damaged bytes replace the good file entirely, with truncation, before each start.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        startScripts();
        EXPECT_EQ(evalNumber("[5, 6].map(x => x + 1)[1]"), "7") << c.what;
        ScriptingCore::destroyInstance();
        SelfHostedCache::clearMemory();
        std::string now;
        ASSERT_TRUE(foundation::Sandbox::readFile(path, now)) << c.what;
        // A rebuilt file equal to the first compile shows each damaged file was dropped, not
        // patched.
        EXPECT_EQ(now, good) << c.what << ": the file is rebuilt from a fresh compile";
    }
}

TEST_F(SelfHostedCacheTest, UnwritableLocationStillStarts) {
    // A plain file named blocker means no folder can be made at that path, so the cache file can't
    // be written.
    std::ofstream(dir.file("blocker")) << "a file where a folder should be";
    SelfHostedCache::setFilePath(dir.file("blocker/self-hosted.bin"));
    startScripts();
    EXPECT_EQ(evalNumber("[1, 2].map(x => x * 10)[1]"), "20");
    EXPECT_TRUE(SelfHostedCache::hasMemoryCopy());
}

TEST_F(SelfHostedCacheTest, ShippedCopyServesAFirstLaunchWithoutCompilingOrWriting) {
    const std::string shipped = makeShippedCopy();
    startScripts();
    EXPECT_EQ(evalNumber("[4, 5].map(x => x * 3)[1]"), "15");
    EXPECT_TRUE(SelfHostedCache::hasMemoryCopy());
    EXPECT_FALSE(std::filesystem::exists(dir.file("Home/Caches/self-hosted.bin")))
        << "a usable shipped copy needs no copy of its own";
}

TEST_F(SelfHostedCacheTest, UnusableShippedCopyIsPassedOverAndLeftInPlace) {
    const std::string good = makeShippedCopy();
    const std::string shipped = dir.file("Bundle/js-self-hosted.bin");
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"not a cache", "hello"},
                 {"one byte flipped", [&] {
                      std::string b = good;
                      b[b.size() - 10] ^= 0x5A;
                      return b;
                  }()}};
    for (const auto& c : cases) {
        // The home copy is removed each round, so every case starts with only the shipped file.
        std::filesystem::remove(dir.file("Home/Caches/self-hosted.bin"));
        std::ofstream(shipped, std::ios::binary | std::ios::trunc) << c.bytes;
        startScripts();
        EXPECT_EQ(evalNumber("[5, 6].map(x => x + 1)[1]"), "7") << c.what;
        ScriptingCore::destroyInstance();
        SelfHostedCache::clearMemory();
        std::string home, now;
        EXPECT_TRUE(foundation::Sandbox::readFile(dir.file("Home/Caches/self-hosted.bin"), home))
            << c.what << ": compiled and kept in the home";
        EXPECT_EQ(home, good) << c.what;
        ASSERT_TRUE(foundation::Sandbox::readFile(shipped, now));
        // The shipped file must still hold exactly the damaged bytes this case wrote.
        EXPECT_EQ(now, c.bytes) << c.what << ": the bundle is not written";
    }
}
