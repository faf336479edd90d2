#pragma once
// The four constants of the PNG scrambling step. They are settings of the asset pipeline: stored
// resources come back only with the values they were scrambled with.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine_ext {

struct DescrambleKey {
    uint32_t stateConstant = 0;
    uint32_t multiplier = 0;
    uint32_t addend = 0;
    std::array<uint8_t, 256> table{};

    // The table read backwards: inverseTable()[table[b]] == b. Only meaningful for a permutation.
    std::array<uint8_t, 256> inverseTable() const;
    bool tableIsPermutation() const;

    // Reads the "descramble" object of a settings document ("stateConstant", "multiplier",
    // "addend", "table"). Answers none with a reason in error when a constant is missing, not an
    // integer in 0..2^32-1, or the table is not a permutation of the 256 byte values.
    static std::optional<DescrambleKey> fromSettingsText(std::string_view json, std::string& error);
    static std::optional<DescrambleKey> fromSettingsFile(const std::string& path,
                                                         std::string& error);
};

}  // namespace engine_ext
