#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/TextureCache.h"
#include "engine/scripting/EngineBindings.h"
#include "tests/engine/EngineTestFixture.h"
#include "tests/engine/PngFixtures.h"
#include "tests/foundation/AllocationMeter.h"

using namespace cocos2d;
using pngfixture::makePng;
using pngfixture::withDeclaredSize;

namespace {

class TextureCacheTest : public EngineTestFixture {
protected:
    void SetUp() override {
        EngineTestFixture::SetUp();
        startScripts({registerCoreClasses, registerCoreExtras});
        FileUtils::getInstance()->addSearchPath(dir.path(), true);
    }

    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
        return dir.file(name);
    }
    // What the scripts learn of the texture: its size, or null.
    std::string load(const std::string& name) {
        return eval("(function(){ var t = cc.textureCache.addImage('" + name +
                    "'); return t ? t.width + 'x' + t.height : 'null'; })()");
    }
    static TextureCache* cache() { return Director::getInstance()->getTextureCache(); }

    testsupport::TempDir dir;
};

constexpr size_t kSlack = 64 * 1024;  // the call's own small allocations

TEST_F(TextureCacheTest, SidesAndBytesAreJudgedBeforeAnyPixelIsDecoded) {
    const uint32_t side = Image::kMaxSide;
    const std::string sideText = std::to_string(side);
    const size_t fileBudget = Image::kMaxFileBytes;
    const std::string small = makePng(3, 2);
    // The decoder stops at the end chunk: bytes after it only make the file larger.
    auto padded = [&](size_t size) {
        std::string png = small;
        png.resize(size, '\0');
        return png;
    };
    const struct Case {
        const char* what;
        std::string png;
        std::string loads;
        size_t pixels;  // pixel bytes built: the texture's, or none
        bool read;      // whether the file was read at all
    } cases[] = {
        {"at the side edge, wide", makePng(side, 1), sideText + "x1", size_t{side} * 4, true},
        {"at the side edge, tall", makePng(1, side), "1x" + sideText, size_t{side} * 4, true},
        {"one pixel wider", makePng(side + 1, 1), "null", 0, true},
        {"one pixel taller", makePng(1, side + 1), "null", 0, true},
        {"8192 a side in a small file", makePng(8192, 8192), "null", 0, true},
        {"ten times the side", withDeclaredSize(small, 10 * side, 10 * side), "null", 0, true},
        {"exactly the file budget", padded(fileBudget), "3x2", 24, true},
        {"one byte over the file budget", padded(fileBudget + 1), "null", 0, false},
        {"ten times the file budget", padded(10 * fileBudget), "null", 0, false},
        {"at the side edge, square", makePng(side, side), sideText + "x" + sideText,
         size_t{side} * side * 4, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "side" + std::to_string(n++) + ".png";
        write(name, c.png);
        const size_t before = cache()->size();
        testsupport::AllocationMeter meter;
        EXPECT_EQ(load(name), c.loads);
        const size_t built = meter.bytes();
        EXPECT_LE(built, c.pixels + (c.read ? c.png.size() : 0) + kSlack);
        // The engine's own callers take the same road and are given the same answer.
        auto texture = cache()->addImage(dir.file(name));
        EXPECT_EQ(texture != nullptr, c.loads != "null");
        if (texture)
            EXPECT_EQ(cache()->getTextureForKey(name), texture);
        else
            EXPECT_EQ(cache()->size(), before);
        EXPECT_LE(cache()->bytes(), TextureCache::kMaxBytes);
    }
    EXPECT_TRUE(logged("larger than " + sideText + " a side; not decoded"));
    EXPECT_TRUE(logged("larger than the 4194304 bytes an image may hold; not read"));
    // The square at the edge fills the cache exactly: it alone is kept.
    EXPECT_EQ(cache()->bytes(), TextureCache::kMaxBytes);
    EXPECT_EQ(cache()->size(), 1u);
}

TEST_F(TextureCacheTest, EverySpellingOfOneFileIsOneTexture) {
    const std::string png = makePng(1024, 1024);
    const size_t pixels = 1024 * 1024 * 4;
    write("x.png", png);
    std::filesystem::create_directory(dir.file("sub"));
    ASSERT_EQ(::symlink("x.png", dir.file("link.png").c_str()), 0);
    ASSERT_EQ(::symlink(dir.path().c_str(), dir.file("alias").c_str()), 0);
    const std::string spellings[] = {
        "x.png",
        dir.file("x.png"),
        dir.path() + "/./x.png",
        dir.path() + "/././x.png",
        dir.path() + "//x.png",
        dir.path() + "/sub/../x.png",
        dir.file("link.png"),
        dir.path() + "/alias/x.png",
        dir.path() + "/alias/./link.png",
    };
    testsupport::AllocationMeter meter;
    auto first = cache()->addImage("x.png");
    ASSERT_NE(first, nullptr);
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(load(spelling), "1024x1024");
        EXPECT_EQ(cache()->addImage(spelling), first);
        EXPECT_EQ(cache()->getTextureForKey(spelling), first);
    }
    // One decode and one read of the file, whatever the spellings.
    EXPECT_LE(meter.bytes(), pixels + png.size() + kSlack);
    EXPECT_EQ(cache()->size(), 1u);
    EXPECT_EQ(cache()->bytes(), pixels);
}

