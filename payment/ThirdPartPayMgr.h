#pragma once
// The payment centre core: presents the centre for one purchase, runs the order request for the
// channel the player picks, hands the accepted order to the channel manager and ends the payment
// (dismissal and toast, or alert / toast with the centre left open). One instance at a time.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "payment/PayParams.h"
#include "platform/foundation/Value.h"

namespace ui {
class ViewController;
}
class AlipayMgr;
class WechatMgr;
class UnionpayMgr;
class Mo9Mgr;
class YibaoMgr;
class CardMgr;

// The pay-end callback: (code, text).
using PayEndCallback = std::function<void(int code, const std::string& msg)>;
// What a channel manager reports once: (order id, code, text).
using PayCompletion =
    std::function<void(const std::string& orderId, int code, const std::string& msg)>;

class ThirdPartPayMgr : public foundation::Object,
                        public std::enable_shared_from_this<ThirdPartPayMgr> {
public:
    // Where the payment of this core stands. Every queued step, reply, return URL, alert and
    // animation end asks it before acting; an end moves it to Ended once.
    enum class Stage {
        Opening,     // the centre is animating in
        Shown,       // waiting for the player
        Requesting,  // an order (and a card) exchange is running
        Leaving,     // the centre is being dismissed; one end waits to be reported
        Ended,       // the game has heard the end
    };
    // A queued step's hold on the payment it was queued in.
    using Ticket = std::weak_ptr<ThirdPartPayMgr>;

    ThirdPartPayMgr() = default;
    ~ThirdPartPayMgr() override;

    // The single core, created when none exists.
    static std::shared_ptr<ThirdPartPayMgr> getInstance();
    // Whether a core exists now (does not create one).
    static bool hasInstance();
    // The payment now (its core is created when none exists), for a step that runs later.
    static Ticket ticket();
    // The core of `ticket` while it is still the current one and its payment is live; none
    // once that payment is leaving or has ended.
    static std::shared_ptr<ThirdPartPayMgr> liveCore(const Ticket& ticket);
    // Releases the core and the screen singletons; always false.
    static bool freeInstance();
    // Stores the pay-end callback on the single core (created if needed); none removes it.
    static void setPayEndCallback(PayEndCallback callback);
    // Presents the centre over getRoot(). Refused with a log line (answers false) while a
    // payment navigation controller is still presented, or when there is no root controller.
    static bool payWithProduct(const std::string& productName, const std::string& price,
                               const std::string& userId, const std::vector<int>& payTypes,
                               const std::string& otherOrderParams);
    static std::shared_ptr<ui::ViewController> getRoot();
    // The payment server's URL prefix in the user defaults ("kORDERURL_PREFIX"); empty ignored.
    static void setDefaultHostPrefix(const std::string& prefix);
    static std::optional<std::string> getDefaultHostPrefix();

    // Server channel id of a pay type (0 outside 1 to 7).
    static int channelIdForPayType(int payType);
    // The text a pay end shows for a code when none is given; empty for unknown codes.
    static std::string defaultText(int code);

    // Order request time-out in seconds: 10 unless a test sets it (tests only).
    static double orderTimeout();
    static void setOrderTimeoutForTesting(std::optional<double> seconds);

    // Instance side of the callback.
    void storePayEndCallback(PayEndCallback callback);
    void callPayEndCallback(int code, const std::string& msg);

    // Runs one request synchronously: keeps the bag (the same object), sets the pay type,
    // requests the order and, when accepted, starts the channel; else ends with code -1.
    void payWithParam(const PayBag& bag, int type);
    void setType(int type);
    void requestOrder();
    void payAction();
    // Where a return URL goes: wallet first ("<bundle id>://safepay"), then messenger
    // ("<messengerAppId>://pay"); plain case-sensitive prefix tests.
    enum class UrlRoute { None, Wallet, Messenger };
    static UrlRoute routeForUrl(const std::string& url);
    // Routes a wallet or messenger return URL by prefix; others are ignored.
    void handleUrlCallback(const std::string& url);
    // Ends a payment: 0 / 0xffff dismiss, toast, callback, release; 1 / -1 alert; 2 toast.
    // Only a live payment acts on an end. While the centre is leaving, a paid end takes the
    // place of a closed or cancelled one, so money taken is what the game hears; anything else
    // that comes then, or after the end, is logged and does nothing.
    void payEnd(const std::string& orderId, int code, const std::string& msg);
    // A screen leaves the centre as cancelled (start screen Back, card screen Close): the core
    // is leaving from now, and `dismiss` is asked to dismiss the centre, calling back once done.
    // Answers false, doing nothing, when the payment is not live. `toast` shows with the report.
    bool leaveCancelled(const std::string& toast,
                        const std::function<void(std::function<void()> done)>& dismiss);

    Stage stage() const { return stage_; }
    bool isLive() const {
        return stage_ == Stage::Opening || stage_ == Stage::Shown || stage_ == Stage::Requesting;
    }
    // The centre has finished animating in.
    void centreShown();

    std::shared_ptr<AlipayMgr> alipay();
    std::shared_ptr<WechatMgr> wechat();
    std::shared_ptr<UnionpayMgr> unionpay();
    std::shared_ptr<Mo9Mgr> mo9();
    std::shared_ptr<YibaoMgr> yibao();
    std::shared_ptr<CardMgr> card();

    const PayBag& paramInfo() const { return paramInfo_; }
    void setParamInfo(PayBag bag) { paramInfo_ = std::move(bag); }
    const PayBag& paramPay() const { return paramPay_; }
    int type() const { return type_; }
    int paytype() const { return paytype_; }
    bool hasPayEndCallback() const;

    std::string description() const override { return "<ThirdPartPayMgr>"; }

private:
    int type_ = 0;
    int paytype_ = 0;
    PayBag paramInfo_;
    PayBag paramPay_;
    std::shared_ptr<AlipayMgr> alipay_;
    std::shared_ptr<WechatMgr> wechat_;
    std::shared_ptr<UnionpayMgr> unionpay_;
    std::shared_ptr<Mo9Mgr> mo9_;
    std::shared_ptr<YibaoMgr> yibao_;
    std::shared_ptr<CardMgr> card_;
    std::optional<std::map<std::string, PayEndCallback>> callbacks_;

    // The end the game will hear once the centre has gone.
    struct HeldEnd {
        int code;
        std::string text;   // reported
        std::string toast;  // shown before the report; none when empty
    };
    // Dismisses the centre once it can be: one that is still animating is tried again when its
    // animation has had its time.
    void dismissCentre();
    // The payment navigation controller the bag names (its navigation controller if inside one).
    std::shared_ptr<ui::ViewController> hostController() const;
    // The dismissal has ended: the held end is shown and reported, once, and the core released.
    void finishEnd();
    // Whether a new end should be heard in place of the held one.
    static bool outranks(int code, int held);

    Stage stage_ = Stage::Shown;
    std::optional<HeldEnd> heldEnd_;
};
