/*
 * Runs one payment from the game's request to the single end the game hears. payWithProduct fills
 * a shared parameter bag and presents the start screen inside a navigation controller.
 * payWithParam, given a chosen pay type, posts an order request to the stored host prefix, checks
 * the reply for that type and hands a copy of the bag with the order's keys to the channel
 * manager. Channel outcomes come back to payEnd. Success or closed is held while the centre is
 * dismissed, then finishEnd reports it once and frees the core. One core lives in sharedCore;
 * stage_ (Opening, Shown, Requesting, Leaving, Ended) decides what each late call may still do.
 */
#include "payment/ThirdPartPayMgr.h"

#include "payment/ServerReply.h"
#include "payment/channels/AlipayMgr.h"
#include "payment/channels/CardMgr.h"
#include "payment/channels/Mo9Mgr.h"
#include "payment/channels/UnionpayMgr.h"
#include "payment/channels/WechatMgr.h"
#include "payment/channels/YibaoMgr.h"
#include "payment/screens/PurchaseGameCard.h"
#include "payment/screens/PurchaseMobileCard.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "payment/screens/PurchaseWeb.h"
#include "payment/widgets/CustomAlert.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Http.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

using foundation::Log;
using foundation::Value;
using foundation::ValueDict;

namespace {

// The only key ever used in callbacks_, so at most one pay-end callback is kept at a time.
constexpr const char* kCallbackKey = "kThirdPartPayMgrCallback";
// Key under which setDefaultHostPrefix stores the prefix in the standard user defaults.
constexpr const char* kPrefixKey = "kORDERURL_PREFIX";
// Appended to the stored prefix to form the order request's URL.
constexpr const char* kOrderPath = "/index.php/PaySdk/Getsafeorder/getpayorder.php";
constexpr const char* kOrderFailedText = "获取订单失败，请稍后重试。";
constexpr double kToastSeconds = 3.0;
// Seconds before the order request gives up, unless a test override is set.
constexpr double kDefaultOrderTimeout = 10.0;

// The current core; empty after freeInstance until getInstance makes a new one.
std::shared_ptr<ThirdPartPayMgr>& sharedCore() {
    static std::shared_ptr<ThirdPartPayMgr> core;
    return core;
}

// Set only through setOrderTimeoutForTesting; empty means kDefaultOrderTimeout.
std::optional<double>& orderTimeoutOverride() {
    static std::optional<double> seconds;
    return seconds;
}

// The payment navigation controller last presented; a second presentation waits for it to go.
std::weak_ptr<ui::NavigationController>& presentedCentre() {
    static std::weak_ptr<ui::NavigationController> centre;
    return centre;
}

// Only a non-empty string passes; numbers, dictionaries and empty strings fail.
bool isText(const Value& v) { return v.isString() && !v.string().empty(); }

// A missing bag or key answers a static absent Value, so callers read entries without checks and
// the returned reference stays valid.
const Value& entry(const PayBag& bag, const char* key) {
    static const Value none;
    if (!bag) return none;
    auto it = bag->find(key);
    return it == bag->end() ? none : it->second;
}

}  // namespace

ThirdPartPayMgr::~ThirdPartPayMgr() = default;

// Makes the core on first use. A core made after freeInstance is a new object; whatever was stored
// on the freed one, such as the pay-end callback, went with it.
std::shared_ptr<ThirdPartPayMgr> ThirdPartPayMgr::getInstance() {
    auto& core = sharedCore();
    if (!core) core = std::make_shared<ThirdPartPayMgr>();
    return core;
}

bool ThirdPartPayMgr::hasInstance() { return sharedCore() != nullptr; }

// The current core as a Ticket, creating it if there is none; lock() turns the ticket back into
// the core while it lives.
ThirdPartPayMgr::Ticket ThirdPartPayMgr::ticket() { return getInstance(); }

// Null when the ticket's core is gone, when it has been replaced by a newer core after
// freeInstance, or when it is no longer live. Late completions use this to tell whether they still
// belong to the current payment.
std::shared_ptr<ThirdPartPayMgr> ThirdPartPayMgr::liveCore(const Ticket& ticket) {
    auto core = ticket.lock();
    if (!core || core != sharedCore() || !core->isLive()) return nullptr;
    return core;
}

