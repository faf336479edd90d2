/*
 * Connects the script layer and the app shell to ThirdPartPayMgr. The script's pay selector turns
 * its five arguments into text and refuses the call if any is unusable. It then stores the
 * configured host prefix, splits the pay types and runs privatePay on the shared instance.
 * privatePay installs a pay-end callback that holds that instance weakly and forwards to the
 * outside callback kept under kCallbackKey; a new outside callback replaces the old one, and an
 * empty one removes it.
 */
#include "payment/purchasesdk.h"

#include "engine/scripting/ReflectionBridge.h"
#include "payment/ThirdPartPayMgr.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/Device.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using cocos2d::ReflectionBridge;
using foundation::Log;
using foundation::Value;

namespace {

constexpr unsigned kLandscapeMask = ui::kOrientationMaskLandscape;                   // 24
constexpr unsigned kLandscapeOrPortraitMask = ui::kOrientationMaskAllButUpsideDown;  // 26

constexpr const char* kPaySelector = "pay:price:userid:payTypeString:otherOrderParams:";

// A script argument as text: a string as it is, a number in its decimal form. Anything else
// (none, a boolean, an object) refuses the call so no half-filled centre shows.
std::optional<std::string> textArgument(const Value& v, const char* name) {
    // A boolean is turned away even if isNumber holds for it, so true never becomes a price or
    // user id.
    if (v.isString()) return v.string();
    if (v.isNumber() && !v.isBool()) return v.description();
    Log::format("purchasesdk %s: argument %s is %s; payment not started", kPaySelector, name,
                v.isAbsent() ? "missing" : "not a text");
    return std::nullopt;
}

}  // namespace

std::shared_ptr<purchasesdk> purchasesdk::getInstance() {
    // This function-local static is made on the first call and is never reset, so the weak
    // reference taken in privatePay still finds it when a payment ends.
    static std::shared_ptr<purchasesdk> instance = std::make_shared<purchasesdk>();
    return instance;
}

std::vector<int> purchasesdk::parsePayTypes(const std::optional<std::string>& text) {
    std::vector<int> types;
    if (!text) return types;
    // Pieces are kept in order, empty ones included, so positions match the script's list.
    for (const auto& piece : foundation::Strings::split(*text, ",")) {
        types.push_back(Value::intValueOf(piece));
    }
    return types;
}

bool purchasesdk::pay(const std::string& productName, const std::string& price,
                      const std::string& userId, const std::optional<std::string>& payTypeString,
                      const std::string& otherOrderParams) {
    // Every script payment goes to the product's own server.
    setDefaultHostPrefix(foundation::Settings::instance().string("defaultHostPrefix"));
    return getInstance()->privatePay(productName, price, userId, parsePayTypes(payTypeString),
                                     otherOrderParams);
}

bool purchasesdk::pay(const std::string& productName, const std::string& price,
                      const std::string& userId, const std::vector<int>& payTypes,
                      const std::string& otherOrderParams) {
    return getInstance()->privatePay(productName, price, userId, payTypes, otherOrderParams);
}

void purchasesdk::setPaymentCallback(PaymentCallback callback) {
    getInstance()->privateSetPaymentCallback(std::move(callback));
}

void purchasesdk::setDefaultHostPrefix(const std::string& prefix) {
    ThirdPartPayMgr::setDefaultHostPrefix(prefix);
}

std::optional<std::string> purchasesdk::getDefaultHostPrefix() {
    return ThirdPartPayMgr::getDefaultHostPrefix();
}

void purchasesdk::handleUrlCallback(const std::string& url) {
    ThirdPartPayMgr::getInstance()->handleUrlCallback(url);
}

unsigned purchasesdk::supportedInterfaceOrientationsForWindow(const ui::Window* appWindow,
                                                              const ui::Window* window) {
    // No window, or any window other than the app's own, may also turn to portrait.
    if (!window || window != appWindow) return kLandscapeOrPortraitMask;
    auto root = window->rootViewController();
    // With no root controller yet, the app window stays landscape only.
    if (!root) return kLandscapeMask;
    // Either side of a presentation allows portrait: the root showing something, or the root
    // itself shown by another controller.
    if (root->presentedViewController()) return kLandscapeOrPortraitMask;
    if (root->presentingViewController()) return kLandscapeOrPortraitMask;
    return kLandscapeMask;
}

bool purchasesdk::privatePay(const std::string& productName, const std::string& price,
                             const std::string& userId, const std::vector<int>& payTypes,
                             const std::string& otherOrderParams) {
    std::weak_ptr<purchasesdk> self = weak_from_this();
    // This callback is replaced on every payment. The weak capture makes a pay end that arrives
    // after the instance is gone do nothing.
    ThirdPartPayMgr::setPayEndCallback([self](int code, const std::string& msg) {
        if (auto sdk = self.lock()) sdk->privateCallPaymentCallback(code, msg);
    });
    return ThirdPartPayMgr::payWithProduct(productName, price, userId, payTypes, otherOrderParams);
}

void purchasesdk::privateSetPaymentCallback(PaymentCallback callback) {
    if (callback) {
        // An empty std::function counts as clearing, so a later privateCallPaymentCallback finds
        // nothing and returns.
        callbacks_[kCallbackKey] = std::move(callback);
    } else {
        callbacks_.erase(kCallbackKey);
    }
}

void purchasesdk::privateCallPaymentCallback(int code, const std::string& msg) {
    auto it = callbacks_.find(kCallbackKey);
    if (it == callbacks_.end()) return;
    // The callback is copied before the call, so it can replace or clear itself through
    // setPaymentCallback without destroying the function that is running.
    PaymentCallback callback = it->second;
    callback(code, msg);
}

void purchasesdk::registerScriptMethods() {
    auto& bridge = ReflectionBridge::instance();
    // Arguments past the fifth are ignored. Missing ones become absent Values, which refuse the
    // call.
    bridge.registerClassMethod(kClassName, kPaySelector, [](const std::vector<Value>& args) {
        static const char* const names[] = {"productName", "price", "userid", "payTypeString",
                                            "otherOrderParams"};
        std::optional<std::string> texts[5];
        for (size_t i = 0; i < 5; ++i) {
            // The loop stops at the first unusable argument, so later ones are neither checked nor
            // logged.
            texts[i] = textArgument(i < args.size() ? args[i] : Value(), names[i]);
            if (!texts[i]) return ReflectionBridge::Result::nothing();
        }
        // texts[3] is passed as an optional, which selects the text overload of pay rather than
        // the list one. Its answer is dropped, and the script always gets nothing back.
        pay(*texts[0], *texts[1], *texts[2], texts[3], *texts[4]);
        return ReflectionBridge::Result::nothing();
    });
    bridge.registerClassMethod(kClassName,
                               "setDefaultHostPrefix:", [](const std::vector<Value>& args) {
                                   // A missing or non-string argument is ignored, and the stored
                                   // prefix stays as it is.
                                   if (!args.empty() && args[0].isString()) {
                                       setDefaultHostPrefix(args[0].string());
                                   }
                                   return ReflectionBridge::Result::nothing();
                               });
    bridge.registerClassMethod(kClassName, "getDefaultHostPrefix", [](const std::vector<Value>&) {
        auto prefix = getDefaultHostPrefix();
        // With no prefix the script receives an empty Value, not an empty string.
        return ReflectionBridge::Result::object(prefix ? Value(*prefix) : Value());
    });
}
