#pragma once
// Web payment channel (pay type 4): shows the server's payment page in the web payment
// screen. Reports nothing itself; the payment ends when the player closes that screen.

#include "payment/channels/BaseMgr.h"

class Mo9Mgr : public BaseMgr {
public:
    void pay(const PayBag& bag, PayCompletion completion) override;
    std::optional<foundation::Url> webUrl() const override;
    std::string description() const override { return "<Mo9Mgr>"; }
};