TEST_F(TextureCacheTest, ManyFilesStayWithinTheBudgetLeastRecentlyUsedFirstOut) {
    const std::string png = makePng(1024, 1024);
    const size_t perTexture = 1024 * 1024 * 4;
    const size_t fit = TextureCache::kMaxBytes / perTexture;
    ASSERT_EQ(fit * perTexture, TextureCache::kMaxBytes);
    const size_t files = 10 * fit;  // ten times what the budget holds
    auto name = [](size_t i) { return "t" + std::to_string(i) + ".png"; };
    for (size_t i = 0; i < files; ++i) write(name(i), png);

    // Exactly the budget: all kept.
    for (size_t i = 0; i < fit; ++i) ASSERT_NE(cache()->addImage(name(i)), nullptr);
    EXPECT_EQ(cache()->bytes(), TextureCache::kMaxBytes);
    EXPECT_EQ(cache()->size(), fit);

    // One more: the least recently used goes, and a use by script or by key counts as one.
    auto held = cache()->getTextureForKey(name(0));
    EXPECT_EQ(load(name(1)), "1024x1024");
    ASSERT_NE(cache()->addImage(name(fit)), nullptr);
    EXPECT_EQ(cache()->getTextureForKey(name(2)), nullptr);
    EXPECT_NE(cache()->getTextureForKey(name(0)), nullptr);
    EXPECT_NE(cache()->getTextureForKey(name(1)), nullptr);
    EXPECT_EQ(cache()->bytes(), TextureCache::kMaxBytes);

    // Ten times the budget, from script: the cache never holds more, and keeps the latest.
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
        "for (var i = " + std::to_string(fit + 1) + "; i < " + std::to_string(files) +
        "; ++i) if (!cc.textureCache.addImage('t' + i + '.png')) throw new Error('not loaded ' + "
        "i);"));
    EXPECT_EQ(cache()->bytes(), TextureCache::kMaxBytes);
    EXPECT_EQ(cache()->size(), fit);
    for (size_t i = 0; i < files; ++i)
        EXPECT_EQ(cache()->getTextureForKey(name(i)) != nullptr, i >= files - fit) << name(i);

    // A texture handed out stays whole for its holder after the cache let it go.
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->getPixelsWide(), 1024);
    EXPECT_EQ(held->image().getData().size(), perTexture);

    // Step by step from the engine's side: never over the budget after any load.
    cache()->removeAllTextures();
    for (size_t i = 0; i < files; ++i) {
        ASSERT_NE(cache()->addImage(name(i)), nullptr);
        ASSERT_LE(cache()->bytes(), TextureCache::kMaxBytes) << name(i);
    }
}

}  // namespace