// Frees the core and the singletons of the four payment screens; always answers false.
bool ThirdPartPayMgr::freeInstance() {
    // Move it out first: tearing the core down may run code that asks for the core again.
    auto core = std::move(sharedCore());
    sharedCore().reset();
    // Drops only this reference; a method holding its own keepAlive keeps the object until that
    // method returns.
    core.reset();
    PurchaseStartCtrl::freeInstance();
    PurchaseGameCard::freeInstance();
    PurchaseMobileCard::freeInstance();
    PurchaseWeb::freeInstance();
    return false;
}

// Creates the core if there is none, so a callback can be registered before any payment starts.
void ThirdPartPayMgr::setPayEndCallback(PayEndCallback callback) {
    getInstance()->storePayEndCallback(std::move(callback));
}

bool ThirdPartPayMgr::payWithProduct(const std::string& productName, const std::string& price,
                                     const std::string& userId, const std::vector<int>& payTypes,
                                     const std::string& otherOrderParams) {
    // A centre blocks a new one while it is presented or mid-transition. One already dismissed
    // does not block, even while the weak reference still locks.
    if (auto shown = presentedCentre().lock();
        shown && (shown->presentingViewController() || shown->isBeingTransitioned())) {
        Log::line("payment: the payment centre is already shown; second presentation refused");
        return false;
    }
    auto root = getRoot();
    if (!root) {
        Log::line("payment: no root view controller; the payment centre is not shown");
        return false;
    }

    // The start screen is the navigation root and its delegate; the bar is hidden, so the screens
    // supply their own navigation.
    auto start = PurchaseStartCtrl::getInstance();
    auto navigation = ui::NavigationController::create(start);
    navigation->setNavigationBarHidden(true);
    navigation->setDelegate(std::static_pointer_cast<ui::NavigationControllerDelegate>(start));

    foundation::ValueList types;
    for (int t : payTypes) types.emplace_back(t);
    auto bag = makePayBag();
    (*bag)[kPARAM_PAYTYPES] = Value(std::move(types));
    (*bag)[kPARAM_PRODUCTNAME] = Value(productName);
    (*bag)[kPARAM_PRICE] = Value(price);
    (*bag)[kPARAM_USERID] = Value(userId);
    (*bag)[kPARAM_VIEWCTRL] = controllerValue(navigation);
    (*bag)[kPARAM_ORDER_PARAM] = Value(otherOrderParams);
    // The start screen keeps this same bag object. Entries it adds later are seen by the core once
    // payWithParam hands the bag over.
    start->setParamInfo(bag);

    // A frame that cannot be loaded or left would be presented as a modal with no way out, and
    // every later payment would be refused as already shown: end this one instead.
    if (!start->hasWayOut(PurchaseViewCtrl::shownSize(navigation))) {
        Log::line(
            "payment: the payment screen could not be loaded; the payment centre is not shown");
        PurchaseStartCtrl::freeInstance();  // the next payment loads the screen afresh
        auto core = getInstance();
        // The game still hears this payment's end, as an error, if a callback is registered.
        core->callPayEndCallback(kPAYEND_ERROR, defaultText(kPAYEND_ERROR));
        return false;
    }

    // Recorded before presenting, so a second call during the presentation animation is refused.
    presentedCentre() = navigation;
    // A new payment: a core kept from a return URL or the callback registration starts it.
    auto core = getInstance();
    // Reset on every new payment, because a kept core may still carry the stage and held end of an
    // earlier one.
    core->stage_ = Stage::Opening;
    core->heldEnd_.reset();
    root->presentViewController(navigation, true, [ticket = Ticket(core)] {
        // centreShown moves only Opening to Shown, so an end reached during the animation is not
        // overwritten.
        if (auto self = ticket.lock()) self->centreShown();
    });
    return true;
}

