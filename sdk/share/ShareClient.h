#pragma once
// Stands for the social-share service client's open-URL handling: knows the return schemes of
// the platforms it is registered with and takes the URLs that come back on them; leaves out the
// share screens and the platforms' own protocols.

#include <string>
#include <vector>

#include "platform/foundation/RecentUrls.h"
#include "platform/foundation/Value.h"

namespace share {

class ShareClient {
public:
    static ShareClient& getInstance();

    // The return schemes: the messenger app id itself, "tencent<qqAppId>", "QQ" with the QQ app id
    // as eight upper-case hex digits, and "wb<weiboAppKey>". Empty ids give no scheme.
    void configure(const std::string& messengerAppId, const std::string& qqAppId,
                   const std::string& weiboAppKey);
    // From the product settings ("messengerAppId", "qqAppId", "weiboAppKey"); without a weibo key
    // in the settings, the "wb..." scheme the bundle declares is taken.
    void configureFromSettings(const foundation::Value& settings,
                               const std::vector<std::string>& bundleSchemes);

    const std::vector<std::string>& schemes() const { return schemes_; }

    // Answers whether the URL comes back on one of the client's schemes (compared without regard
    // to case); the latest such URLs are kept, within bounds. Only scheme and host are logged:
    // return URLs carry tokens.
    bool handleOpenURL(const std::string& url);
    const std::vector<std::string>& handledUrls() const { return handled_.list(); }
    size_t handledBytes() const { return handled_.bytes(); }

    // "QQ" + eight upper-case hex digits; "" when the id is not a decimal number below 2^32.
    static std::string qqScheme(const std::string& qqAppId);
    // The scheme of a URL ("" when it has none), as written.
    static std::string schemeOf(const std::string& url);

    // Tests: forget configuration and handled URLs.
    void reset();

private:
    ShareClient() = default;
    std::vector<std::string> schemes_;
    foundation::RecentUrls handled_;
};

}  // namespace share
