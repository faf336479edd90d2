#pragma once
// Wallet channel (pay type 1): turns the accepted order into the wallet's order text, signs it
// with the merchant key and hands it to the wallet client kit; maps the wallet's result
// dictionary to paid (0) or failed (-1) and relays it once.

#include <optional>
#include <string>

#include "payment/channels/BaseMgr.h"

class AlipayMgr : public BaseMgr {
public:
    // The merchant's wallet account, from the settings.
    struct Account {
        std::string partnerId;
        std::string sellerId;
        std::string showUrl;
        static Account fromSettings();
    };

    void pay(const PayBag& bag, PayCompletion completion) override;
    void handleUrlCallback(const std::string& url) override;
    // Maps a wallet result and relays it with the bag's order id and an empty message.
    void payEnd(const foundation::ValueDict& result);
    using BaseMgr::payEnd;

    // 0 when "resultStatus" is 9000 and a textual "result" (if any) holds &success="true";
    // -1 otherwise.
    static int codeForResult(const foundation::ValueDict& result);
    // The order text: the pairs in their fixed order, those of the bag only when it has them.
    // None when a value holds a double quote, which would let it rewrite the pairs after it.
    static std::optional<std::string> orderText(const PayBag& bag, const Account& account);
    static std::string signedOrderText(const std::string& orderText,
                                       const std::string& escapedSignature);

    std::string description() const override { return "<AlipayMgr>"; }
};