// Null when there is no application or no suitable window. Below system version 6 the controller
// is taken from the next responder of the first window's first subview; otherwise it is the key
// window's root.
std::shared_ptr<ui::ViewController> ThirdPartPayMgr::getRoot() {
    if (!ui::Application::exists()) return nullptr;
    auto& app = ui::Application::shared();
    if (ui::Device::current().systemVersionNumber() < 6) {
        auto windows = app.windows();
        if (windows.empty() || !windows.front() || windows.front()->subviews().empty()) {
            return nullptr;
        }
        return std::dynamic_pointer_cast<ui::ViewController>(
            windows.front()->subviews().front()->nextResponder());
    }
    auto key = app.keyWindow();
    return key ? key->rootViewController() : nullptr;
}

void ThirdPartPayMgr::setDefaultHostPrefix(const std::string& prefix) {
    // An empty prefix is ignored, so the stored one stays.
    if (prefix.empty()) return;
    foundation::UserDefaults::standard().setObject(kPrefixKey, Value(prefix));
}

// None until a prefix has been stored; requestOrder then sends no request.
std::optional<std::string> ThirdPartPayMgr::getDefaultHostPrefix() {
    return foundation::UserDefaults::standard().stringForKey(kPrefixKey);
}

// Maps a pay type to the server's channel id; the two card types share 2 and anything unknown
// gives 0. For example, kPAYTYPE_WECHAT (2) is sent as channelid 5.
int ThirdPartPayMgr::channelIdForPayType(int payType) {
    switch (payType) {
        case kPAYTYPE_ALIPAY:
            return 6;
        case kPAYTYPE_WECHAT:
            return 5;
        case kPAYTYPE_UNIONPAY:
            return 4;
        case kPAYTYPE_MO9:
            return 3;
        case kPAYTYPE_PHONECARD:
        case kPAYTYPE_GAMECARD:
            return 2;
        case kPAYTYPE_YIBAO:
            return 7;
        default:
            return 0;
    }
}

// Empty for any code outside PayEndCode, so payEnd then shows and reports empty text.
std::string ThirdPartPayMgr::defaultText(int code) {
    switch (code) {
        case kPAYEND_SUCCESS:
            return "支付成功。若游戏币未及时到账，请稍候重新登入银行查看。";
        case kPAYEND_CLOSED:
            return "支付操作已结束。若您支付成功而游戏币未及时到账，请稍候重新登入银行查看。";
        case kPAYEND_NOT_INSTALLED:
            return "请先安装微信。";
        case kPAYEND_CANCEL:
            return "用户取消支付。";
        case kPAYEND_ERROR:
            return "支付出错。";
        default:
            return {};
    }
}

double ThirdPartPayMgr::orderTimeout() {
    return orderTimeoutOverride().value_or(kDefaultOrderTimeout);
}

void ThirdPartPayMgr::setOrderTimeoutForTesting(std::optional<double> seconds) {
    orderTimeoutOverride() = seconds;
}

void ThirdPartPayMgr::storePayEndCallback(PayEndCallback callback) {
    // The map is made on first store; a null callback removes the entry.
    if (!callbacks_) callbacks_.emplace();
    if (!callback) {
        callbacks_->erase(kCallbackKey);
        return;
    }
    (*callbacks_)[kCallbackKey] = std::move(callback);
}

void ThirdPartPayMgr::callPayEndCallback(int code, const std::string& msg) {
    if (!callbacks_) return;
    auto it = callbacks_->find(kCallbackKey);
    if (it == callbacks_->end()) return;
    // The copy keeps the running function alive even if it replaces or erases its own entry.
    PayEndCallback callback = it->second;  // the callback may replace itself
    callback(code, msg);
}

bool ThirdPartPayMgr::hasPayEndCallback() const {
    return callbacks_ && callbacks_->count(kCallbackKey) > 0;
}

// The order request runs synchronously while stage_ is Requesting. Afterwards the stage becomes
// Shown, unless an end reached inside moved it on, for example to Leaving.
void ThirdPartPayMgr::payWithParam(const PayBag& bag, int type) {
    auto keepAlive = weak_from_this().lock();  // a pay end inside may release the core
    // Nothing more of a payment that has ended, or is ending, is sent to anyone.
    if (!isLive()) {
        Log::line("payment: the payment is over; no order is requested");
        return;
    }
    // The screen's bag itself, not a copy: later reads of kPARAM_VIEWCTRL and the other entries
    // come from it.
    paramInfo_ = bag;
    setType(type);
    stage_ = Stage::Requesting;
    requestOrder();
    if (stage_ == Stage::Requesting) stage_ = Stage::Shown;
}

