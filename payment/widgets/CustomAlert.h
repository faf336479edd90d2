#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// The payment centre's own modal message box, loaded from the nib "CustomAlert" and laid over a
// host view. At most one exists at a time; the class keeps it until removeAlert.
class CustomAlert : public ui::View {
public:
    enum AlertType { kALERT_INFO = 0, kALERT_QUESTION = 1, kALERT_ERROR = 2 };
    // YES for OK, NO for Cancel.
    using Completion = std::function<void(bool ok)>;

    static constexpr const char* kCallbackKey = "kAlertCallback";
    static constexpr double kFadeDuration = 0.2;

    // alertTitle:message:type:inView:completion: answers false (and does nothing else) while an
    // alert is current. A null host means the root view controller's view.
    static bool alertTitle(const std::string& title, const std::string& message, int type,
                           const std::shared_ptr<ui::View>& inView, Completion completion);
    // Ends the current alert at once: no animation, no completion.
    static void removeAlert();
    // The root view controller, by the payment core's lookup.
    static std::shared_ptr<ui::ViewController> getRoot();
    // The current alert, if any. An alert shown in a window whose host has since left it has
    // gone with it and is forgotten here.
    static std::shared_ptr<CustomAlert> current();

    std::string className() const override { return "CustomAlert"; }

    void didMoveToSuperview() override;
    void layoutSubviews() override;
    void setFrame(const ui::Rect& frame) override;

    int type() const { return type_; }
    void setType(int type);
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& message() const { return message_; }
    void setMessage(std::string message);
    std::map<std::string, Completion>& callbacks() { return callbacks_; }

    // Nib actions.
    void btnOKClicked(const ui::Button::Sender& sender);
    void btnCancelClicked(const ui::Button::Sender& sender);

    void animateShowAlert();
    void animateRemoveAlert();

    // Outlets.
    std::shared_ptr<ui::View> alertContainer;
    std::shared_ptr<ui::View> iconContainer;
    std::shared_ptr<ui::ImageView> iconInfo, iconQuestion, iconError;  // one per alert kind
    std::shared_ptr<ui::Label> msgLabel;
    std::shared_ptr<ui::Button> btnOK, btnCancel;

private:
    void callCompletion(bool ok);
    // Why OK could not end this alert, loaded from `nib`, over a host of these bounds; empty
    // when it can.
    std::string noWayOut(const ui::NibLoader::Result& nib, const ui::Rect& hostBounds, int type);

    int type_ = 0;
    std::string title_;
    std::string message_;
    bool messageLaidOut_ = false;
    bool shownInWindow_ = false;  // its host was in a window when it was shown
    std::map<std::string, Completion> callbacks_;
};
