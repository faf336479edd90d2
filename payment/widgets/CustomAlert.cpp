/*
 * Shows the payment centre's single modal alert. alertTitle loads the "CustomAlert" nib, picks a
 * host view and checks that the OK button can end the alert. Only then does it store the alert in
 * a static slot and add it to the host. Adding it starts the fade-in, and setting the message
 * drives the layout. An OK or Cancel tap runs the completion first and then fades the alert out,
 * which clears the slot. current() drops an alert whose host has left the window, so a stale alert
 * cannot block later ones.
 */
#include "payment/widgets/CustomAlert.h"

#include "payment/screens/PaymentNibClasses.h"
#include "payment/widgets/WayOut.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"

namespace {

std::shared_ptr<CustomAlert>& currentSlot() {
    static std::shared_ptr<CustomAlert> alert;
    return alert;
}

}  // namespace

std::shared_ptr<CustomAlert> CustomAlert::current() {
    // An alert shown in a window counts only while it is in one: one that left with its host
    // (a centre dismissed under it) is gone and blocks nothing.
    if (auto alert = currentSlot(); alert && alert->shownInWindow_ && !alert->window())
        removeAlert();
    return currentSlot();
}

std::shared_ptr<ui::ViewController> CustomAlert::getRoot() {
    auto& app = ui::Application::shared();
    // Below system version 6 the root controller is found as the next responder of the first
    // window's first subview; otherwise it is the key window's root view controller.
    if (ui::Device::current().systemVersionNumber() < 6) {
        auto windows = app.windows();
        if (windows.empty() || windows.front()->subviews().empty()) return nullptr;
        return std::dynamic_pointer_cast<ui::ViewController>(
            windows.front()->subviews().front()->nextResponder());
    }
    auto key = app.keyWindow();
    return key ? key->rootViewController() : nullptr;
}

bool CustomAlert::alertTitle(const std::string& title, const std::string& message, int type,
                             const std::shared_ptr<ui::View>& inView, Completion completion) {
    // While an alert is current, even one that is fading out after a tap, a new alert is refused.
    // A completion that opens another alert therefore gets false.
    if (current()) return false;
    // The nib's custom classes must be registered before loading, or the nib cannot yield a
    // CustomAlert.
    registerPaymentNibClasses();
    auto nib = ui::NibLoader::load("CustomAlert", nullptr);
    auto alert = nib.first<CustomAlert>();
    if (!alert) {
        foundation::Log::line("CustomAlert: no alert to show (" +
                              (nib.error.empty() ? "the nib holds no CustomAlert" : nib.error) +
                              ")");
        return false;
    }
    auto host = inView;
    if (!host) {
        if (auto root = getRoot()) host = root->view();
    }
    if (!host) {
        // Kept without a host it would refuse every later alert until someone removed it.
        foundation::Log::line("CustomAlert: no host view for the alert");
        return false;
    }
    // A modal that nobody can dismiss is worse than none.
    if (auto reason = alert->noWayOut(nib, host->bounds(), type); !reason.empty()) {
        foundation::Log::line("CustomAlert: no alert to show (" + reason + ")");
        return false;
    }
    // The slot is filled only after every check passes, so a refused alert never blocks the next
    // one.
    currentSlot() = alert;
    host->addSubview(alert);
    // Read after addSubview: only a host already inside a window makes current() later watch for
    // the alert leaving its window.
    alert->shownInWindow_ = alert->window() != nullptr;
    alert->setTitle(title);
    // setMessage comes after addSubview; the layout it requests then places the message over the
    // host's bounds.
    alert->setMessage(message);
    alert->setType(type);
    // An alert without a completion still ends on a tap, with nothing called.
    alert->callbacks_.clear();
    if (completion) alert->callbacks_[kCallbackKey] = std::move(completion);
    return true;
}

std::string CustomAlert::noWayOut(const ui::NibLoader::Result& nib, const ui::Rect& hostBounds,
                                  int type) {
    if (!alertContainer || !btnOK) return "the nib gives no box or no OK button";
    // Placed as it will be over the host, so the tap test sees the real layout.
    setFrame(hostBounds);
    setType(type);
    switch (
        wayOutThrough(btnOK, *this, this, nib.actions, {"btnOKClicked:", "btnCancelClicked:"})) {
        case WayOut::Usable:
            return {};
        case WayOut::Missing:
        case WayOut::SendsNothing:
            return "the OK button sends no action";
        case WayOut::SendsElsewhere:
            return "the OK button does not end the alert";
        case WayOut::CannotBeTapped:
            // Every result but Usable returns a reason; this case and any other value fall through
            // to the last message.
            break;
    }
    return "the OK button cannot be tapped";
}

