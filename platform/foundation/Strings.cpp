/*
 * UTF-8 and ASCII text helpers that take string views and return new strings. decodeUtf8 is the
 * one strict decoder: isValidUtf8, toValidUtf8 and trim walk text through it, and
 * undecodableLength decides how many bad bytes one replacement covers. Splitting, joining,
 * replacing, comparing and formatting work byte by byte, and case folding touches only A to Z.
 */
#include "platform/foundation/Strings.h"

#include <cstdio>

namespace foundation {

bool Strings::isWhitespaceOrNewline(char32_t c) {
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0) return true;
    // Nothing else below U+1680 is whitespace, so most characters skip the longer list.
    if (c < 0x1680) return false;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

size_t Strings::decodeUtf8(std::string_view text, size_t pos, char32_t& out) {
    // 0 means no character here, both at the end of the text and for any invalid sequence; callers
    // treat it as failure.
    if (pos >= text.size()) return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b0 = byte(pos);
    size_t len;
    char32_t cp;
    if (b0 < 0x80) {
        out = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        // A continuation byte (10xxxxxx) or a byte from 0xF8 upward cannot start a sequence.
        return 0;
    }
    // A sequence cut off by the end of the text fails instead of reading past it.
    if (pos + len > text.size()) return 0;
    for (size_t i = 1; i < len; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past the Unicode range are not UTF-8.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length: C0 80 decodes to 0, below 0x80, so it is refused; F4 90 80 80
    // gives 0x110000, past 0x10FFFF.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    out = cp;
    return len;
}

bool Strings::isValidUtf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t c;
        size_t n = decodeUtf8(text, pos, c);
        if (n == 0) return false;
        pos += n;
    }
    return true;
}

std::string Strings::toValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t c;
        size_t n = decodeUtf8(text, pos, c);
        if (n > 0) {
            out.append(text.substr(pos, n));
            pos += n;
            continue;
        }
        out.append(kReplacement);
        // Each bad run adds one replacement and skips at least one byte, so the loop always
        // advances.
        pos += undecodableLength(text, pos);
    }
    return out;
}

size_t Strings::undecodableLength(std::string_view text, size_t pos) {
    // One replacement for the lead byte and the continuation bytes it claims.
    auto lead = static_cast<unsigned char>(text[pos]);
    // For E2 82 41 the lead claims 3, 82 continues and 41 does not, so 2 bytes are replaced and
    // 'A' is decoded next. A lone continuation byte claims only itself.
    size_t claimed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    size_t end = pos + 1;
    while (end < text.size() && end - pos < claimed &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        ++end;
    }
    return end - pos;
}

std::string Strings::trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        char32_t c;
        size_t n = decodeUtf8(text, begin, c);
        // The leading scan stops at the first undecodable byte, which is kept.
        if (n == 0 || !isWhitespaceOrNewline(c)) break;
        begin += n;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back to the lead byte of the last sequence (at most four bytes).
        size_t start = end - 1;
        // Stepping back stops at begin, so it never reaches into the part already trimmed.
        while (start > begin && end - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        char32_t c;
        size_t n = decodeUtf8(text, start, c);
        // Trimming stops when the sequence found does not end exactly at end or is not whitespace.
        // For a trailing E3 80 80 (U+3000) start moves back two bytes to E3, decodes 3 bytes and
        // removes them.
        if (n != end - start || !isWhitespaceOrNewline(c)) break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string Strings::replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would match everywhere without advancing, so the text comes back unchanged.
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // The search resumes after the match, so matches never overlap and inserted text is not
        // searched again: "aaa" with "aa" to "b" gives "ba".
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

std::vector<std::string> Strings::split(std::string_view text, std::string_view separator) {
    // There is always at least one part: "a,,b" on "," gives "a", "" and "b", and empty text gives
    // one empty part.
    if (separator.empty()) return {std::string(text)};
    std::vector<std::string> parts;
    size_t pos = 0;
    for (;;) {
        size_t hit = text.find(separator, pos);
        if (hit == std::string_view::npos) break;
        parts.emplace_back(text.substr(pos, hit - pos));
        pos = hit + separator.size();
    }
    parts.emplace_back(text.substr(pos));
    return parts;
}

std::string Strings::join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

bool Strings::hasPrefix(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a prefix longer than the text compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool Strings::hasSuffix(std::string_view text, std::string_view suffix) {
    // The size check comes first because the subtraction would otherwise wrap.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

namespace {
// Bytes of multibyte UTF-8 are 0x80 or above and are left unchanged.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool Strings::equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

std::string Strings::toLower(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = lowerAscii(c);
    return out;
}

std::string Strings::formatV(const char* format, va_list args) {
    // The first pass only measures, on a copy: a va_list can be walked once.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative count (a format error) and zero both give an empty string.
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n), '\0');
    // The extra byte is the string's own terminator, which vsnprintf overwrites with the same NUL.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

}  // namespace foundation
