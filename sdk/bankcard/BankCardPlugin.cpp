/*
 * Presents a small payment screen over the caller's controller and turns a tap on one of its three
 * buttons into a result text for a weakly held receiver. Each button calls finish, which clears
 * the plugin's state before dismissing, so a repeated finish answers false. The text reaches the
 * receiver in the dismissal's completion, or from the main run loop when the screen cannot be
 * dismissed.
 */
#include "sdk/bankcard/BankCardPlugin.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "sdk/wallet/SimulatedAppWindow.h"

namespace bankcard {

namespace {

// Lays the title and the choices out from its own width, so the screen shows whole in
// whichever shape the interface takes while it is up.
class PluginView : public ui::View {
public:
    using ui::View::View;
    void layoutSubviews() override {
        ui::View::layoutSubviews();
        // title stays null until makeScreen sets it, so an earlier layout pass leaves the subviews
        // alone.
        if (title) wallet::SimulatedAppWindow::layOut(*title, choices, bounds().size.width);
    }
    std::shared_ptr<ui::View> title;
    std::vector<std::shared_ptr<ui::View>> choices;
};

std::shared_ptr<ui::ViewController> makeScreen(BankCardPlugin& plugin) {
    auto screen = std::make_shared<ui::ViewController>();
    auto view = std::make_shared<PluginView>(ui::Screen::main().bounds());
    screen->setView(view);
    view->setIdentifier(BankCardPlugin::kScreenIdentifier);
    view->setBackgroundColor(ui::Color::white());

    auto title = ui::Label::create({});
    title->setText("Bank card payment");
    title->setTextAlignment(ui::TextAlignment::Center);
    view->addSubview(title);
    view->title = title;

    struct Choice {
        const char* identifier;
        const char* title;
        const char* result;
    };
    const Choice choices[] = {{BankCardPlugin::kSuccessButton, "Pay", "success"},
                              {BankCardPlugin::kFailButton, "Fail", "fail"},
                              {BankCardPlugin::kCancelButton, "Cancel", "cancel"}};
    for (const auto& choice : choices) {
        auto button = ui::Button::create({});
        button->setIdentifier(choice.identifier);
        button->setTitle(choice.title);
        button->setTitleColor(ui::Color::black());
        button->setBackgroundColor(ui::Color::rgb(0xe8e0d0));
        std::string result = choice.result;
        // A tap ends the payment with this button's text: Fail reports "fail".
        button->addAction([&plugin, result](const ui::Button::Sender&) { plugin.finish(result); });
        view->addSubview(button);
        view->choices.push_back(button);
    }
    // One pass now gives the title and buttons frames before the screen is first presented.
    view->layoutSubviews();
    return screen;
}

}  // namespace

BankCardPlugin& BankCardPlugin::shared() {
    static BankCardPlugin plugin;
    return plugin;
}

bool BankCardPlugin::startPay(const std::string& transactionNumber, const std::string& mode,
                              const std::shared_ptr<ui::ViewController>& presenter,
                              std::weak_ptr<ResultReceiver> receiver) {
    // Recorded before the checks, so refused starts are listed too.
    started_.push_back({transactionNumber, mode});
    // On refusal nothing is presented, and the earlier screen_ and receiver_ are kept.
    if (transactionNumber.empty() || !presenter || presenter->presentedViewController() ||
        presenter->isBeingTransitioned()) {
        return false;
    }
    screen_ = makeScreen(*this);
    receiver_ = std::move(receiver);
    presenter->presentViewController(screen_, true);
    return true;
}

bool BankCardPlugin::finish(const std::string& result) {
    if (!screen_) return false;
    // Taking the screen out first makes isShowing false at once, so a re-entering finish answers
    // false.
    auto screen = std::move(screen_);
    screen_.reset();
    // Only a receiver still alive when deliver runs gets the result.
    auto receiver = receiver_;
    receiver_.reset();
    auto deliver = [receiver, result] {
        if (auto r = receiver.lock()) r->paymentResult(result);
    };
    // During a transition, for example while the screen is still being presented, nothing is
    // dismissed and the result is only posted.
    if (screen->presentingViewController() && !screen->isBeingTransitioned()) {
        // The screen's own button may be running this: keep it until the dismissal is done.
        screen->dismissViewControllerAnimated(true, [screen, deliver] { deliver(); });
    } else {
        foundation::RunLoop::main().post(deliver);
    }
    return true;
}

void BankCardPlugin::reset() {
    // Dismisses without animation; the receiver gets no result.
    if (screen_ && screen_->presentingViewController())
        screen_->dismissViewControllerAnimated(false);
    screen_.reset();
    receiver_.reset();
    started_.clear();
}

}  // namespace bankcard
