/*
 * Runs the messenger payment in two halves. pay() stores the bag and ends at once when the app is
 * missing or cannot pay; otherwise it sends a request built from six bag fields. The app's answer
 * arrives later through handleUrlCallback, which passes this object to the messenger API as the
 * delegate whose onResp ends the payment. onResp reads the order id from the stored bag, so that
 * bag must still be held when the answer comes.
 */
#include "payment/channels/WechatMgr.h"

#include <algorithm>
#include <limits>

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"

using foundation::Value;

namespace {

constexpr const char* kNotInstalledText = "请先安装微信。";

std::string text(const PayBag& bag, const char* key) {
    if (!bag) return {};
    auto it = bag->find(key);
    return it == bag->end() ? std::string() : it->second.stringValue();
}

}  // namespace

WechatMgr::WechatMgr() {
    messenger::MessengerApi::shared().registerApp(
        foundation::Settings::instance().string("messengerAppId"));
}

uint32_t WechatMgr::timeStampFrom(const Value& value) {
    // The time stamp is parsed from its text form and clamped to the 32-bit range. "-5" gives 0,
    // and "5000000000" gives 4294967295.
    const int64_t number = Value::integerValueOf(value.stringValue());
    return static_cast<uint32_t>(
        std::clamp<int64_t>(number, 0, std::numeric_limits<uint32_t>::max()));
}

messenger::PayRequest WechatMgr::payRequestFrom(const PayBag& bag) {
    messenger::PayRequest request;
    request.partnerId = text(bag, kPARAM_PARTNERID);
    request.prepayId = text(bag, kPARAM_PREPAYID);
    request.nonceStr = text(bag, kPARAM_NONCESTR);
    if (bag) {
        auto it = bag->find(kPARAM_TIMESTAMP);
        // A missing time stamp leaves the request's default, while missing text fields become
        // empty strings.
        if (it != bag->end()) request.timeStamp = timeStampFrom(it->second);
    }
    request.package = text(bag, kPARAM_PACKAGE);
    request.sign = text(bag, kPARAM_SIGN);
    return request;
}

void WechatMgr::pay(const PayBag& bag, PayCompletion completion) {
    BaseMgr::pay(bag, std::move(completion));
    auto& api = messenger::MessengerApi::shared();
    if (!api.isAppInstalled() || !api.isPayApiSupported()) {
        payEnd(text(paramPay(), kPARAM_ORDERID), kPAYEND_NOT_INSTALLED, kNotInstalledText);
        return;
    }
    // The payment is not ended here; payEnd comes from onResp once the app answers.
    if (api.sendPayRequest(payRequestFrom(paramPay()))) {
        foundation::Log::line("payment: the messenger payment request was sent");
    }
}

void WechatMgr::handleUrlCallback(const std::string& url) {
    messenger::MessengerApi::shared().handleOpenURL(url, *this);
}

void WechatMgr::onResp(const messenger::PayResponse& response) {
    // These defaults cover every code other than 0 and -2, so -1 ends as an error.
    int code = kPAYEND_ERROR;
    std::string message = "支付出错。";
    if (response.errCode == 0) {
        code = kPAYEND_SUCCESS;
        message = "支付成功。若游戏币未及时到账，请稍候重新登入银行查看。";
    } else if (response.errCode == -2) {
        code = kPAYEND_CANCEL;
        message = "用户取消支付。";
    }
    payEnd(text(paramPay(), kPARAM_ORDERID), code, message);
}
