/*
 * Keeps one client whose return schemes are built from the messenger id, QQ id and weibo key,
 * given directly or read from settings. It matches incoming URLs against that list. configure
 * replaces the list on each call. handleOpenURL takes a URL's scheme, compares it without case to
 * each configured one, keeps the URL and logs only scheme and host.
 */
#include "sdk/share/ShareClient.h"

#include <cctype>
#include <cstdio>

#include "platform/foundation/Log.h"

namespace share {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Bytes are cast to unsigned char because std::tolower on a negative char other than EOF
        // is undefined.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

ShareClient& ShareClient::getInstance() {
    static ShareClient client;
    return client;
}

std::string ShareClient::qqScheme(const std::string& qqAppId) {
    // At most ten digits pass, so value cannot overflow before the 32-bit check. For example "255"
    // gives "QQ000000FF", and "4294967296" is refused.
    if (qqAppId.empty() || qqAppId.size() > 10) return "";
    unsigned long long value = 0;
    for (char c : qqAppId) {
        if (c < '0' || c > '9') return "";
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFull) return "";
    char text[16];
    std::snprintf(text, sizeof text, "QQ%08llX", value);
    return text;
}

std::string ShareClient::schemeOf(const std::string& url) {
    // RFC 3986: a letter, then letters, digits, "+", "-" or ".", then ":".
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return "";
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return "";
    }
    return url.substr(0, colon);
}

void ShareClient::configure(const std::string& messengerAppId, const std::string& qqAppId,
                            const std::string& weiboAppKey) {
    schemes_.clear();
    if (!messengerAppId.empty()) schemes_.push_back(messengerAppId);
    if (!qqAppId.empty()) {
        // The tencent scheme is added even when the id fails the QQ check; only the hex form is
        // left out.
        schemes_.push_back("tencent" + qqAppId);
        std::string qq = qqScheme(qqAppId);
        if (qq.empty()) {
            foundation::Log::format("ShareClient: QQ app id %s is not a 32-bit decimal number",
                                    qqAppId.c_str());
        } else {
            schemes_.push_back(qq);
        }
    }
    if (!weiboAppKey.empty()) schemes_.push_back("wb" + weiboAppKey);
}

void ShareClient::configureFromSettings(const foundation::Value& settings,
                                        const std::vector<std::string>& bundleSchemes) {
    std::string weibo = settings["weiboAppKey"].isString() ? settings["weiboAppKey"].string() : "";
    if (weibo.empty()) {
        for (const auto& scheme : bundleSchemes) {
            // Only a scheme starting with lowercase "wb" and longer than that prefix counts, and
            // the first such one wins: "wb12345" gives the key "12345".
            if (scheme.size() > 2 && (scheme.rfind("wb", 0) == 0)) {
                weibo = scheme.substr(2);
                break;
            }
        }
    }
    auto text = [&](const char* key) {
        return settings[key].isString() ? settings[key].string() : std::string();
    };
    configure(text("messengerAppId"), text("qqAppId"), weibo);
}

bool ShareClient::handleOpenURL(const std::string& url) {
    const std::string scheme = schemeOf(url);
    if (scheme.empty()) return false;
    for (const auto& own : schemes_) {
        if (!equalsIgnoringCase(scheme, own)) continue;
        handled_.add(url);
        std::string rest = url.substr(scheme.size() + 1);
        if (rest.rfind("//", 0) == 0) rest = rest.substr(2);
        std::string host = rest.substr(0, rest.find_first_of("/?#"));
        foundation::Log::format("ShareClient: handled a return URL %s://%s", own.c_str(),
                                host.c_str());
        return true;
    }
    return false;
}

void ShareClient::reset() {
    schemes_.clear();
    handled_.clear();
}

}  // namespace share
