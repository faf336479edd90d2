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

void registerPanels(ui::NibRegistry& registry) {
    registry.registerType<RightContent>("RightContent", "View");
    registry.registerType<OtherContentRecommend>("OtherContentRecommend", "RightContent")
        .outlet("recommendLabel", &OtherContentRecommend::recommendLabel)
        .outlet("otherLabel", &OtherContentRecommend::otherLabel)
        .outlet("btnRecommend", &OtherContentRecommend::btnRecommend)
        .outlet("btnAlipay", &OtherContentRecommend::btnAlipay)
        .outlet("btnWeixin", &OtherContentRecommend::btnWeixin)
        .outlet("btnUnion", &OtherContentRecommend::btnUnion)
        .outlet("btnMo9", &OtherContentRecommend::btnMo9)
        .outlet("btnMobile", &OtherContentRecommend::btnMobile)
        .outlet("btnGamecard", &OtherContentRecommend::btnGamecard)
        .outlet("btnYibao", &OtherContentRecommend::btnYibao)
        .action("btnRecommendClicked:", &OtherContentRecommend::btnRecommendClicked)
        .action("btnAlipayClicked:", &OtherContentRecommend::btnAlipayClicked)
        .action("btnWeixinClicked:", &OtherContentRecommend::btnWeixinClicked)
        .action("btnUnionClicked:", &OtherContentRecommend::btnUnionClicked)
        .action("btnMo9Clicked:", &OtherContentRecommend::btnMo9Clicked)
        .action("btnMobileClicked:", &OtherContentRecommend::btnMobileClicked)
        .action("btnGamecradClicked:", &OtherContentRecommend::btnGamecradClicked)
        .action("btnYibaoClicked:", &OtherContentRecommend::btnYibaoClicked);
    registry.registerType<OtherContent>("OtherContent", "RightContent")
        .outlet("topLabel", &OtherContent::topLabel)
        .outlet("btnAlipay", &OtherContent::btnAlipay)
        .outlet("btnWeixin", &OtherContent::btnWeixin)
        .outlet("btnUnion", &OtherContent::btnUnion)
        .outlet("btnMo9", &OtherContent::btnMo9)
        .outlet("btnMobile", &OtherContent::btnMobile)
        .outlet("btnGamecard", &OtherContent::btnGamecard)
        .outlet("btnYibao", &OtherContent::btnYibao)
        .action("btnAlipayClicked:", &OtherContent::btnAlipayClicked)
        .action("btnWeixinClicked:", &OtherContent::btnWeixinClicked)
        .action("btnUnionClicked:", &OtherContent::btnUnionClicked)
        .action("btnMo9Clicked:", &OtherContent::btnMo9Clicked)
        .action("btnMobileClicked:", &OtherContent::btnMobileClicked)
        .action("btnGamecradClicked:", &OtherContent::btnGamecradClicked)
        .action("btnYibaoClicked:", &OtherContent::btnYibaoClicked);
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
    if (registry.find("PurchaseViewCtrl") && registry.find("CustomAlert")) return;
    registerScreens(registry);
    registerPanels(registry);
    registerWidgets(registry);
}
