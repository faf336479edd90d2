/*
 * Builds the wallet order text from the settings account and the accepted order bag, signs it with
 * the private key from the settings and hands the signed text to the wallet client kit. The status
 * bar stays hidden while the wallet runs. Both the kit's direct answer and a later return URL come
 * back through payEnd, which turns the result dictionary into a code and relays it through
 * BaseMgr::payEnd to the completion stored by BaseMgr::pay.
 */
#include "payment/channels/AlipayMgr.h"

#include <utility>
#include <vector>

#include "platform/crypto/RsaSigner.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "sdk/wallet/WalletClient.h"

using foundation::Log;
using foundation::Value;
using foundation::ValueDict;

namespace {

// The pair that a textual wallet result must contain before a 9000 status counts as paid.
constexpr const char* kSuccessPair = "&success=\"true\"";

// Does nothing when no application object exists.
void setStatusBarHidden(bool hidden) {
    if (ui::Application::exists()) ui::Application::shared().setStatusBarHidden(hidden);
}

}  // namespace

AlipayMgr::Account AlipayMgr::Account::fromSettings() {
    auto& settings = foundation::Settings::instance();
    return {settings.string("walletPartnerId"), settings.string("walletSellerId"),
            settings.string("walletShowUrl")};
}

std::optional<std::string> AlipayMgr::orderText(const PayBag& bag, const Account& account) {
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.emplace_back("partner", account.partnerId);
    pairs.emplace_back("seller_id", account.sellerId);
    // Maps bag keys to wallet keys, in the order the pairs appear in the text.
    const std::pair<const char*, const char*> fromBag[] = {
        {"out_trade_no", kPARAM_ORDERID}, {"subject", kPARAM_PRODUCTNAME},
        {"body", kPARAM_PRODUCTDES},      {"total_fee", kPARAM_PRICE},
        {"notify_url", kPARAM_NOTIURL},
    };
    for (const auto& [key, bagKey] : fromBag) {
        // A bag that tests false adds none of these pairs, but the account pairs and the fixed
        // pairs are still written.
        if (!bag) break;
        auto it = bag->find(bagKey);
        // A missing or absent entry is skipped, so the text holds only the keys the bag has.
        if (it == bag->end() || it->second.isAbsent()) continue;
        pairs.emplace_back(key, it->second.stringValue());
    }
    pairs.emplace_back("service", "mobile.securitypay.pay");
    pairs.emplace_back("payment_type", "1");
    pairs.emplace_back("_input_charset", "utf-8");
    pairs.emplace_back("it_b_pay", "30m");
    pairs.emplace_back("show_url", account.showUrl);

    std::string text;
    for (const auto& [key, value] : pairs) {
        // Every value is checked, the account values included. One bad value stops the build with
        // a log line and no text at all.
        if (value.find('"') != std::string::npos) {
            Log::line("payment: the wallet order value of \"" + key +
                      "\" holds a double quote; the order is not signed");
            return std::nullopt;
        }
        // For example, partner ab followed by seller_id cd gives partner="ab"&seller_id="cd".
        if (!text.empty()) text += "&";
        text += key + "=\"" + value + "\"";
    }
    return text;
}

std::string AlipayMgr::signedOrderText(const std::string& orderText,
                                       const std::string& escapedSignature) {
    // The signature and its type come after the order text, so the signature covers exactly the
    // order text that precedes it.
    return orderText + "&sign=\"" + escapedSignature + "\"&sign_type=\"RSA\"";
}

void AlipayMgr::pay(const PayBag& bag, PayCompletion completion) {
    // The bag and the completion are stored before any step can fail, so a later payEnd reads the
    // order id from this bag.
    BaseMgr::pay(bag, std::move(completion));
    // The bundle identifier is the scheme the wallet returns through, which matches the "<bundle
    // id>://safepay" route in ThirdPartPayMgr::routeForUrl.
    const std::string scheme = foundation::Bundle::main().bundleIdentifier();

    auto order = orderText(bag, Account::fromSettings());
    if (!order) return;
    // The key stays in memory: handed to the signer as text, never written or logged.
    auto key = foundation::Settings::instance().secret("walletPrivateKey");
    // A missing key and a failed signing both end here, with the same log line.
    auto signature = key ? crypto::RsaSigner::sign(*order, *key) : std::nullopt;
    if (!signature) {
        Log::line("payment: the wallet order could not be signed");
        return;
    }

    // The status bar is hidden before the hand-over and shown again in the result callback.
    setStatusBarHidden(true);
    // The callback holds the manager weakly, so it does not keep the manager alive, and a result
    // that arrives after the manager is released is dropped.
    std::weak_ptr<BaseMgr> weak = weak_from_this();
    wallet::WalletClient::defaultService().payOrder(
        signedOrderText(*order, *signature), scheme, [weak](const ValueDict& result) {
            setStatusBarHidden(false);
            if (auto self = std::static_pointer_cast<AlipayMgr>(weak.lock())) self->payEnd(result);
        });
}

// Resumes from a return URL: the kit reads the result from the URL and reports through the same
// payEnd as the direct answer.
void AlipayMgr::handleUrlCallback(const std::string& url) {
    std::weak_ptr<BaseMgr> weak = weak_from_this();
    wallet::WalletClient::defaultService().processOrderWithPaymentResult(
        url, [weak](const ValueDict& result) {
            if (auto self = std::static_pointer_cast<AlipayMgr>(weak.lock())) self->payEnd(result);
        });
}

// The code starts at -1, and only a present resultStatus of 9000 sets it to 0. A string result can
// still turn that 0 back into -1. For example, status 9000 with no result key gives 0, status 9000
// with result text lacking the success pair gives -1, and status 4000 gives -1.
int AlipayMgr::codeForResult(const ValueDict& result) {
    int code = kPAYEND_ERROR;
    auto status = result.find("resultStatus");
    if (status != result.end() && !status->second.isAbsent()) {
        code = status->second.integerValue() == 9000 ? kPAYEND_SUCCESS : kPAYEND_ERROR;
    }
    auto text = result.find("result");
    if (code == kPAYEND_SUCCESS && text != result.end() && text->second.isString()) {
        code = text->second.string().find(kSuccessPair) != std::string::npos ? kPAYEND_SUCCESS
                                                                             : kPAYEND_ERROR;
    }
    return code;
}

void AlipayMgr::payEnd(const ValueDict& result) {
    Log::format("reslut = %s", Value(result).description().c_str());
    const int code = codeForResult(result);
    // The order id comes from the stored bag and is empty when the bag or the key is missing. The
    // wallet's own text is not passed on, so the message is always empty.
    std::string orderId;
    if (paramPay()) {
        auto it = paramPay()->find(kPARAM_ORDERID);
        if (it != paramPay()->end()) orderId = it->second.stringValue();
    }
    BaseMgr::payEnd(orderId, code, "");
}
