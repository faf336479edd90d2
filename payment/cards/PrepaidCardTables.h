#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the payment centre knows about each kind of prepaid card, by card type (0 none, 1 to
// 16). Fixed in the program: the payment server numbers the kinds the same way. Types outside
// 0 to 16 have no entry and get the empty answer of each lookup.
class PrepaidCardTables {
public:
    static constexpr int kCardTypeCount = 17;

    static const std::string& cardTypeNames(int type);
    static const std::string& cardRateTexts(int type);
    static const std::vector<int>& cardNumberLengths(int type);
    static const std::vector<int>& cardPasswordLengths(int type);
    static const std::vector<uint64_t>& cardAmountGrids(int type);
};
