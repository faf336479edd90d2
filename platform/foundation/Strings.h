#pragma once
// Stands for the few platform string operations the system uses (trimming by the
// white-space-and-newline set, replacing, splitting, UTF-8 checks). Leaves out locales.

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class Strings {
public:
    // Unicode white space and line breaks: categories Zs, Zl, Zp, the controls U+0009-U+000D and
    // U+0085, and the byte-order mark U+FEFF, which servers like to put before a reply.
    static bool isWhitespaceOrNewline(char32_t c);
    // Removes those characters from both ends. Text that is not valid UTF-8 is trimmed up to
    // the first undecodable byte from either side and left as it is otherwise.
    static std::string trim(std::string_view text);

    // Every occurrence, left to right, not overlapping; an empty `from` changes nothing.
    static std::string replaceAll(std::string_view text, std::string_view from,
                                  std::string_view to);
    // Like the platform's componentsSeparatedByString: empty parts are kept, an empty text gives
    // one empty part, an empty separator gives the text whole.
    static std::vector<std::string> split(std::string_view text, std::string_view separator);
    static std::string join(const std::vector<std::string>& parts, std::string_view separator);

    static bool hasPrefix(std::string_view text, std::string_view prefix);
    static bool hasSuffix(std::string_view text, std::string_view suffix);
    static bool equalsIgnoringCase(std::string_view a, std::string_view b);  // ASCII letters
    static std::string toLower(std::string_view text);                       // ASCII letters

    // printf-style text from a variable argument list; the caller still ends `args`.
    static std::string formatV(const char* format, va_list args)
        __attribute__((format(printf, 1, 0)));

    static bool isValidUtf8(std::string_view text);
    // The text with each piece that is not UTF-8 (a stray byte, a cut or encoded-surrogate
    // sequence) replaced by U+FFFD.
    static std::string toValidUtf8(std::string_view text);
    // Decodes one UTF-8 sequence at `pos`; answers its length, or 0 when it is not valid.
    static size_t decodeUtf8(std::string_view text, size_t pos, char32_t& out);
    // Where decodeUtf8 fails at `pos`: how many bytes one U+FFFD stands for there (the lead byte
    // and the continuation bytes it claims).
    static size_t undecodableLength(std::string_view text, size_t pos);
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
};

}  // namespace foundation