void ThirdPartPayMgr::setType(int type) {
    type_ = type;
    paytype_ = channelIdForPayType(type);
}

// Sends the order request and blocks until Http::perform returns. The reply is then checked for
// the current type, and payAction runs only with an accepted order.
void ThirdPartPayMgr::requestOrder() {
    // The server would create an order for a card that can never be sent.
    if ((type_ == kPAYTYPE_PHONECARD || type_ == kPAYTYPE_GAMECARD) &&
        !CardMgr::acceptsCard(paramInfo_)) {
        payEnd("", kPAYEND_ERROR, CardMgr::kFailedText);
        return;
    }
    const std::string userId = entry(paramInfo_, kPARAM_USERID).stringValue();
    const Value& price = entry(paramInfo_, kPARAM_PRICE);
    const long detailId = static_cast<long>(entry(paramInfo_, kPARAM_CHANNEL).integerValue());
    const std::string orderParams = entry(paramInfo_, kPARAM_ORDER_PARAM).stringValue();

    // Values go in as they stand: the server reads the raw form text.
    std::string body = "userid=" + userId + "&paymoney=" + price.stringValue() +
                       "&channelid=" + std::to_string(paytype_) +
                       "&detailid=" + std::to_string(detailId);
    // Extra order parameters are appended as given, after an "&".
    if (!orderParams.empty()) body += "&" + orderParams;

    foundation::HttpResponse response;  // no reply without a prefix
    if (auto prefix = getDefaultHostPrefix()) {
        foundation::HttpRequest request;
        request.method = "POST";
        request.url = *prefix + kOrderPath;
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        request.cachePolicy = foundation::HttpRequest::CachePolicy::ReloadIgnoringLocalCache;
        request.timeout = orderTimeout();
        request.maxBodyBytes = foundation::HttpRequest::kReplyBodyLimit;
        request.body = body;
        response = foundation::Http::perform(request);
    }

    // The reply is logged here; a failed exchange or a parse failure both come back as a failed
    // result.
    auto parsed =
        ServerReply::parse(std::move(response), "ThirdPartPayMgr::requestOrder", __LINE__);
    if (!parsed) {
        payEnd("", kPAYEND_ERROR, kOrderFailedText);
        return;
    }
    // A type outside 1 to 7 stops here: no order is checked or paid, and no end is sent.
    if (type_ < 1 || type_ > 7) return;

    const Value& json = *parsed.value;
    const Value& data = json["data"];
    // Needs a dictionary with status "success" and a non-empty orderid. It also needs a dictionary
    // data for every type but the cards, plus that type's keys. The wechat timestamp may be any
    // value whose string form is not empty, so a number passes.
    auto accepted = [&]() {
        if (!json.isDict()) return false;
        if (!json["status"].isString() || json["status"].string() != "success") return false;
        if (!isText(json["orderid"])) return false;
        if (type_ != kPAYTYPE_PHONECARD && type_ != kPAYTYPE_GAMECARD && !data.isDict()) {
            return false;
        }
        switch (type_) {
            case kPAYTYPE_ALIPAY:
                return isText(data["notifyurl"]);
            case kPAYTYPE_WECHAT: {
                const Value& stamp = data["timestamp"];
                return isText(data["prepayid"]) && isText(data["noncestr"]) && !stamp.isAbsent() &&
                       !stamp.stringValue().empty() && isText(data["package"]) &&
                       isText(data["partnerid"]) && isText(data["sign"]);
            }
            case kPAYTYPE_UNIONPAY:
                return isText(data["tn"]);
            case kPAYTYPE_MO9:
            case kPAYTYPE_YIBAO:
                return isText(data["urllink"]);
            default:
                return true;
        }
    };
    if (!accepted()) {
        payEnd("", kPAYEND_ERROR, kOrderFailedText);
        return;
    }

    // A copy, so the order's keys do not land in the screens' shared bag; with no bag, a fresh one
    // is used.
    auto pay = paramInfo_ ? std::make_shared<ValueDict>(*paramInfo_) : makePayBag();
    auto& out = *pay;
    // The price text, one space, then the currency name.
    const Value description(price.stringValue() + " " + kPAY_CURRENCY_NAME);
    const Value& orderId = json["orderid"];
    const Value& navigation = entry(paramInfo_, kPARAM_VIEWCTRL);
    out[kPARAM_PRODUCTNAME] = Value(kPAY_CURRENCY_NAME);
    switch (type_) {
        case kPAYTYPE_ALIPAY:
            out[kPARAM_PRODUCTDES] = description;
            out[kPARAM_PRICE] = price;
            out[kPARAM_ORDERID] = orderId;
            out[kPARAM_NOTIURL] = data["notifyurl"];
            break;
        case kPAYTYPE_WECHAT:
            out[kPARAM_PRODUCTDES] = description;
            out[kPARAM_PRICE] = price;
            out[kPARAM_ORDERID] = orderId;
            out[kPARAM_PREPAYID] = data["prepayid"];
            out[kPARAM_NONCESTR] = data["noncestr"];
            // Stored as text, since the check above also accepted a number.
            out[kPARAM_TIMESTAMP] = Value(data["timestamp"].stringValue());
            out[kPARAM_PACKAGE] = data["package"];
            out[kPARAM_PARTNERID] = data["partnerid"];
            out[kPARAM_SIGN] = data["sign"];
            break;
        case kPAYTYPE_UNIONPAY:
            out[kPARAM_PRODUCTDES] = description;
            out[kPARAM_UNIONPAYTN] = data["tn"];
            out[kPARAM_PRICE] = price;
            out[kPARAM_ORDERID] = orderId;
            // Only the bank, web and card channels get the navigation controller; the two app
            // channels do not.
            out[kPARAM_VIEWCTRL] = navigation;
            break;
        case kPAYTYPE_MO9:
        case kPAYTYPE_YIBAO:
            out[kPARAM_WEB_URL] = data["urllink"];
            out[kPARAM_PRODUCTDES] = description;
            out[kPARAM_PRICE] = price;
            out[kPARAM_ORDERID] = orderId;
            out[kPARAM_VIEWCTRL] = navigation;
            break;
        default:  // prepaid cards
            out[kPARAM_PRODUCTDES] = description;
            out[kPARAM_PRICE] = price;
            out[kPARAM_ORDERID] = orderId;
            out[kPARAM_VIEWCTRL] = navigation;
            break;
    }
    // Kept on the core for the channel manager.
    paramPay_ = std::move(pay);
    payAction();
}

