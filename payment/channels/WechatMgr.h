#pragma once
// Messenger pay channel (pay type 2): sends the payment request the server prepared to the
// messenger app and maps the app's answer, which comes back through a return URL.

#include <cstdint>
#include <string>

#include "payment/channels/BaseMgr.h"
#include "sdk/messenger/MessengerApi.h"

class WechatMgr : public BaseMgr, public messenger::ResponseDelegate {
public:
    // Registers the product's messenger app id once, when the manager is made.
    WechatMgr();

    void pay(const PayBag& bag, PayCompletion completion) override;
    void handleUrlCallback(const std::string& url) override;
    // 0 paid, -2 cancelled, anything else failed; relayed with the bag's order id.
    void onResp(const messenger::PayResponse& response) override;

    // The request's six fields from the bag; the time stamp is the integer value of its text.
    static messenger::PayRequest payRequestFrom(const PayBag& bag);
    // Leading white space, an optional sign and the leading digits; kept within 0 to 2^32-1.
    static uint32_t timeStampFrom(const foundation::Value& value);

    std::string description() const override { return "<WechatMgr>"; }
};
