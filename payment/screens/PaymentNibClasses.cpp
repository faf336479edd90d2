/*
 * Registers the payment screens, panels and widgets with the shared nib registry. Each type goes
 * under its name with its base type's name, the outlets the loader fills and the action selectors
 * bound to its member functions. Screens come first, then the two channel panels, which share one
 * outlet and action table through channelButtons, then the label and alert widgets.
 * registerPaymentNibClasses runs the three groups and returns early once they are known.
 */
#include "payment/screens/PaymentNibClasses.h"

#include "payment/screens/OtherContent.h"
#include "payment/screens/OtherContentRecommend.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "payment/screens/PurchaseViewCtrl.h"
#include "payment/screens/PurchaseWeb.h"
#include "payment/screens/RightContent.h"
#include "payment/widgets/CustomAlert.h"
#include "payment/widgets/LabelAttr.h"
#include "platform/ui/NibRegistry.h"

namespace {

void registerScreens(ui::NibRegistry& registry) {
    // Types are registered base first: OrientationViewCtrl before PurchaseViewCtrl, which precedes
    // the two screens naming it as their base.
    registry.registerType<OrientationViewCtrl>("OrientationViewCtrl", "ViewController", false);
    registry.registerType<PurchaseViewCtrl>("PurchaseViewCtrl", "OrientationViewCtrl", false)
        .outlet("topBanner", &PurchaseViewCtrl::topBanner)
        .outlet("leftContainer", &PurchaseViewCtrl::leftContainer)
        .outlet("leftTitle", &PurchaseViewCtrl::leftTitle)
        .outlet("rightContainer", &PurchaseViewCtrl::rightContainer)
        .outlet("topBannerBg", &PurchaseViewCtrl::topBannerBg)
        .outlet("leftListBg", &PurchaseViewCtrl::leftListBg)
        .outlet("leftListIcon", &PurchaseViewCtrl::leftListIcon)
        .outlet("labelTitle", &PurchaseViewCtrl::labelTitle)
        .outlet("btnBack", &PurchaseViewCtrl::btnBack)
        .outlet("btnClose", &PurchaseViewCtrl::btnClose)
        .outlet("webView", &PurchaseViewCtrl::webView)
        .action("backBtnClicked:", &PurchaseViewCtrl::backBtnClicked)
        .action("closeBtnClicked:", &PurchaseViewCtrl::closeBtnClicked)
        .action("telCall:", &PurchaseViewCtrl::telCall);
    registry.registerType<PurchaseStartCtrl>("PurchaseStartCtrl", "PurchaseViewCtrl", false);
    registry.registerType<PurchaseWeb>("PurchaseWeb", "PurchaseViewCtrl", false);
}

// The seven channel buttons and their actions, the same on both channel panels.
template <class T>
ui::NibRegistry::Builder<T>& channelButtons(ui::NibRegistry::Builder<T>& builder) {
    using ui::Button;
    // The template keyword is needed because the builder's type depends on T; T must declare all
    // seven button outlets and all seven actions.
    return builder.template outlet<Button>("btnAlipay", &T::btnAlipay)
        .template outlet<Button>("btnWeixin", &T::btnWeixin)
        .template outlet<Button>("btnUnion", &T::btnUnion)
        .template outlet<Button>("btnMo9", &T::btnMo9)
        .template outlet<Button>("btnMobile", &T::btnMobile)
        .template outlet<Button>("btnGamecard", &T::btnGamecard)
        .template outlet<Button>("btnYibao", &T::btnYibao)
        .action("btnAlipayClicked:", &T::btnAlipayClicked)
        .action("btnWeixinClicked:", &T::btnWeixinClicked)
        .action("btnUnionClicked:", &T::btnUnionClicked)
        .action("btnMo9Clicked:", &T::btnMo9Clicked)
        .action("btnMobileClicked:", &T::btnMobileClicked)
        .action("btnGamecradClicked:", &T::btnGamecradClicked)
        .action("btnYibaoClicked:", &T::btnYibaoClicked);
}

void registerPanels(ui::NibRegistry& registry) {
    registry.registerType<RightContent>("RightContent", "View");
    auto recommend =
        registry.registerType<OtherContentRecommend>("OtherContentRecommend", "RightContent");
    // The shared table comes first, then the panel's own outlets and action, chained on the same
    // builder.
    channelButtons(recommend)
        .outlet("recommendLabel", &OtherContentRecommend::recommendLabel)
        .outlet("otherLabel", &OtherContentRecommend::otherLabel)
        .outlet("btnRecommend", &OtherContentRecommend::btnRecommend)
        .action("btnRecommendClicked:", &OtherContentRecommend::btnRecommendClicked);
    auto plain = registry.registerType<OtherContent>("OtherContent", "RightContent");
    // OtherContent adds only topLabel; its button zero is made in its constructor, not read from
    // the nib.
    channelButtons(plain).outlet("topLabel", &OtherContent::topLabel);
}

void registerWidgets(ui::NibRegistry& registry) {
    registry.registerType<LabelAttr>("LabelAttr", "View");
    registry.registerType<CustomAlert>("CustomAlert", "View")
        .outlet("alertContainer", &CustomAlert::alertContainer)
        .outlet("iconContainer", &CustomAlert::iconContainer)
        .outlet("iconInfo", &CustomAlert::iconInfo)
        .outlet("iconQuestion", &CustomAlert::iconQuestion)
        .outlet("iconError", &CustomAlert::iconError)
        .outlet("msgLabel", &CustomAlert::msgLabel)
        .outlet("btnOK", &CustomAlert::btnOK)
        .outlet("btnCancel", &CustomAlert::btnCancel)
        .action("btnOKClicked:", &CustomAlert::btnOKClicked)
        .action("btnCancelClicked:", &CustomAlert::btnCancelClicked);
}

}  // namespace

void registerPaymentNibClasses() {
    auto& registry = ui::NibRegistry::shared();
    // One name from the first group and one from the last are checked: when both are known, an
    // earlier call has run, so nothing is registered twice.
    if (registry.find("PurchaseViewCtrl") && registry.find("CustomAlert")) return;
    registerScreens(registry);
    registerPanels(registry);
    registerWidgets(registry);
}
