#pragma once
// Stands for the messenger SDK's payment side: app id registration, the installed and
// payment-capable checks, sending a payment request to a small simulated messenger app, and the
// return URL "<app id>://pay/?returnKey=&ret=<code>" that carries the app's answer. Leaves out
// sharing, login and the SDK's own transport.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Window;
}

namespace messenger {

struct PayRequest {
    std::string partnerId;
    std::string prepayId;
    std::string nonceStr;
    uint32_t timeStamp = 0;
    std::string package;
    std::string sign;
};

struct PayResponse {
    int errCode = 0;  // 0 paid, -2 cancelled by the user, any other value a failure
};

// Receives the messenger app's answers.
class ResponseDelegate {
public:
    virtual ~ResponseDelegate() = default;
    virtual void onResp(const PayResponse& response) = 0;
};

class MessengerApi {
public:
    // The person's answer in the messenger app, with the error code it comes back with.
    enum class Outcome { Paid = 0, Cancelled = -2, Failed = -1 };

    static MessengerApi& shared();

    bool registerApp(const std::string& appId);
    bool isAppInstalled() const { return installed_; }
    bool isPayApiSupported() const { return installed_ && payApiSupported_; }
    // Answers whether the request went to the messenger app (its screen then shows).
    bool sendPayRequest(const PayRequest& request);
    // Delivers the answer of a "<registered app id>://pay..." URL to the delegate; any other
    // URL, or one without a "ret" value, is left alone (false).
    bool handleOpenURL(const std::string& url, ResponseDelegate& delegate);

    // The person's answer to the request showing, as if tapped: the app returns to ours
    // through the return URL on the main run loop. False when nothing is showing.
    bool finish(Outcome outcome);
    bool isShowing() const { return window_ != nullptr; }

    // The device as the tests and the simulator want it.
    void setAppInstalled(bool installed) { installed_ = installed; }
    void setPayApiSupported(bool supported) { payApiSupported_ = supported; }
    void setSendSucceeds(bool succeeds) { sendSucceeds_ = succeeds; }

    const std::vector<std::string>& registeredAppIds() const { return registered_; }
    const std::vector<PayRequest>& sentRequests() const { return sent_; }
    static std::string returnUrl(const std::string& appId, int errCode);

    // Tests: an installed, capable app; nothing registered, sent or showing.
    void reset();

    static constexpr const char* kWindowIdentifier = "messenger.app";
    static constexpr const char* kPayButton = "messenger.pay";
    static constexpr const char* kCancelButton = "messenger.cancel";
    static constexpr const char* kFailButton = "messenger.fail";

private:
    MessengerApi() = default;
    std::string appId() const { return registered_.empty() ? std::string() : registered_.back(); }

    bool installed_ = true;
    bool payApiSupported_ = true;
    bool sendSucceeds_ = true;
    std::vector<std::string> registered_;
    std::vector<PayRequest> sent_;
    std::shared_ptr<ui::Window> window_;
};

}  // namespace messenger