void ThirdPartPayMgr::payAction() {
    // The outcome of the wallet, messenger and bank-card channels arrives later, from their
    // client packages; by then the core may be gone.
    auto toPayEnd = [core = weak_from_this()](const std::string& orderId, int code,
                                              const std::string& msg) {
        if (auto self = core.lock()) {
            self->payEnd(orderId, code, msg);
            return;
        }
        // Never dropped in silence: the game has already heard this payment's one end.
        Log::line("payment: end " + std::to_string(code) + " of order " + orderId +
                  " came after its payment was over; the game is not told again");
    };
    // Web payments end at the web screen's Close, not through a completion.
    switch (type_) {
        case kPAYTYPE_ALIPAY:
            alipay()->pay(paramPay_, toPayEnd);
            break;
        case kPAYTYPE_WECHAT:
            wechat()->pay(paramPay_, toPayEnd);
            break;
        case kPAYTYPE_UNIONPAY:
            unionpay()->pay(paramPay_, toPayEnd);
            break;
        case kPAYTYPE_MO9:
            mo9()->pay(paramPay_, [](const std::string&, int, const std::string&) {});
            break;
        case kPAYTYPE_YIBAO:
            yibao()->pay(paramPay_, [](const std::string&, int, const std::string&) {});
            break;
        case kPAYTYPE_PHONECARD:
        case kPAYTYPE_GAMECARD:
            // The card server answers before pay() returns, so the pay end runs in here.
            card()->pay(paramPay_, toPayEnd);
            break;
        default:
            break;
    }
}

