#pragma once
// Stands for the platform's URL object and its percent-escaping helpers. Leaves out relative
// resolution against a base URL, file URLs and international domain names.

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class Url {
public:
    // Parses text the way the platform's URLWithString does: text holding a space, a control
    // or non-ASCII character, one of "\"<>\\^`{|}", a "%" without two hex digits, a second "#",
    // or brackets outside the host is refused, as is empty text.
    static std::optional<Url> parse(std::string_view text);

    // Escapes text for use as a URL string (UTF-8): letters, digits, "-._~" and the delimiters
    // "/?&=:#;,+@$!*'()" stay; everything else (space, '"', "%", "<", ">", "[", "]", non-ASCII
    // bytes, controls...) becomes "%" and two upper-case hex digits per byte.
    static std::string escapeAsUrlString(std::string_view text);
    // The signature escaping: only letters, digits and "-._~" stay; every other byte, among them
    // each of "!*'();:@&=+$,/?%#[]", becomes "%" and two upper-case hex digits.
    static std::string escapeForSignature(std::string_view text);
    // Replaces "%XX" sequences by their bytes. None when a "%" is not followed by two hex
    // digits or the result is not UTF-8, as the platform answers nil.
    static std::optional<std::string> unescape(std::string_view text);

    const std::string& absoluteString() const { return text_; }
    const std::string& scheme() const { return scheme_; }  // as written; empty when relative
    const std::string& user() const { return user_; }
    const std::string& host() const { return host_; }  // brackets of an IPv6 host removed
    std::optional<int> port() const { return port_; }
    const std::string& path() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    bool hasAuthority() const { return hasAuthority_; }
    // The scheme in lower case is http or https and a host is named.
    bool isHttp() const;

private:
    std::string text_;
    std::string scheme_;
    std::string user_;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
    bool hasAuthority_ = false;
};

}  // namespace foundation
