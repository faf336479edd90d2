/*
 * Pins the prepaid card tables by type number: the name, the rate text, the allowed card number
 * and password lengths, and the amounts offered. Twelve types carry all five. Four more have only
 * a name and a rate. Type 0 has empty texts and a lone zero number length, and numbers outside 1
 * to 16 give empty names and lists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "payment/cards/PrepaidCardTables.h"

namespace {

using T = PrepaidCardTables;
using Lengths = std::vector<int>;
using Amounts = std::vector<uint64_t>;

TEST(PrepaidCardTables, OfferedTypesHaveTheirLengthsInOrderAndTheirAmounts) {
    struct Case {
        int type;
        const char* name;
        const char* rate;
        Lengths numbers;
        Lengths passwords;
        Amounts amounts;
    } cases[] = {
        {1, "骏网一卡通", "1元=8000游戏币", {16}, {16}, {5, 10, 20, 30, 50, 100}},
        {2,
         "盛大卡",
         "1元=8000游戏币",
         {15, 16},
         {8, 9},
         {5, 10, 15, 25, 30, 35, 45, 50, 100, 350, 1000}},
        {3, "移动卡", "1元=9500游戏币", {17}, {18}, {10, 20, 30, 50, 100, 200, 300, 500, 1000}},
        {4,
         "征途卡",
         "1元=8000游戏币",
         {16},
         {8},
         {5, 10, 15, 18, 20, 25, 30, 50, 60, 68, 100, 120, 180, 208, 250, 300, 468, 500}},
        {6, "联通卡", "1元=9500游戏币", {15}, {19}, {20, 30, 50, 100, 300, 500}},
        {7, "久游卡", "1元=8000游戏币", {13}, {10}, {5, 10, 30, 50}},
        {10, "完美卡", "1元=8000游戏币", {10}, {15}, {15, 30, 50, 100}},
        {11, "搜狐卡", "1元=8000游戏币", {20}, {12}, {5, 10, 15, 30, 40, 100}},
        {12, "电信卡", "1元=9500游戏币", {19}, {18}, {10, 20, 30, 50, 100, 200, 300, 500}},
        {13, "纵游一卡通", "1元=8000游戏币", {15}, {15}, {5, 10, 15, 30, 50, 100}},
        {14, "天下一卡通", "1元=8000游戏币", {15}, {8}, {5, 10, 20, 30, 50, 100, 300, 500, 1000}},
        {15,
         "天宏一卡通",
         "1元=8000游戏币",
         {10, 12},
         {8, 10},
         {5, 10, 15, 20, 30, 50, 100, 500, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(T::cardTypeNames(c.type), c.name);
        EXPECT_EQ(T::cardRateTexts(c.type), c.rate);
        // Lengths are compared as whole lists, so order matters: type 2 must list 15 before 16.
        EXPECT_EQ(T::cardNumberLengths(c.type), c.numbers);
        EXPECT_EQ(T::cardPasswordLengths(c.type), c.passwords);
        // Each amount is what the player picks and what is sent as paymoney.
        EXPECT_EQ(T::cardAmountGrids(c.type), c.amounts);
    }
}

TEST(PrepaidCardTables, UnofferedTypesHaveNameAndRateButNoListsAndTypeZeroIsIrregular) {
    struct Case {
        int type;
        const char* name;
        const char* rate;
    } cases[] = {{5, "Q 币卡", "1元=8000游戏币"},
                 {8, "易宝 e 卡通", "1元=8000游戏币"},
                 {9, "网易卡", "1元=8000游戏币"},
                 {16, "翼支付", "1元=9500游戏币"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(T::cardTypeNames(c.type), c.name);
        EXPECT_EQ(T::cardRateTexts(c.type), c.rate);
        EXPECT_TRUE(T::cardNumberLengths(c.type).empty());
        EXPECT_TRUE(T::cardPasswordLengths(c.type).empty());
        EXPECT_TRUE(T::cardAmountGrids(c.type).empty());
    }
    // The spaces in the two Latin-letter names are plain ASCII spaces.
    EXPECT_EQ(T::cardTypeNames(5).find(' '), 1u);
    EXPECT_EQ(T::cardTypeNames(8).find(" e "), 6u);

    EXPECT_EQ(T::cardTypeNames(0), "");
    EXPECT_EQ(T::cardRateTexts(0), "");
    // Type 0 is irregular: its number lengths hold a single 0 instead of being empty.
    EXPECT_EQ(T::cardNumberLengths(0), Lengths{0});
    EXPECT_TRUE(T::cardPasswordLengths(0).empty());
    EXPECT_TRUE(T::cardAmountGrids(0).empty());
}

TEST(PrepaidCardTables, RateTextsSplitExactlyIntoTheTwoKindsAndOutOfRangeIsEmpty) {
    for (int type = 1; type <= 16; ++type) {
        // Types 3, 6, 12 and 16 take the 9500 rate, and every other type from 1 to 16 takes 8000.
        // Each type in the range has a name.
        const bool phone = type == 3 || type == 6 || type == 12 || type == 16;
        EXPECT_EQ(T::cardRateTexts(type), phone ? "1元=9500游戏币" : "1元=8000游戏币") << type;
        EXPECT_FALSE(T::cardTypeNames(type).empty()) << type;
    }
    // Below the range and above it, even far above, names and lists come back empty.
    for (int type : {-1, 17, 1000}) {
        EXPECT_EQ(T::cardTypeNames(type), "") << type;
        EXPECT_TRUE(T::cardNumberLengths(type).empty()) << type;
        EXPECT_TRUE(T::cardAmountGrids(type).empty()) << type;
    }
}

}  // namespace