// The wallet route is the bundle identifier followed by "://safepay", and the messenger route is
// the setting messengerAppId followed by "://pay". Both are matched as prefixes of the URL.
ThirdPartPayMgr::UrlRoute ThirdPartPayMgr::routeForUrl(const std::string& url) {
    const std::string wallet = foundation::Bundle::main().bundleIdentifier() + "://safepay";
    if (foundation::Strings::hasPrefix(url, wallet)) return UrlRoute::Wallet;
    const std::string messenger =
        foundation::Settings::instance().string("messengerAppId") + "://pay";
    if (foundation::Strings::hasPrefix(url, messenger)) return UrlRoute::Messenger;
    return UrlRoute::None;
}

// URLs matching neither route are ignored.
void ThirdPartPayMgr::handleUrlCallback(const std::string& url) {
    switch (routeForUrl(url)) {
        case UrlRoute::Wallet:
            alipay()->handleUrlCallback(url);
            break;
        case UrlRoute::Messenger:
            wechat()->handleUrlCallback(url);
            break;
        case UrlRoute::None:
            break;
    }
}

void ThirdPartPayMgr::payEnd(const std::string& /*orderId*/, int code, const std::string& msg) {
    // An empty message takes the default text for the code.
    const std::string text = msg.empty() ? defaultText(code) : msg;
    const bool ending = code == kPAYEND_SUCCESS || code == kPAYEND_CLOSED;
    // While the centre is leaving, a further success or close only decides which end is held.
    // Example: a held cancel (rank 0) is replaced by a success (rank 2); a second close leaves the
    // first held end.
    if (ending && stage_ == Stage::Leaving) {
        // The game hears one end; where money was taken, that end is the success.
        if (heldEnd_ && outranks(code, heldEnd_->code)) {
            Log::line("payment: end " + std::to_string(code) +
                      " came while the centre was leaving; it is reported in place of " +
                      std::to_string(heldEnd_->code));
            heldEnd_ = HeldEnd{code, text, text};
        } else {
            Log::line("payment: end " + std::to_string(code) +
                      " came while the centre was leaving; the first end is reported");
        }
        return;
    }
    // Errors and cancels reaching a payment that is leaving or over are only logged.
    if (!isLive()) {
        Log::line("payment: end " + std::to_string(code) +
                  " came while the payment was leaving or over; nothing is shown");
        return;
    }

    switch (code) {
        case kPAYEND_SUCCESS:
        case kPAYEND_CLOSED:
            // Shown as a toast and sent to the game, both after the centre is gone.
            heldEnd_ = HeldEnd{code, text, text};
            stage_ = Stage::Leaving;
            dismissCentre();
            break;
        case kPAYEND_NOT_INSTALLED:
        case kPAYEND_ERROR: {
            auto host = hostController();
            // The alert goes on the host's view; the payment stays open so the user can try again.
            CustomAlert::alertTitle("", text, CustomAlert::kALERT_ERROR,
                                    host ? host->view() : nullptr, [](bool) {});
            break;
        }
        case kPAYEND_CANCEL:
            ui::Toast::show(text, kToastSeconds);
            break;
        default:
            break;
    }
}

// The bag's controller, lifted to its navigation controller when it has one. Without one, the
// centre last presented is used.
std::shared_ptr<ui::ViewController> ThirdPartPayMgr::hostController() const {
    auto host = controllerFromValue(entry(paramInfo_, kPARAM_VIEWCTRL));
    if (host) {
        if (auto navigation = host->navigationController()) host = navigation;
        return host;
    }
    // Before any channel was picked the bag is the start screen's: the centre presented.
    return presentedCentre().lock();
}

