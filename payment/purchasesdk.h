#pragma once
// The public face of the payment centre: the script entry on the reflection bridge
// ("purchasesdk"), the payment server prefix, and the URL and orientation questions the app
// shell forwards. Everything else is done by ThirdPartPayMgr.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace ui {
class Window;
}

class purchasesdk : public foundation::Object, public std::enable_shared_from_this<purchasesdk> {
public:
    static constexpr const char* kClassName = "purchasesdk";
    static constexpr const char* kCallbackKey = "kpurchasesdkcallback";

    // The outside pay-end callback: (code, text).
    using PaymentCallback = std::function<void(int code, const std::string& msg)>;

    static std::shared_ptr<purchasesdk> getInstance();

    // Script entry: stores `defaultHostPrefix` as the server prefix, parses the pay types and
    // opens the centre. Answers whether the centre was asked to show.
    static bool pay(const std::string& productName, const std::string& price,
                    const std::string& userId, const std::optional<std::string>& payTypeString,
                    const std::string& otherOrderParams);
    // Native entry: the caller's list; the stored prefix stays as it is.
    static bool pay(const std::string& productName, const std::string& price,
                    const std::string& userId, const std::vector<int>& payTypes,
                    const std::string& otherOrderParams);
    static void setPaymentCallback(PaymentCallback callback);
    static void setDefaultHostPrefix(const std::string& prefix);
    static std::optional<std::string> getDefaultHostPrefix();

    // App shell hooks.
    static void handleUrlCallback(const std::string& url);
    // `appWindow` is the application delegate's own window: 24 (landscape) for it while
    // nothing is presented over its root controller, else 26 (portrait too).
    static unsigned supportedInterfaceOrientationsForWindow(const ui::Window* appWindow,
                                                            const ui::Window* window);

    // "1,,3" -> [1, 0, 3]; "" -> [0]; none -> [].
    static std::vector<int> parsePayTypes(const std::optional<std::string>& text);

    // Registers the script-callable class methods on the reflection bridge (idempotent).
    static void registerScriptMethods();

    bool privatePay(const std::string& productName, const std::string& price,
                    const std::string& userId, const std::vector<int>& payTypes,
                    const std::string& otherOrderParams);
    void privateSetPaymentCallback(PaymentCallback callback);
    void privateCallPaymentCallback(int code, const std::string& msg);
    const std::map<std::string, PaymentCallback>& callbacks() const { return callbacks_; }

    std::string description() const override { return "<purchasesdk>"; }

private:
    std::map<std::string, PaymentCallback> callbacks_;
};
