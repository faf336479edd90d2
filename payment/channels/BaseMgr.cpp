#include "payment/channels/BaseMgr.h"

#include "payment/ThirdPartPayMgr.h"
#include "payment/screens/PurchaseWeb.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"

void BaseMgr::pay(const PayBag& bag, PayCompletion completion) {
    paramPay_ = bag;
    if (completion) callbacks_[kCallbackKey] = std::move(completion);
}

void BaseMgr::payEnd(const std::string& orderId, int code, const std::string& msg) {
    // The completion may end the whole centre and with it the core that owns us.
    auto keepAlive = weak_from_this().lock();
    auto it = callbacks_.find(kCallbackKey);
    if (it != callbacks_.end()) {
        PayCompletion completion = it->second;
        completion(orderId, code, msg);
    }
    callbacks_.clear();
}

std::string BaseMgr::webUrlText() const {
    if (!paramPay_) return {};
    auto it = paramPay_->find(kPARAM_WEB_URL);
    if (it == paramPay_->end() || !it->second.isString()) return {};
    return it->second.string();
}

void BaseMgr::openWebScreen() {
    auto web = PurchaseWeb::getInstance();
    auto url = webUrl();
    web->setUrl(url ? url->absoluteString() : std::string());

    if (!paramPay_) return;
    auto it = paramPay_->find(kPARAM_VIEWCTRL);
    if (it == paramPay_->end()) return;
    auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(controllerFromValue(it->second));
    if (!navigation) {
        foundation::Log::line("payment: no navigation controller to show the web payment on");
        return;
    }
    if (!web->hasWayOut(PurchaseViewCtrl::shownSize(navigation))) {
        PurchaseWeb::freeInstance();  // the next try loads the screen afresh
        // Never a silent overlay: the attempt ends as a failed order does, with the alert.
        auto order = paramPay_->find(kPARAM_ORDERID);
        ThirdPartPayMgr::getInstance()->payEnd(
            order == paramPay_->end() ? std::string() : order->second.stringValue(), kPAYEND_ERROR,
            "");
        return;
    }
    navigation->pushViewController(web, true);
}