void ThirdPartPayMgr::dismissCentre() {
    // Only a leaving payment is dismissed; repeated calls after the end do nothing.
    if (stage_ != Stage::Leaving) return;
    auto host = hostController();
    std::weak_ptr<ThirdPartPayMgr> weak = weak_from_this();
    // A centre still animating (in, or to or from a screen it presents, such as the bank
    // plugin's) is dismissed once it is still, so the game hears of the payment after the
    // centre is gone.
    if (host && host->isBeingTransitioned() && host->presentingViewController()) {
        // Retries after one transition duration, and again for as long as the host keeps
        // animating.
        foundation::RunLoop::main().schedule(
            foundation::seconds(ui::ViewController::kTransitionDuration), [weak] {
                if (auto self = weak.lock()) self->dismissCentre();
            });
        return;
    }
    auto presenter = host ? host->presentingViewController() : nullptr;
    if (!presenter && !(host && host->presentedViewController())) {
        finishEnd();  // nothing to dismiss would leave the payment hanging
        return;
    }
    // Dismissed by its presenter, a centre goes with whatever it presents (the bank plugin).
    auto dismisser = presenter ? presenter : host;
    dismisser->dismissViewControllerAnimated(true, [weak] {
        if (auto self = weak.lock()) self->finishEnd();
    });
}

void ThirdPartPayMgr::finishEnd() {
    // Runs once per end: the stage leaves Leaving and the held end is cleared before anyone is
    // told.
    if (stage_ != Stage::Leaving || !heldEnd_) return;
    // Holds the core, since freeInstance below drops sharedCore's reference.
    auto keepAlive = shared_from_this();
    stage_ = Stage::Ended;
    HeldEnd end = std::move(*heldEnd_);
    heldEnd_.reset();
    if (!end.toast.empty()) ui::Toast::show(end.toast, kToastSeconds);
    callPayEndCallback(end.code, end.text);
    // The callback may have started the next payment on this core: that one stays.
    if (stage_ == Stage::Ended) freeInstance();
}

bool ThirdPartPayMgr::outranks(int code, int held) {
    // Success ranks 2, closed 1 and every other code 0. Only a strictly higher rank replaces, so
    // of two equal ends the first is kept.
    auto rank = [](int c) { return c == kPAYEND_SUCCESS ? 2 : c == kPAYEND_CLOSED ? 1 : 0; };
    return rank(code) > rank(held);
}

// Ends a live payment as cancelled. The caller's dismiss gets a done callback that leads to
// finishEnd. The game receives kPAYEND_CANCEL with empty text, while the toast is shown. A success
// reached before done still outranks it. Answers false, doing nothing, when the payment is not
// live.
bool ThirdPartPayMgr::leaveCancelled(
    const std::string& toast, const std::function<void(std::function<void()> done)>& dismiss) {
    if (!isLive()) return false;
    stage_ = Stage::Leaving;
    heldEnd_ = HeldEnd{kPAYEND_CANCEL, "", toast};
    std::weak_ptr<ThirdPartPayMgr> weak = weak_from_this();
    dismiss([weak] {
        if (auto self = weak.lock()) self->finishEnd();
    });
    return true;
}

void ThirdPartPayMgr::centreShown() {
    // Any other stage means the payment moved on during the presentation and keeps its stage.
    if (stage_ == Stage::Opening) stage_ = Stage::Shown;
}

std::shared_ptr<AlipayMgr> ThirdPartPayMgr::alipay() {
    // Made on first use with BaseMgr::obj and kept for this core's life; the other channel getters
    // below follow the same rule.
    if (!alipay_) alipay_ = BaseMgr::obj<AlipayMgr>();
    return alipay_;
}

std::shared_ptr<WechatMgr> ThirdPartPayMgr::wechat() {
    if (!wechat_) wechat_ = BaseMgr::obj<WechatMgr>();
    return wechat_;
}

std::shared_ptr<UnionpayMgr> ThirdPartPayMgr::unionpay() {
    if (!unionpay_) unionpay_ = BaseMgr::obj<UnionpayMgr>();
    return unionpay_;
}

std::shared_ptr<Mo9Mgr> ThirdPartPayMgr::mo9() {
    if (!mo9_) mo9_ = BaseMgr::obj<Mo9Mgr>();
    return mo9_;
}

std::shared_ptr<YibaoMgr> ThirdPartPayMgr::yibao() {
    if (!yibao_) yibao_ = BaseMgr::obj<YibaoMgr>();
    return yibao_;
}

std::shared_ptr<CardMgr> ThirdPartPayMgr::card() {
    if (!card_) card_ = BaseMgr::obj<CardMgr>();
    return card_;
}
