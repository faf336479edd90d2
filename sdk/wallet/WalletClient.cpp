/*
 * Simulates the wallet's side of a payment for one process-wide client. payOrder records the
 * request, keeps one pending order with its completion and shows a three-button window. A tap, or
 * a direct finish call, turns the outcome into a result dictionary and posts it to the main run
 * loop, either as a return URL opened in the application or as a call to the stored completion.
 * processOrderWithPaymentResult reads such a URL's JSON query back into a dictionary.
 */
#include "sdk/wallet/WalletClient.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "sdk/wallet/SimulatedAppWindow.h"

using foundation::Value;
using foundation::ValueDict;

namespace wallet {

namespace {
constexpr const char* kSafepay = "://safepay";
constexpr const char* kSourceApplication = "wallet.simulated";
}  // namespace

WalletClient& WalletClient::defaultService() {
    static WalletClient client;
    return client;
}

void WalletClient::payOrder(const std::string& orderString, const std::string& scheme,
                            Completion completion) {
    payRequests_.push_back({orderString, scheme});
    // The replaced order's pending entry is overwritten below, so its completion is never called;
    // payRequests_ still lists both orders.
    if (window_) SimulatedAppWindow::close(window_);  // a new order replaces the one showing
    pending_ = Pending{{orderString, scheme}, std::move(completion)};
    window_ =
        SimulatedAppWindow::show(kWindowIdentifier, "Wallet",
                                 {{kPayButton, "Pay", [this] { finish(Outcome::Paid); }},
                                  {kCancelButton, "Cancel", [this] { finish(Outcome::Cancelled); }},
                                  {kFailButton, "Fail", [this] { finish(Outcome::Failed); }}});
}

bool WalletClient::finish(Outcome outcome) {
    // Clearing pending_ first makes a second tap or finish call answer false instead of answering
    // twice.
    if (!pending_) return false;
    Pending pending = std::move(*pending_);
    pending_.reset();
    SimulatedAppWindow::close(window_);
    // The window's own button may be running this: let it go after the tap.
    foundation::RunLoop::main().post([window = std::move(window_)] {});
    window_.reset();

    ValueDict result = resultFor(outcome, pending.request.orderString);
    // On this path the stored completion is dropped, and the answer reaches only the application's
    // open-URL handling.
    if (answersThroughUrl_) {
        std::string url = returnUrl(pending.request.scheme, result);
        foundation::RunLoop::main().post([url] {
            if (ui::Application::exists()) {
                ui::Application::shared().deliverOpenURL(url, kSourceApplication);
            }
        });
    } else {
        foundation::RunLoop::main().post([completion = std::move(pending.completion), result] {
            if (completion) completion(result);
        });
    }
    return true;
}

bool WalletClient::processOrderWithPaymentResult(const std::string& url, Completion completion) {
    const size_t marker = url.find(kSafepay);
    const size_t schemeEnd = url.find(':');
    if (marker == std::string::npos || marker != schemeEnd) return false;
    processedUrls_.add(url);

    ValueDict result;
    const size_t query = url.find('?', marker);
    if (query != std::string::npos) {
        // A failed unescape, a parse error or a root that is not a dictionary all leave result
        // empty, and the completion still gets it.
        auto text = foundation::Url::unescape(std::string_view(url).substr(query + 1));
        auto parsed = text ? foundation::Json::parse(*text) : foundation::JsonResult{};
        if (parsed && parsed.value->isDict()) result = parsed.value->dict();
    }
    if (result.empty()) foundation::Log::line("wallet: the return URL carries no readable result");
    if (completion) completion(result);
    return true;
}

ValueDict WalletClient::resultFor(Outcome outcome, const std::string& orderString) {
    switch (outcome) {
        // For the order text "a=1" the result is a=1&success="true".
        case Outcome::Paid:
            return {{"resultStatus", Value("9000")},
                    {"memo", Value("")},
                    {"result", Value(orderString + "&success=\"true\"")}};
        case Outcome::Cancelled:
            return {{"resultStatus", Value("6001")},
                    {"memo", Value("cancelled")},
                    {"result", Value("")}};
        case Outcome::Failed:
            break;
    }
    return {{"resultStatus", Value("4000")}, {"memo", Value("failed")}, {"result", Value("")}};
}

std::string WalletClient::returnUrl(const std::string& scheme, const ValueDict& result) {
    return scheme + kSafepay + "/?" +
           foundation::Url::escapeForSignature(foundation::Json::write(Value(result)));
}

void WalletClient::reset() {
    SimulatedAppWindow::close(window_);
    window_.reset();
    pending_.reset();
    answersThroughUrl_ = true;
    payRequests_.clear();
    processedUrls_.clear();
}

}  // namespace wallet
