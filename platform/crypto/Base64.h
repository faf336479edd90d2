#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crypto {

// Base64 (RFC 4648, standard alphabet): padded with "=", no line breaks.
class Base64 {
public:
    static std::string encode(std::string_view bytes);
    // None for anything that is not such a text: a length that is not a multiple of 4, a
    // character outside the alphabet (white space and line breaks included), misplaced "=".
    static std::optional<std::string> decode(std::string_view text);
};

}  // namespace crypto
