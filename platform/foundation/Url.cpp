#include "platform/foundation/Url.h"

#include "platform/foundation/Strings.h"

namespace foundation {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}
bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

template <typename Keep>
std::string escape(std::string_view text, Keep keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (keep(c)) {
            out.push_back(c);
        } else {
            // Read as unsigned char so a byte at or above 0x80 indexes kHex with a high nibble of
            // 8-F rather than a negative value; 0xC3 becomes "%C3".
            auto b = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0xF]);
        }
    }
    return out;
}

}  // namespace

std::string Url::escapeAsUrlString(std::string_view text) {
    static constexpr std::string_view kKept = "/?&=:#;,+@$!*'()";
    return escape(
        text, [](char c) { return isUnreserved(c) || kKept.find(c) != std::string_view::npos; });
}

std::string Url::escapeForSignature(std::string_view text) { return escape(text, isUnreserved); }

std::optional<std::string> Url::unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // A "%" needs two more bytes after it, so "%4" at the end, where i + 2 equals the size, is
        // refused rather than read past the end.
        if (i + 2 >= text.size()) return std::nullopt;
        if (!isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
        out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
        i += 2;
    }
    // Escapes can decode to any byte, so the decoded result is what is checked: "%C3%A9" passes,
    // while a lone "%C3" is refused.
    if (!Strings::isValidUtf8(out)) return std::nullopt;
    return out;
}

std::optional<Url> Url::parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    static constexpr std::string_view kNever = "\"<>\\^`{|}";
    int hashes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b <= 0x20 || b >= 0x7F || kNever.find(text[i]) != std::string_view::npos) {
            return std::nullopt;
        }
        if (text[i] == '#') ++hashes;
        if (text[i] == '%' &&
            (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))) {
            return std::nullopt;
        }
    }
    if (hashes > 1) return std::nullopt;

    Url url;
    url.text_ = std::string(text);
    std::string_view rest = text;

    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    if (isAlpha(rest[0])) {
        size_t i = 1;
        while (i < rest.size() && (isAlpha(rest[i]) || isDigit(rest[i]) || rest[i] == '+' ||
                                   rest[i] == '-' || rest[i] == '.')) {
            ++i;
        }
        // Without the colon the letters were not a scheme and rest stays whole, so "a/b" parses as
        // a path.
        if (i < rest.size() && rest[i] == ':') {
            url.scheme_ = std::string(rest.substr(0, i));
            rest.remove_prefix(i + 1);
        }
    }

    // The fragment is cut off before the query so that a "?" after the "#" stays in it: "x#a?b"
    // has fragment "a?b" and no query.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (auto q = rest.find('?'); q != std::string_view::npos) {
        url.query_ = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }

    if (Strings::hasPrefix(rest, "//")) {
        url.hasAuthority_ = true;
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // The last "@" splits off the user, so "a@b@host" has user "a@b" and host "host".
        if (auto at = authority.rfind('@'); at != std::string_view::npos) {
            url.user_ = std::string(authority.substr(0, at));
            authority.remove_prefix(at + 1);
            if (url.user_.find_first_of("[]") != std::string::npos) return std::nullopt;
        }
        std::string_view portText;
        // A bracketed host ends at the first "]", and only a ":" may follow it, because the colons
        // inside the brackets belong to the address.
        if (!authority.empty() && authority[0] == '[') {
            size_t close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            url.host_ = std::string(authority.substr(1, close - 1));
            std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after[0] != ':') return std::nullopt;
                portText = after.substr(1);
                if (portText.empty()) portText = "-";  // "[::1]:" names no port: refused below
            }
        } else {
            // Without brackets the last ":" starts the port; with no colon, substr takes the whole
            // authority as the host, and "host:" leaves empty port text and so no port.
            size_t colon = authority.rfind(':');
            url.host_ = std::string(authority.substr(0, colon));
            if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
        }
        if (url.host_.find_first_of("[]") != std::string::npos) return std::nullopt;
        if (!portText.empty()) {
            // At most five digits keeps the sum within int (99999) before the range check; "08080"
            // is accepted as 8080.
            if (portText.size() > 5) return std::nullopt;
            int port = 0;
            for (char c : portText) {
                if (!isDigit(c)) return std::nullopt;
                port = port * 10 + (c - '0');
            }
            if (port > 65535) return std::nullopt;
            url.port_ = port;
        }
    }
    // Brackets may only enclose an IPv6 host.
    if (rest.find_first_of("[]") != std::string_view::npos) return std::nullopt;
    for (const auto* part : {&url.query_, &url.fragment_}) {
        if (*part && (*part)->find_first_of("[]") != std::string::npos) return std::nullopt;
    }
    url.path_ = std::string(rest);
    return url;
}

bool Url::isHttp() const {
    return hasAuthority_ && !host_.empty() &&
           (Strings::equalsIgnoringCase(scheme_, "http") ||
            Strings::equalsIgnoringCase(scheme_, "https"));
}

}  // namespace foundation
