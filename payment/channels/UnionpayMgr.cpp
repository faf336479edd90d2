/*
 * Hands the bank-card payment to the plugin and turns the plugin's later result text into one
 * payEnd call. pay() reads the transaction number and presenting controller from the bag, leaving
 * them empty or null when absent, and registers this manager as a weak result receiver.
 * paymentResult then reads the order id from the stored bag.
 */
#include "payment/channels/UnionpayMgr.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"

void UnionpayMgr::pay(const PayBag& bag, PayCompletion completion) {
    BaseMgr::pay(bag, std::move(completion));
    std::string transactionNumber;
    std::shared_ptr<ui::ViewController> presenter;
    if (bag) {
        if (auto it = bag->find(kPARAM_UNIONPAYTN); it != bag->end()) {
            transactionNumber = it->second.stringValue();
        }
        if (auto it = bag->find(kPARAM_VIEWCTRL); it != bag->end()) {
            presenter = controllerFromValue(it->second);
        }
    }
    // The plugin holds the manager weakly, so it does not keep it alive. If no shared_ptr owns
    // this object, lock gives null and the receiver is empty.
    std::weak_ptr<bankcard::ResultReceiver> receiver =
        std::static_pointer_cast<UnionpayMgr>(weak_from_this().lock());
    if (!bankcard::BankCardPlugin::shared().startPay(transactionNumber, kMode, presenter,
                                                     receiver)) {
        foundation::Log::line("payment: the bank-card plugin did not start");
    }
}

std::optional<int> UnionpayMgr::codeForResult(const std::string& result) {
    const std::string lower = foundation::Strings::toLower(result);
    // The words are checked in this order, so a text holding both "success" and "fail" maps to
    // success. "Canceled" lowers to "canceled" and maps to cancel.
    if (lower.find("success") != std::string::npos) return kPAYEND_SUCCESS;
    if (lower.find("fail") != std::string::npos) return kPAYEND_ERROR;
    if (lower.find("cancel") != std::string::npos) return kPAYEND_CANCEL;
    return std::nullopt;
}

void UnionpayMgr::paymentResult(const std::string& result) {
    auto code = codeForResult(result);
    // An unknown text returns before payEnd, so the stored completion stays in place for a later
    // result.
    if (!code) return;
    std::string orderId;
    if (paramPay()) {
        if (auto it = paramPay()->find(kPARAM_ORDERID); it != paramPay()->end()) {
            orderId = it->second.stringValue();
        }
    }
    payEnd(orderId, *code, "");
}
