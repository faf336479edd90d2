#pragma once

#include <memory>
#include <string>

#include "payment/screens/OAct.h"
#include "payment/screens/PurchaseViewCtrl.h"

// The first screen of the payment centre: product and amount on the left, the allowed channels
// on the right. Back cancels the payment. The core makes it the root and the delegate of the
// payment navigation controller and gives it the start bag (setParamInfo) before presenting.
class PurchaseStartCtrl : public PurchaseViewCtrl {
public:
    using PurchaseViewCtrl::PurchaseViewCtrl;
    std::string className() const override { return "PurchaseStartCtrl"; }

    static std::shared_ptr<PurchaseStartCtrl> getInstance();
    static bool freeInstance();

    void viewDidLoad() override;
    // Builds the right-hand channel panel afresh.
    void setOtherContent();

    // Channel actions, registered by name on the panel; each receives the pressed record.
    void actAlipay(const std::shared_ptr<OAct>& act);
    void actWeixin(const std::shared_ptr<OAct>& act);
    void actUnion(const std::shared_ptr<OAct>& act);
    void actMo9(const std::shared_ptr<OAct>& act);
    void actMobile(const std::shared_ptr<OAct>& act);
    void actGamecard(const std::shared_ptr<OAct>& act);
    void actYibao(const std::shared_ptr<OAct>& act);

    void back() override;
    void close() override {}

protected:
    // Close is hidden here; Back cancels the payment.
    bool leftByClose() const override { return false; }

private:
    void requestOrder(const char* name, const std::shared_ptr<OAct>& act);
    // Gives a card screen this screen's bag and pushes it when there is a navigation controller.
    // A screen that cannot be left is refused instead.
    void showCardScreen(const std::shared_ptr<PurchaseViewCtrl>& screen, bool (*freeScreen)());
    // Releases a screen that cannot be shown, so the next try loads it afresh, and ends the
    // attempt with the error alert.
    void refuseScreen(bool (*freeScreen)());
};
