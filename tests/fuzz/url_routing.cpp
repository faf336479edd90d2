// URLs other applications open: the URL parser, then the app's routing of every opened URL to
// the payment centre (wallet "<bundle id>://safepay/?{...}", messenger "<app id>://pay/?...")
// and to the share client (its own schemes). The first byte picks a prefix so that inputs reach
// each handler; the rest is appended as it stands.
#include <cstdint>
#include <string>

#include "payment/purchasesdk.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Url.h"
#include "sdk/share/ShareClient.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/PaymentFuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& env = fuzzsupport::PaymentFuzzEnv::get();
    fuzzsupport::InputReader input(data, size);
    const uint8_t choice = input.byte();
    std::string url;
    switch (choice % 5) {
        case 0: url = foundation::Bundle::main().bundleIdentifier() + "://safepay/?"; break;
        case 1: url = foundation::Settings::instance().string("messengerAppId") + "://pay/?"; break;
        case 2: url = share::ShareClient::qqScheme(foundation::Settings::instance().string("qqAppId")) + "://"; break;
        case 3: url = foundation::Settings::instance().string("messengerAppId") + "://"; break;
        default: break;
    }
    url += input.rest();

    if (auto parsed = foundation::Url::parse(url)) {
        (void)parsed->isHttp();
        if (parsed->query()) (void)foundation::Url::unescape(*parsed->query());
    }
    (void)foundation::Url::escapeAsUrlString(url);
    (void)foundation::Url::unescape(url);

    purchasesdk::handleUrlCallback(url);
    (void)share::ShareClient::getInstance().handleOpenURL(url);
    env.settle();
    return 0;
}