void CustomAlert::removeAlert() {
    // The alert is held in a local while it leaves its host, because the slot is cleared
    // afterwards.
    auto alert = currentSlot();
    if (!alert) return;
    if (alert->superview()) alert->removeFromSuperview();
    currentSlot().reset();
}

void CustomAlert::didMoveToSuperview() {
    // Only when added; removal from a superview starts nothing.
    if (superview()) animateShowAlert();
}

void CustomAlert::setMessage(std::string message) {
    message_ = std::move(message);
    messageLaidOut_ = false;
    setNeedsLayout();
}

void CustomAlert::layoutSubviews() {
    // Also when the nib's frame already equals the host's bounds: the message must show.
    if (auto host = superview(); host && (frame() != host->bounds() || !messageLaidOut_))
        setFrame(host->bounds());
    ui::View::layoutSubviews();
}

void CustomAlert::setType(int type) {
    type_ = type;
    // Types outside 0–2 are stored but leave the icons and buttons as the nib set them.
    if (type < kALERT_INFO || type > kALERT_ERROR) return;
    if (iconInfo) iconInfo->setHidden(type != kALERT_INFO);
    if (iconQuestion) iconQuestion->setHidden(type != kALERT_QUESTION);
    if (iconError) iconError->setHidden(type != kALERT_ERROR);
    // A question keeps both buttons; the other kinds hide Cancel and centre OK horizontally in the
    // box.
    if (type == kALERT_QUESTION) return;
    if (btnCancel) btnCancel->setHidden(true);
    if (btnOK && alertContainer) {
        btnOK->setCenter({alertContainer->frame().width() / 2, btnOK->center().y});
    }
}

void CustomAlert::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    // The nib places the box for a phone; it belongs in the middle of any host.
    if (alertContainer) alertContainer->setCenter(bounds().center());
    // The message is laid out only when there is text and both the label and the box exist;
    // messageLaidOut_ stays false otherwise.
    if (message_.empty() || !msgLabel || !alertContainer) return;
    message_ = "   " + foundation::Strings::trim(message_);
    messageLaidOut_ = true;
    // Measured within at most 300×100 points, then padded by 10 in each direction.
    ui::Size text = ui::measureText(message_, msgLabel->font(), {300, 100});
    msgLabel->setText(message_);
    const double W = alertContainer->frame().width();
    const double H = alertContainer->frame().height();
    const double w = text.width + 10;
    const double h = text.height + 10;
    ui::Rect label{(W - w) / 2, (H - h) / 2, w, h};
    double iconWidth = 0;
    if (iconContainer) {
        ui::Rect icons = iconContainer->frame();
        iconContainer->setFrame(
            {label.origin.x - 5, label.origin.y, icons.width(), icons.height()});
        iconWidth = icons.width();
    }
    // The label and icon block, w + iconWidth + 10 wide, is centred in the box, and the label sits
    // to the right of the icon. For W = 280, a 100×20 text (w = 110) and a 30-point icon, the
    // label's x goes from 85 to (280 − 150) / 2 + 40 = 105, while the icons stay at 80.
    label.origin.x = (W - (w + (iconWidth + 10))) / 2 + iconWidth + 10;
    msgLabel->setFrame(label);
}

void CustomAlert::callCompletion(bool ok) {
    auto it = callbacks_.find(kCallbackKey);
    if (it == callbacks_.end() || !it->second) return;
    auto completion = it->second;  // the callback may replace the alert's table
    completion(ok);
}

void CustomAlert::btnOKClicked(const ui::Button::Sender&) {
    callCompletion(true);
    // The completion runs before the fade starts, so the alert is still current during it.
    animateRemoveAlert();
}

void CustomAlert::btnCancelClicked(const ui::Button::Sender&) {
    callCompletion(false);
    animateRemoveAlert();
}

void CustomAlert::animateShowAlert() {
    if (!alertContainer) return;
    // The box fades in from fully transparent over kFadeDuration (0.2 s).
    alertContainer->setAlpha(0);
    auto box = alertContainer;
    ui::Animation::animate(kFadeDuration, [box] { box->setAlpha(1); });
}

void CustomAlert::animateRemoveAlert() {
    if (!alertContainer) {
        // With no box there is nothing to animate, so the alert is removed at once if it is the
        // current one.
        if (currentSlot().get() == this) removeAlert();
        return;
    }
    auto box = alertContainer;
    // A weak reference, so a pending animation keeps no removed alert alive.
    std::weak_ptr<ui::Responder> weakSelf = shared_from_this();
    // Only this alert goes: one removed early and replaced must not take its successor along.
    ui::Animation::animate(
        kFadeDuration, [box] { box->setAlpha(0); },
        [weakSelf](bool) {
            auto self = weakSelf.lock();
            if (self && self == std::static_pointer_cast<ui::Responder>(currentSlot()))
                removeAlert();
        });
}
