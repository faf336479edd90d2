#pragma once

#include <memory>
#include <string>

#include "payment/PayParams.h"
#include "payment/screens/OrientationViewCtrl.h"
#include "payment/screens/PaymentNibClasses.h"
#include "payment/widgets/LabelAttr.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"

// The common frame of every payment screen: title banner, left column, right-hand container,
// Back / Close / service-phone buttons and a hidden web view, all from one nib. Holds the
// payment's parameter bag (the very dictionary it is handed, never a copy).
class PurchaseViewCtrl : public OrientationViewCtrl {
public:
    using Bag = PayBag;

    explicit PurchaseViewCtrl(std::string nibName) : OrientationViewCtrl(std::move(nibName)) {}
    std::string className() const override { return "PurchaseViewCtrl"; }

    // "PurchaseViewCtrl-7" on system 7 or later, else "PurchaseViewCtrl".
    static std::string frameNibName();
    // The frame's own singleton slot; the concrete screens have their own.
    static std::shared_ptr<PurchaseViewCtrl> getInstance();
    static bool freeInstance();

    void viewDidLoad() override;
    // Connects again the outlets a memory warning cleared, as a view reloaded from its nib has
    // them, so what the screen does on appearance reaches its views.
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;
    void didReceiveMemoryWarning() override;

    // Loads the view, lays it out whole at `size`, the size it is about to be shown at, and
    // answers whether the person can leave this screen by its own buttons; logs why not. A screen
    // without a way out is not to be shown.
    bool hasWayOut(ui::Size size);
    // The size of a screen pushed onto `navigation`, or presented as the root of a new one.
    static ui::Size shownSize(const std::shared_ptr<ui::NavigationController>& navigation);

    // Overridden by the concrete screens.
    virtual void back() {}
    virtual void close() {}

    // Nib actions (the sender is ignored).
    void backBtnClicked(const ui::Button::Sender& sender);
    void closeBtnClicked(const ui::Button::Sender& sender);
    void telCall(const ui::Button::Sender& sender);

    const Bag& paramInfo() const { return paramInfo_; }
    void setParamInfo(Bag bag) { paramInfo_ = std::move(bag); }

    // Outlets, filled from the nib.
    std::shared_ptr<ui::View> topBanner;
    std::shared_ptr<ui::View> leftContainer;
    std::shared_ptr<LabelAttr> leftTitle;
    std::shared_ptr<ui::View> rightContainer;
    std::shared_ptr<ui::ImageView> topBannerBg, leftListBg, leftListIcon;
    std::shared_ptr<ui::Label> labelTitle;
    std::shared_ptr<ui::Button> btnBack, btnClose;
    std::shared_ptr<ui::WebView> webView;

protected:
    // Whether Close is one of the buttons this screen is left by (Back always is).
    virtual bool leftByClose() const { return true; }
    void releaseOutlets();
    // Lets the nib's phone layout grow with the screen.
    void fitFrameToScreen();

    // The singleton pattern every concrete screen shares, each with its own slot.
    template <class T>
    static std::shared_ptr<T>& slot() {
        static std::shared_ptr<T> instance;
        return instance;
    }
    template <class T>
    static std::shared_ptr<T> instanceOf() {
        auto& s = slot<T>();
        if (!s) {
            registerPaymentNibClasses();
            s = std::make_shared<T>(frameNibName());
        }
        return s;
    }
    template <class T>
    static bool freeInstanceOf() {
        auto& s = slot<T>();
        if (!s) return false;
        s.reset();
        return true;
    }

private:
    // The eleven outlets as the nib connected them, held weakly: the view tree owns the views.
    struct NibOutlets {
        std::weak_ptr<ui::View> topBanner, leftContainer, rightContainer;
        std::weak_ptr<LabelAttr> leftTitle;
        std::weak_ptr<ui::ImageView> topBannerBg, leftListBg, leftListIcon;
        std::weak_ptr<ui::Label> labelTitle;
        std::weak_ptr<ui::Button> btnBack, btnClose;
        std::weak_ptr<ui::WebView> webView;
    };
    void reconnectOutlets();

    Bag paramInfo_;
    NibOutlets nibOutlets_;
};
