/*
 * Tests the routine that restores image bytes: a keyed word pass XORs each 32-bit word with a
 * state fed back from the stored word before it, then every byte goes through a 256-entry table.
 * The key is read from the application's settings, and the tests cover a round trip with the
 * scrambler tool, the 16-bit limit on the word count, refusal of broken or oversized settings, and
 * DescrambleCursor giving the same bytes over split ranges as in one run. Each instruction-set
 * path is compared with referenceStep, a word-at-a-time version, across sizes, keys and buffer
 * offsets; paths this processor lacks are skipped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine-ext/DescrambleCursor.h"
#include "engine-ext/DescrambleKernels.h"
#include "engine-ext/DescrambleKey.h"
#include "engine-ext/ImageDescrambling.h"
#include "platform/foundation/Budgets.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/TempDir.h"
#include "tools/scramble/ImageScrambler.h"

using engine_ext::descrambleImageBytes;
using engine_ext::DescrambleIsa;
using engine_ext::DescrambleKey;

namespace {

// On failure the error is recorded without stopping the test, and a default-constructed key is
// returned so the caller still has a value.
DescrambleKey productKey() {
    std::string error;
    auto key =
        DescrambleKey::fromSettingsFile(VELLIMOR_SOURCE_DIR "/Resources/Settings.json", error);
    EXPECT_TRUE(key) << error;
    return key.value_or(DescrambleKey{});
}

std::vector<unsigned char> randomBytes(size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<unsigned char> bytes(size);
    // Each byte is the low 8 bits of an mt19937 output, so one seed always gives the same bytes.
    for (auto& b : bytes) b = static_cast<unsigned char>(gen());
    return bytes;
}

std::vector<unsigned char> tableOnly(std::vector<unsigned char> bytes, const DescrambleKey& key) {
    // This is what the descrambler leaves for any byte the word pass does not reach.
    for (auto& b : bytes) b = key.table[b];
    return bytes;
}

// How many leading bytes went through the word pass: the first index from which the result equals
// the table-only mapping for good.
size_t wordPassBytes(const std::vector<unsigned char>& out, const std::vector<unsigned char>& ref) {
    // If out and ref first match at index 60 and stay equal to the end, the result is 60. A
    // word-pass byte whose state byte is zero also matches, so the count can fall short; the size
    // test allows up to four bytes of that.
    size_t last = out.size();
    while (last > 0 && out[last - 1] == ref[last - 1]) --last;
    return last;
}

}  // namespace

// Known answer computed independently from the algorithm's description, with the product key.
TEST(DescrambleBytes, KnownAnswerWithProductKey) {
    // 22 bytes are five whole words plus a two-byte tail, so both passes and the leftover bytes
    // are covered.
    std::vector<unsigned char> bytes(22);
    std::iota(bytes.begin(), bytes.end(), 0);
    descrambleImageBytes(bytes.data(), bytes.size(), productKey());
    const std::vector<unsigned char> expected = {0xbe, 0xf0, 0xd2, 0x1a, 0x30, 0xb6, 0x63, 0xc1,
                                                 0xac, 0xe0, 0x23, 0x03, 0x7b, 0x0b, 0x9a, 0x33,
                                                 0xa0, 0x8e, 0x66, 0x88, 0xfd, 0x5e};
    EXPECT_EQ(bytes, expected);
}

struct SizeCase {
    size_t size;
    size_t wordPassLimit;  // bytes the word pass may reach: 4 * ((size / 4) mod 65536)
};

// Lets gtest print the size, not raw bytes, when a case fails.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.size << " bytes"; }

class DescrambleSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DescrambleSizes, RoundTripsAndWordPassStopsAtSixteenBitCount) {
    const SizeCase c = GetParam();
    const DescrambleKey key = productKey();
    // Seeding with the size gives each case its own content, and the same content on every run.
    const auto plain = randomBytes(c.size, static_cast<unsigned>(c.size));

    auto stored = plain;
    tools::ImageScrambler(key).scramble(stored.data(), stored.size());
    if (c.size >= 8) {
        EXPECT_NE(stored, plain);
    }

    // The word pass reaches exactly the words the 16-bit counter allows; the rest is table-only.
    auto out = stored;
    descrambleImageBytes(out.data(), out.size(), key);
    EXPECT_EQ(out, plain);
    auto reference = tableOnly(stored, key);
    size_t reached = wordPassBytes(out, reference);
    EXPECT_LE(reached, c.wordPassLimit);
    // The two checks place the reached count in (limit - 4, limit], one word of slack for trailing
    // bytes that match by chance.
    EXPECT_GT(reached + 4, c.wordPassLimit) << "word pass stopped early";
}

// Worked limits: 300000 bytes is 75000 words, 75000 mod 65536 = 9464 words = 37856 bytes; 262143
// bytes is 65535 words = 262140 bytes; 262144 bytes is 65536 words, which wraps to 0.
INSTANTIATE_TEST_SUITE_P(Sizes, DescrambleSizes,
                         ::testing::Values(SizeCase{0, 0}, SizeCase{3, 0}, SizeCase{4, 4},
                                           SizeCase{7, 4}, SizeCase{63, 60}, SizeCase{64, 64},
                                           SizeCase{129, 128}, SizeCase{262143, 262140},
                                           SizeCase{262144, 0}, SizeCase{262147, 0},
                                           SizeCase{300000, 37856}),
                         [](const auto& info) {
                             return "Bytes" + std::to_string(info.param.size);
                         });

// Three bytes make no whole word, so the word count is zero and only the table applies.
TEST(DescrambleBytes, ThreeBytesGoOnlyThroughTheTable) {
    const DescrambleKey key = productKey();
    std::vector<unsigned char> bytes = {0x00, 0x7f, 0xff};
    descrambleImageBytes(bytes.data(), bytes.size(), key);
    EXPECT_EQ(bytes,
              (std::vector<unsigned char>{key.table[0x00], key.table[0x7f], key.table[0xff]}));
}

// 262144 / 4 = 65536 words, which is 0 modulo 65536, so no word is XORed at all.
TEST(DescrambleBytes, ExactlyTwoHundredFiftySixKiBGetsNoWordPass) {
    const DescrambleKey key = productKey();
    const auto stored = randomBytes(262144, 7);
    auto out = stored;
    descrambleImageBytes(out.data(), out.size(), key);
    EXPECT_EQ(out, tableOnly(stored, key));
}

TEST(DescrambleBytes, KeystreamFeedsBackFromStoredWords) {
    // Two buffers that differ only in word 0 must differ in word 1 after de-scrambling: the state
    // for word 1 comes from the stored word 0.
    const DescrambleKey key = productKey();
    auto a = randomBytes(64, 3);
    auto b = a;
    // Low and high bits of each 16-bit half are flipped, so both halves that feed the next state
    // change.
    b[0] ^= 0x01;
    b[1] ^= 0x80;  // change both 16-bit halves' inputs
    b[2] ^= 0x01;
    b[3] ^= 0x80;
    descrambleImageBytes(a.data(), a.size(), key);
    descrambleImageBytes(b.data(), b.size(), key);
    EXPECT_FALSE(std::equal(a.begin() + 4, a.begin() + 8, b.begin() + 4));
    // Word 2's state comes from stored word 1, which is the same in both buffers, so nothing
    // further on may differ.
    EXPECT_TRUE(std::equal(a.begin() + 12, a.end(), b.begin() + 12))
        << "a change must only reach the next word";
}

TEST(DescrambleKeySettings, ProductSettingsHoldAPermutation) {
    const DescrambleKey key = productKey();
    EXPECT_TRUE(key.tableIsPermutation());
    auto inverse = key.inverseTable();
    // Every entry must map back through the inverse, which holds only if the table is one-to-one.
    for (int b = 0; b < 256; ++b) EXPECT_EQ(inverse[key.table[b]], b);
}

TEST(DescrambleKeySettings, RejectsBrokenSettingsWithAReason) {
    std::string identity = "[";
    // Builds the JSON text of the identity table, 0 through 255 in order.
    for (int i = 0; i < 256; ++i) identity += (i ? "," : "") + std::to_string(i);
    identity += "]";
    std::string repeated = identity;
    // The first ",1," follows the 0, so "[0,1,2" becomes "[0,0,2".
    repeated.replace(repeated.find(",1,"), 3, ",0,");  // 0 twice, 1 missing

    // Each case pairs a settings text with a fragment its error message must contain: a missing
    // key, a wrong type, a value past 32 bits, a negative or fractional number, a short table and
    // a repeated entry.
    struct Case {
        std::string json;
        std::string reason;
    } cases[] = {
        {"not json", "not valid JSON"},
        {"{}", "no \"descramble\""},
        {R"({"descramble": []})", "no \"descramble\""},
        {R"({"descramble": {"multiplier": 1, "addend": 2, "table": )" + identity + "}}",
         "stateConstant"},
        {R"({"descramble": {"stateConstant": "1", "multiplier": 1, "addend": 2, "table": )" +
             identity + "}}",
         "stateConstant"},
        {R"({"descramble": {"stateConstant": 4294967296, "multiplier": 1, "addend": 2, "table": )" +
             identity + "}}",
         "stateConstant"},
        {R"({"descramble": {"stateConstant": 1, "multiplier": -1, "addend": 2, "table": )" +
             identity + "}}",
         "multiplier"},
        {R"({"descramble": {"stateConstant": 1, "multiplier": 1, "addend": 2.5, "table": )" +
             identity + "}}",
         "addend"},
        {R"({"descramble": {"stateConstant": 1, "multiplier": 1, "addend": 2, "table": [1, 2]}})",
         "list of 256"},
        {R"({"descramble": {"stateConstant": 1, "multiplier": 1, "addend": 2, "table": )" +
             repeated + "}}",
         "not a permutation"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(DescrambleKey::fromSettingsText(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
    }

    std::string error;
    // The largest 32-bit value and a multiplier of zero are accepted, so these bounds are
    // inclusive.
    auto key = DescrambleKey::fromSettingsText(
        R"({"descramble": {"stateConstant": 4294967295, "multiplier": 0, "addend": 7, "table": )" +
            identity + "}}",
        error);
    ASSERT_TRUE(key) << error;
    EXPECT_EQ(key->stateConstant, 4294967295u);
    EXPECT_EQ(key->addend, 7u);
    EXPECT_EQ(key->table[200], 200);
}

// The key is read from the application's settings within the settings' own budgets.
TEST(DescrambleKeySettings, SettingsOverTheirBudgetAreRefused) {
    std::string shipped;
    ASSERT_TRUE(
        foundation::Sandbox::readFile(VELLIMOR_SOURCE_DIR "/Resources/Settings.json", shipped));
    // padded ends its text with "}\n", so the shipped file must end in a newline for the shipped
    // case to keep its shape.
    ASSERT_EQ(shipped.back(), '\n');
    // The last closing brace is the end of the top-level object, where padded inserts its extra
    // member.
    const size_t end = shipped.rfind('}');
    const auto padded = [&](const std::string& member) {
        return shipped.substr(0, end) + ", " + member + "}\n";
    };
    std::string values = "[0";
    // 10 * kSettingsFileValues + 1 zeros in one array, far past the value budget.
    for (size_t i = 0; i < 10 * foundation::budget::kSettingsFileValues; ++i) values += ",0";
    values += "]";
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // empty: the key is read
    } cases[] = {
        {"shipped", shipped, ""},
        {"ten times its bytes",
         padded("\"pad\": \"" + std::string(10 * foundation::budget::kSettingsFileBytes, 'p') +
                "\""),
         "too large"},
        {"ten times its values", padded("\"pad\": " + values), "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".json");
        // Each case gets its own file, so one case's text never leaks into the next.
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(path, c.text));
        std::string error;
        auto key = DescrambleKey::fromSettingsFile(path, error);
        if (*c.reason == 0) {
            EXPECT_TRUE(key) << error;
        } else {
            EXPECT_FALSE(key);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

TEST(DescrambleKeySettings, MissingFileNamesThePath) {
    std::string error;
    EXPECT_FALSE(DescrambleKey::fromSettingsFile("/nonexistent/Settings.json", error));
    // The error names the missing path, so a log line identifies which file was absent.
    EXPECT_NE(error.find("/nonexistent/Settings.json"), std::string::npos);
}

TEST(DescrambleBytes, RangesGiveTheSameBytesAsOneRun) {
    const DescrambleKey key = productKey();
    for (size_t size : {size_t(5), size_t(1000), size_t(300000)}) {
        SCOPED_TRACE(size);
        const auto stored = randomBytes(size, 11);
        auto whole = stored;
        descrambleImageBytes(whole.data(), whole.size(), key);

        // Uneven range ends, as short reads give them; unaligned ends are cut to whole words.
        auto parts = stored;
        // The cursor is told the whole size up front, because the wrapped word count depends on
        // the total, not on any one range.
        engine_ext::DescrambleCursor cursor(key, size);
        std::mt19937 gen(static_cast<unsigned>(size));
        size_t end = 0;
        while (end < size) {
            // Each step moves the end forward by 1 to 70001 bytes, capped at the size, as short
            // reads would.
            end = std::min(size, end + 1 + gen() % 70001);
            // apply takes the end of the valid bytes, not a length, and carries on from what is
            // already done.
            cursor.apply(parts.data(), end);
            EXPECT_EQ(cursor.done() % 4 == 0 || cursor.done() == size, true);
        }
        cursor.apply(parts.data(), size);  // a repeated end changes nothing
        EXPECT_EQ(parts, whole);
    }
}

namespace {

// The step one word at a time, as the asset pipeline defines it: what every fast path must match.
void referenceStep(unsigned char* p, size_t size, const DescrambleKey& key) {
    // Same count as the cases above: 300000 bytes give 75000 words, of which 9464 remain after the
    // wrap.
    const size_t words = (size / 4) % 65536;
    uint32_t state = key.stateConstant;
    for (size_t k = 0; k < words; ++k) {
        unsigned char* w = p + 4 * k;
        const uint32_t stored =
            uint32_t(w[0]) | uint32_t(w[1]) << 8 | uint32_t(w[2]) << 16 | uint32_t(w[3]) << 24;
        // The plain word is the stored word XORed with the current state; the state for the next
        // word is built from the stored value.
        const uint32_t plain = stored ^ state;
        for (int i = 0; i < 4; ++i) w[i] = static_cast<unsigned char>(plain >> (8 * i));
        const uint32_t a = (stored & 0xFFFFu) * key.multiplier + key.addend;
        const uint32_t b = (stored >> 16) * key.multiplier + key.addend;
        // The next state takes the high 16 bits of each half's product-plus-addend: b's in the
        // upper half, a's shifted down into the lower, then XORs the state constant.
        state = ((b & 0xFFFF0000u) | (a >> 16)) ^ key.stateConstant;
    }
    // The table runs over every byte, including the tail and any words beyond the wrapped count.
    for (size_t i = 0; i < size; ++i) p[i] = key.table[p[i]];
}

DescrambleKey randomKey(std::mt19937& gen) {
    DescrambleKey key;
    key.stateConstant = static_cast<uint32_t>(gen());
    key.multiplier = static_cast<uint32_t>(gen());
    key.addend = static_cast<uint32_t>(gen());
    std::iota(key.table.begin(), key.table.end(), 0);
    // A shuffled identity is always a permutation, so random keys stay valid keys.
    std::shuffle(key.table.begin(), key.table.end(), gen);
    return key;
}

class DescramblePaths : public ::testing::TestWithParam<DescrambleIsa> {
protected:
    void SetUp() override {
        // Compares the parameter with the best path this processor offers and skips any above it.
        if (GetParam() > engine_ext::bestDescrambleIsa()) {
            GTEST_SKIP() << "this processor lacks " << engine_ext::descrambleIsaName(GetParam());
        }
    }
};

}  // namespace

TEST_P(DescramblePaths, MatchTheWordAtATimeStepForAnySizeContentKeyAndAlignment) {
    // A fixed seed makes a failing size, offset and key come back on every run.
    std::mt19937 gen(20261216);
    // Block and vector edges, the 16-bit word count's wrap, and random sizes up to past it.
    std::vector<size_t> sizes = {1,      2,      4,      5,      31,     32,    33,   35,
                                 36,     37,     63,     64,     65,     67,    68,   69,
                                 71,     127,    128,    129,    132,    1000,  4096, 65536,
                                 262140, 262143, 262144, 262148, 262212, 300000};
    // Forty more sizes from 1 to 320000, reaching past the 262144-byte wrap.
    for (int i = 0; i < 40; ++i) sizes.push_back(1 + gen() % 320000);
    const DescrambleKey product = productKey();
    for (size_t size : sizes) {
        for (bool random : {false, true}) {
            const DescrambleKey key = random ? randomKey(gen) : product;
            // The reader's buffer need not be word-aligned; any cache-line phase may occur.
            const size_t offset = gen() % 64;
            SCOPED_TRACE("size " + std::to_string(size) + " offset " + std::to_string(offset) +
                         (random ? " random key" : " product key"));
            // The offset bytes sit before the data, so comparing whole vectors also shows they
            // were left alone.
            auto stored = randomBytes(size + offset, static_cast<unsigned>(gen()));
            auto expected = stored;
            referenceStep(expected.data() + offset, size, key);

            auto whole = stored;
            // One cursor covers the whole buffer in a single apply call.
            engine_ext::DescrambleCursor(key, size, GetParam()).apply(whole.data() + offset, size);
            ASSERT_EQ(whole, expected);

            auto parts = stored;
            // The same key and size, but fed in random ranges, must give the same bytes.
            engine_ext::DescrambleCursor cursor(key, size, GetParam());
            for (size_t end = 0; end < size;) {
                end = std::min(size, end + 1 + gen() % 50000);
                cursor.apply(parts.data() + offset, end);
            }
            cursor.apply(parts.data() + offset, size);
            ASSERT_EQ(parts, expected);
        }
    }
}

// Short buffers at every offset in a cache line: where the fast paths split off the words
// above the last aligned boundary and the few words below the first.
TEST_P(DescramblePaths, MatchTheWordAtATimeStepAtEveryCacheLinePhase) {
    std::mt19937 gen(7);
    const DescrambleKey key = randomKey(gen);
    for (size_t size = 1; size <= 200; ++size) {
        for (size_t offset = 0; offset < 64; ++offset) {
            SCOPED_TRACE("size " + std::to_string(size) + " offset " + std::to_string(offset));
            // 64 bytes of room so that offset 0 lies on a cache line.
            auto storage = randomBytes(size + 128, static_cast<unsigned>(gen()));
            // Bytes to the next 64-byte boundary: an address 40 past a boundary gives 24, an
            // aligned one gives 0.
            const size_t base = (64 - reinterpret_cast<uintptr_t>(storage.data()) % 64) % 64;
            unsigned char* p = storage.data() + base + offset;
            auto expected = storage;
            referenceStep(expected.data() + base + offset, size, key);
            engine_ext::DescrambleCursor(key, size, GetParam()).apply(p, size);
            // Comparing all of storage shows no byte before p or after p + size was touched.
            ASSERT_EQ(storage, expected);
        }
    }
}

// The test name shows which instruction-set path each instance runs.
INSTANTIATE_TEST_SUITE_P(Isa, DescramblePaths,
                         ::testing::Values(DescrambleIsa::Portable, DescrambleIsa::Avx2,
                                           DescrambleIsa::Avx512Vbmi),
                         [](const auto& info) {
                             return std::string(engine_ext::descrambleIsaName(info.param));
                         });
