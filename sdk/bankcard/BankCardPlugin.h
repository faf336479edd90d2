#pragma once
// Stands for the bank-card payment plugin: started with a transaction number, a mode text, the
// presenting controller and a result receiver, it presents its own small screen over that
// controller and hands the receiver a result text ("success", "fail" or "cancel") once the
// screen is gone. Leaves out card entry, the bank's network and the test environment.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

namespace bankcard {

// Receives the plugin's result text.
class ResultReceiver {
public:
    virtual ~ResultReceiver() = default;
    virtual void paymentResult(const std::string& result) = 0;
};

class BankCardPlugin {
public:
    struct StartRequest {
        std::string transactionNumber;
        std::string mode;
    };

    static BankCardPlugin& shared();

    // Presents the plugin's screen over `presenter`. False, with nothing shown, when the
    // transaction number is empty, there is no presenter, or the presenter already shows
    // something. The receiver is not kept alive by the plugin.
    bool startPay(const std::string& transactionNumber, const std::string& mode,
                  const std::shared_ptr<ui::ViewController>& presenter,
                  std::weak_ptr<ResultReceiver> receiver);

    // Ends the payment showing with this result text, as the plugin's screen does: the screen
    // is dismissed and the text reaches the receiver after the dismissal. False when nothing
    // is showing.
    bool finish(const std::string& result);
    bool isShowing() const { return screen_ != nullptr; }

    const std::vector<StartRequest>& startRequests() const { return started_; }

    // Tests: forget requests and drop the screen.
    void reset();

    static constexpr const char* kScreenIdentifier = "bankcard.screen";
    static constexpr const char* kSuccessButton = "bankcard.success";
    static constexpr const char* kFailButton = "bankcard.fail";
    static constexpr const char* kCancelButton = "bankcard.cancel";

private:
    BankCardPlugin() = default;

    std::shared_ptr<ui::ViewController> screen_;
    std::weak_ptr<ResultReceiver> receiver_;
    std::vector<StartRequest> started_;
};

}  // namespace bankcard
