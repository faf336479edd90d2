#pragma once
// Common base of the channel managers: keeps the bag of the current payment and its
// completion, and relays an outcome to that completion once.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "payment/PayParams.h"
#include "payment/ThirdPartPayMgr.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

class BaseMgr : public foundation::Object, public std::enable_shared_from_this<BaseMgr> {
public:
    static constexpr const char* kCallbackKey = "kPay_callback";

    BaseMgr() = default;
    ~BaseMgr() override = default;

    // A new manager of the class asked for, with no bag and no completion.
    template <class T = BaseMgr>
    static std::shared_ptr<T> obj() {
        return std::make_shared<T>();
    }

    // Keeps the bag (the very object, not a copy) and, when given, the completion; without a
    // completion an earlier one stays in force.
    virtual void pay(const PayBag& bag, PayCompletion completion);
    // Calls the stored completion, if any, then forgets every stored callback.
    void payEnd(const std::string& orderId, int code, const std::string& msg);
    virtual void handleUrlCallback(const std::string& /*url*/) {}
    // The payment page address; none in the base.
    virtual std::optional<foundation::Url> webUrl() const { return std::nullopt; }

    const PayBag& paramPay() const { return paramPay_; }
    const std::map<std::string, PayCompletion>& callbacks() const { return callbacks_; }
    bool hasCompletion() const { return callbacks_.count(kCallbackKey) > 0; }

    std::string description() const override { return "<BaseMgr>"; }

protected:
    // The text under "kPARAM_WEB_URL" in the bag; empty when none.
    std::string webUrlText() const;
    // Sets the web screen's address and pushes it onto the bag's navigation controller.
    void openWebScreen();

private:
    PayBag paramPay_;
    std::map<std::string, PayCompletion> callbacks_;
};
