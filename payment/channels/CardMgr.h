#pragma once
// Prepaid card channel (pay types 5 and 6): sends the card's number and password, encrypted
// under a key derived from the order, to the payment server's card endpoint and reports the
// server's answer before pay() returns.

#include <string>

#include "payment/channels/BaseMgr.h"

class CardMgr : public BaseMgr {
public:
    static constexpr const char* kCardPath = "/index.php/PaySdk/Yeepaycard/applypayorder.php";

    void pay(const PayBag& bag, PayCompletion completion) override;
    std::string description() const override { return "<CardMgr>"; }

    // The text the card data encrypts: "userid=…&orderid=…&detailid=…&paymoney=…&paycardno=…
    // &paycardpwd=…" from the bag, nothing escaped.
    static std::string cardPlainText(const PayBag& bag);
    // Whether a card number or password can go into that text as it stands: false when it holds
    // "&", "=", "%", "+", a line break or another control character, any of which would let the
    // card add or change pairs (a second paymoney) in what the server reads.
    static bool fitsCardText(const std::string& field);
    // Whether the bag's card number and password both fit the card text; logs the error line
    // when not. Checked before the order request too, so no order is created for such a card.
    static bool acceptsCard(const PayBag& bag);
    static constexpr const char* kFailedText = "支付出错。";
    // The per-payment key: characters 8 to 23 of the MD5 hex digest of order id + user id.
    static std::string cardDataKey(const std::string& orderId, const std::string& userId);
    // The request body: "orderid=…&data=<base64 card data>", nothing escaped.
    static std::string cardRequestBody(const PayBag& bag);
};
