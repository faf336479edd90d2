/*
 * Keeps one fixed record per prepaid card type in a table built inside a function, and answers
 * each public lookup by indexing that table. A type outside the table gets a shared empty record,
 * so each lookup returns a reference to an empty string or vector instead of failing. The returned
 * references point into static storage and stay valid for the rest of the program.
 */
#include "payment/cards/PrepaidCardTables.h"

#include <array>

namespace {

// One card type's entry. The number and password lengths are lists because some kinds accept two
// lengths, and an empty list or grid means the kind has no known values.
struct CardKind {
    std::string name;
    std::string rate;
    std::vector<int> numberLengths;
    std::vector<int> passwordLengths;
    std::vector<uint64_t> amounts;
};

// Two rate texts, each shared by several kinds in the table below.
constexpr const char* k8000 = "1元=8000游戏币";
constexpr const char* k9500 = "1元=9500游戏币";

// The table is built once, on the first call, and indexed directly by card type, so the row order
// must follow the server's numbering. Fewer rows than kCardTypeCount would leave the rest
// default-constructed, and more would not compile.
const std::array<CardKind, PrepaidCardTables::kCardTypeCount>& kinds() {
    static const std::array<CardKind, PrepaidCardTables::kCardTypeCount> table = {{
        // Type 0 accepts only an empty number and no password at all.
        {"", "", {0}, {}, {}},
        {"骏网一卡通", k8000, {16}, {16}, {5, 10, 20, 30, 50, 100}},
        {"盛大卡", k8000, {15, 16}, {8, 9}, {5, 10, 15, 25, 30, 35, 45, 50, 100, 350, 1000}},
        {"移动卡", k9500, {17}, {18}, {10, 20, 30, 50, 100, 200, 300, 500, 1000}},
        {"征途卡", k8000, {16}, {8},
         {5, 10, 15, 18, 20, 25, 30, 50, 60, 68, 100, 120, 180, 208, 250, 300, 468, 500}},
        {"Q 币卡", k8000, {}, {}, {}},
        {"联通卡", k9500, {15}, {19}, {20, 30, 50, 100, 300, 500}},
        {"久游卡", k8000, {13}, {10}, {5, 10, 30, 50}},
        {"易宝 e 卡通", k8000, {}, {}, {}},
        {"网易卡", k8000, {}, {}, {}},
        {"完美卡", k8000, {10}, {15}, {15, 30, 50, 100}},
        {"搜狐卡", k8000, {20}, {12}, {5, 10, 15, 30, 40, 100}},
        {"电信卡", k9500, {19}, {18}, {10, 20, 30, 50, 100, 200, 300, 500}},
        {"纵游一卡通", k8000, {15}, {15}, {5, 10, 15, 30, 50, 100}},
        {"天下一卡通", k8000, {15}, {8}, {5, 10, 20, 30, 50, 100, 300, 500, 1000}},
        {"天宏一卡通", k8000, {10, 12}, {8, 10}, {5, 10, 15, 20, 30, 50, 100, 500, 1000}},
        {"翼支付", k9500, {}, {}, {}},
    }};
    return table;
}

// The bounds test keeps the array index in range. For example, type 17 or -1 returns the static
// none record, whose fields are all empty, and it stays valid after the return.
const CardKind& kind(int type) {
    static const CardKind none;
    if (type < 0 || type >= PrepaidCardTables::kCardTypeCount) return none;
    return kinds()[static_cast<size_t>(type)];
}

}  // namespace

const std::string& PrepaidCardTables::cardTypeNames(int type) { return kind(type).name; }

const std::string& PrepaidCardTables::cardRateTexts(int type) { return kind(type).rate; }

const std::vector<int>& PrepaidCardTables::cardNumberLengths(int type) {
    return kind(type).numberLengths;
}

const std::vector<int>& PrepaidCardTables::cardPasswordLengths(int type) {
    return kind(type).passwordLengths;
}

const std::vector<uint64_t>& PrepaidCardTables::cardAmountGrids(int type) {
    return kind(type).amounts;
}
