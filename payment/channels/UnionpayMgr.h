#pragma once
// Bank-card channel (pay type 3): starts the bank-card payment plugin on the server's
// transaction number over the payment centre and maps the plugin's result text.

#include <string>

#include "payment/channels/BaseMgr.h"
#include "sdk/bankcard/BankCardPlugin.h"

class UnionpayMgr : public BaseMgr, public bankcard::ResultReceiver {
public:
    // The plugin's production mode.
    static constexpr const char* kMode = "00";

    void pay(const PayBag& bag, PayCompletion completion) override;
    // Relays 0, -1 or 2 for a text holding "success", "fail" or "cancel" (in that order of
    // precedence, any case); any other text ends nothing.
    void paymentResult(const std::string& result) override;
    // The code for a result text; none when the text holds none of the three words.
    static std::optional<int> codeForResult(const std::string& result);

    std::string description() const override { return "<UnionpayMgr>"; }
};
