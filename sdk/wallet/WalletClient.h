#pragma once
// Stands for the wallet client kit: takes a signed order text, lets the person answer in a small
// simulated wallet app, and hands back a result dictionary, either through the return URL
// "<scheme>://safepay/?<result>" (the wallet app) or through the pay call's completion (the
// kit's own pages). Leaves out the kit's network, its order checks and its real pages.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RecentUrls.h"
#include "platform/foundation/Value.h"

namespace ui {
class Window;
}

namespace wallet {

class WalletClient {
public:
    using Completion = std::function<void(const foundation::ValueDict& result)>;

    // What the person does in the wallet.
    enum class Outcome { Paid, Cancelled, Failed };

    struct PayRequest {
        std::string orderString;
        std::string scheme;
    };

    static WalletClient& defaultService();

    // Shows the simulated wallet; the answer comes back later on the main run loop.
    void payOrder(const std::string& orderString, const std::string& scheme, Completion completion);
    // Reads the result out of a "<scheme>://safepay..." URL and calls the completion with it.
    // A URL of another kind is left alone (false); one whose result cannot be read gives an
    // empty dictionary.
    bool processOrderWithPaymentResult(const std::string& url, Completion completion);

    // The person's answer to the payment now showing, as if tapped in the wallet. False when
    // no payment is showing.
    bool finish(Outcome outcome);
    bool isShowing() const { return window_ != nullptr; }

    // True (default): the wallet app answers by opening the return URL. False: the kit's own
    // pages answer through the pay call's completion.
    void setAnswersThroughUrl(bool throughUrl) { answersThroughUrl_ = throughUrl; }

    const std::vector<PayRequest>& payRequests() const { return payRequests_; }
    // The latest, within bounds.
    const std::vector<std::string>& processedUrls() const { return processedUrls_.list(); }
    size_t processedBytes() const { return processedUrls_.bytes(); }

    // The dictionary the wallet answers for an order; the URL it returns with.
    static foundation::ValueDict resultFor(Outcome outcome, const std::string& orderString);
    static std::string returnUrl(const std::string& scheme, const foundation::ValueDict& result);

    // Tests: forget requests, close the wallet, answer through URLs again.
    void reset();

    static constexpr const char* kWindowIdentifier = "wallet.app";
    static constexpr const char* kPayButton = "wallet.pay";
    static constexpr const char* kCancelButton = "wallet.cancel";
    static constexpr const char* kFailButton = "wallet.fail";

private:
    WalletClient() = default;

    struct Pending {
        PayRequest request;
        Completion completion;
    };

    std::optional<Pending> pending_;
    std::shared_ptr<ui::Window> window_;
    bool answersThroughUrl_ = true;
    std::vector<PayRequest> payRequests_;
    foundation::RecentUrls processedUrls_;
};

}  // namespace wallet
