/*
 * Simulates the messenger app's side of a payment: sendPayRequest records the request and opens a
 * window with three buttons, each calling finish with an outcome. finish closes the window and
 * posts a return URL carrying the outcome's code to the application on the main run loop.
 * handleOpenURL reads that URL back and hands the code to the delegate. The app id in both URLs is
 * the last one registered.
 */
#include "sdk/messenger/MessengerApi.h"

#include <charconv>
#include <cstdint>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "sdk/wallet/SimulatedAppWindow.h"

namespace messenger {

namespace {

constexpr const char* kSourceApplication = "messenger.simulated";

// The value of `name` in a query text ("a=1&b=2"), unescaped; none when missing.
std::optional<std::string> queryValue(std::string_view query, std::string_view name) {
    for (const auto& pair : foundation::Strings::split(query, "&")) {
        const size_t eq = pair.find('=');
        // A pair without '=' is skipped; for "a=1&ret=0", name "ret" answers "0", the first match
        // winning.
        if (eq == std::string::npos || std::string_view(pair).substr(0, eq) != name) continue;
        return foundation::Url::unescape(std::string_view(pair).substr(eq + 1));
    }
    return std::nullopt;
}

// The code a return URL reports: a whole decimal int. Anything else (letters, a fraction, a
// value outside int) is a failure, never 0 (paid) or -2 (cancelled) by accident.
int errorCode(const std::string& text) {
    int code = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts no leading '+', so it is skipped: "+5" gives 5, while "2.5" stops at '.'
    // and gives -1.
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, code);
    if (ec != std::errc() || end != last) return -1;
    return code;
}

}  // namespace

MessengerApi& MessengerApi::shared() {
    static MessengerApi api;
    return api;
}

bool MessengerApi::registerApp(const std::string& appId) {
    if (appId.empty()) return false;
    // Duplicates are kept; the most recent registration is the app id used.
    registered_.push_back(appId);
    return true;
}

bool MessengerApi::sendPayRequest(const PayRequest& request) {
    // Recorded before the checks, so refused requests are listed too.
    sent_.push_back(request);
    if (!isPayApiSupported() || !sendSucceeds_ || appId().empty()) return false;
    // A new request replaces the window of one still showing.
    if (window_) wallet::SimulatedAppWindow::close(window_);
    window_ = wallet::SimulatedAppWindow::show(
        kWindowIdentifier, "Messenger Pay",
        {{kPayButton, "Pay", [this] { finish(Outcome::Paid); }},
         {kCancelButton, "Cancel", [this] { finish(Outcome::Cancelled); }},
         {kFailButton, "Fail", [this] { finish(Outcome::Failed); }}});
    return true;
}

bool MessengerApi::finish(Outcome outcome) {
    if (!window_) return false;
    wallet::SimulatedAppWindow::close(window_);
    // The window's own button may be running this: let it go after the tap.
    foundation::RunLoop::main().post([window = std::move(window_)] {});
    window_.reset();
    // The outcome's value is its code: Cancelled gives "ret=-2" in the URL.
    std::string url = returnUrl(appId(), static_cast<int>(outcome));
    foundation::RunLoop::main().post([url] {
        // Checked when the post runs, not when finish does.
        if (ui::Application::exists()) {
            ui::Application::shared().deliverOpenURL(url, kSourceApplication);
        }
    });
    return true;
}

bool MessengerApi::handleOpenURL(const std::string& url, ResponseDelegate& delegate) {
    const std::string id = appId();
    if (id.empty() || !foundation::Strings::hasPrefix(url, id + "://pay")) return false;
    const size_t query = url.find('?');
    if (query == std::string::npos) return false;
    auto ret = queryValue(std::string_view(url).substr(query + 1), "ret");
    if (!ret || ret->empty()) return false;
    PayResponse response;
    response.errCode = errorCode(*ret);
    delegate.onResp(response);
    return true;
}

std::string MessengerApi::returnUrl(const std::string& appId, int errCode) {
    return appId + "://pay/?returnKey=&ret=" + std::to_string(errCode);
}

void MessengerApi::reset() {
    wallet::SimulatedAppWindow::close(window_);
    window_.reset();
    installed_ = true;
    payApiSupported_ = true;
    sendSucceeds_ = true;
    registered_.clear();
    sent_.clear();
}

}  // namespace messenger
