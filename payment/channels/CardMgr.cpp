/*
 * Sends the card payment and reports its outcome before pay() returns. pay() stores the bag
 * through BaseMgr and refuses a card whose number or password would break the plain text.
 * Otherwise it derives a key from the order id plus the user id, encrypts cardPlainText under that
 * key and posts the order id with the cipher to the host prefix's card path. The reply goes
 * through ServerReply::parse, and every path ends in exactly one payEnd call, so the completion
 * has run by the time pay() returns.
 */
#include "payment/channels/CardMgr.h"

#include "payment/ServerReply.h"
#include "payment/channels/AESTool.h"
#include "platform/foundation/Http.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"

using foundation::Log;
using foundation::Value;

namespace {

constexpr const char* kPaidText = "支付成功。若游戏币未及时到账，请稍候重新登入银行查看。";

// A null bag and an absent key both give the same function-local static default Value. That keeps
// the returned reference valid after the call, and callers then read it through stringValue or
// integerValue.
const Value& entry(const PayBag& bag, const char* key) {
    static const Value none;
    if (!bag) return none;
    auto it = bag->find(key);
    return it == bag->end() ? none : it->second;
}

std::string text(const PayBag& bag, const char* key) { return entry(bag, key).stringValue(); }

}  // namespace

std::string CardMgr::cardPlainText(const PayBag& bag) {
    // The channel entry is read as an integer and written in decimal, while every other field is
    // copied as the bag's text; a channel of 5 gives "detailid=5".
    const long detailId = static_cast<long>(entry(bag, kPARAM_CHANNEL).integerValue());
    // The server splits this text itself; escaping would change what it reads.
    return "userid=" + text(bag, kPARAM_USERID) + "&orderid=" + text(bag, kPARAM_ORDERID) +
           "&detailid=" + std::to_string(detailId) + "&paymoney=" + text(bag, kPARAM_PRICE) +
           "&paycardno=" + text(bag, kPARAM_CARDNUM) + "&paycardpwd=" + text(bag, kPARAM_CARDPASS);
}

bool CardMgr::fitsCardText(const std::string& field) {
    // The field is walked by character, not by byte: decodeUtf8 gives the byte count of the
    // character at pos. A count of zero rejects the whole field, which also keeps the loop from
    // stalling on the same position.
    for (size_t pos = 0; pos < field.size();) {
        char32_t c = 0;
        const size_t n = foundation::Strings::decodeUtf8(field, pos, c);
        if (n == 0) return false;
        // This covers the C0 controls, DEL and the 0x80–0x9F range. A tab (0x09) fails here, while
        // a CJK character passes.
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        const bool lineBreak = c == 0x2028 || c == 0x2029;
        if (control || lineBreak || c == '&' || c == '=' || c == '%' || c == '+') return false;
        pos += n;
    }
    // An empty field passes, because the loop never runs.
    return true;
}

bool CardMgr::acceptsCard(const PayBag& bag) {
    if (fitsCardText(text(bag, kPARAM_CARDNUM)) && fitsCardText(text(bag, kPARAM_CARDPASS))) {
        return true;
    }
    Log::format("\nfunction: %s\nline: %d\nerror: %s\n", "CardMgr::acceptsCard", __LINE__,
                "the card number or password holds a character the card text cannot carry");
    return false;
}

std::string CardMgr::cardDataKey(const std::string& orderId, const std::string& userId) {
    // The ids are joined with no separator, so order "12" with user "3" and order "1" with user
    // "23" hash the same text and get the same key.
    return AESTool::getMd5_16Bit_String(orderId + userId);
}

std::string CardMgr::cardRequestBody(const PayBag& bag) {
    const std::string orderId = text(bag, kPARAM_ORDERID);
    const std::string key = cardDataKey(orderId, text(bag, kPARAM_USERID));
    // The order id appears twice, in clear before the cipher and inside the encrypted text.
    return "orderid=" + orderId + "&data=" + AESTool::encryptData(cardPlainText(bag), key);
}

void CardMgr::pay(const PayBag& bag, PayCompletion completion) {
    BaseMgr::pay(bag, std::move(completion));
    auto keepAlive = weak_from_this().lock();  // the report may release the core that owns us
    const PayBag& pay = paramPay();
    const std::string orderId = text(pay, kPARAM_ORDERID);

    // The card form and the order request refuse such cards first; this keeps any other
    // caller from sending one.
    if (!acceptsCard(pay)) {
        // A refused card still reports the bag's order id; only an unusable reply below reports an
        // empty one.
        payEnd(orderId, kPAYEND_ERROR, kFailedText);
        return;
    }

    foundation::HttpResponse response;  // no reply without a prefix
    // With no prefix the request is skipped, and the untouched response still goes through
    // ServerReply::parse, so every outcome is judged in one place.
    if (auto prefix = ThirdPartPayMgr::getDefaultHostPrefix()) {
        foundation::HttpRequest request;
        request.method = "POST";
        request.url = *prefix + kCardPath;
        request.cachePolicy = foundation::HttpRequest::CachePolicy::ReloadIgnoringLocalCache;
        // The same limits as the order request: 10 s unless a test shortens it.
        request.timeout = ThirdPartPayMgr::orderTimeout();
        request.maxBodyBytes = foundation::HttpRequest::kReplyBodyLimit;
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        request.body = cardRequestBody(pay);
        // This call blocks: pay() does not go on until the server answers or the timeout passes.
        response = foundation::Http::perform(request);
    }

    auto parsed = ServerReply::parse(std::move(response), "CardMgr::pay", __LINE__);
    // An unparsable reply ends with an empty order id, unlike the other failure paths.
    if (!parsed) {
        payEnd("", kPAYEND_ERROR, kFailedText);
        return;
    }
    const Value& json = *parsed.value;
    // Success needs a dictionary whose "status" is exactly the string "success". Any other shape,
    // a missing status or "SUCCESS" ends as an error.
    if (json.isDict() && json["status"].isString() && json["status"].string() == "success") {
        const Value& msg = json["msg"];
        // The server's msg is shown when it is a non-empty string; otherwise the fixed paid text
        // is used.
        payEnd(orderId, kPAYEND_SUCCESS,
               msg.isString() && !msg.string().empty() ? msg.string() : kPaidText);
        return;
    }
    payEnd(orderId, kPAYEND_ERROR, kFailedText);
}
