/*
 * Registers the card screen classes, the card type cell and the card form's outlets and buy action
 * with the shared nib registry, after the base payment classes.
 */
#include "payment/screens/CardNibClasses.h"

#include "payment/screens/GamecardContent.h"
#include "payment/screens/PaymentNibClasses.h"
#include "payment/screens/PurchaseGameCard.h"
#include "payment/screens/PurchaseMobileCard.h"
#include "payment/screens/PurchaseTypeCell.h"
#include "platform/ui/NibRegistry.h"

void registerCardNibClasses() {
    // This runs before the guard on every call, so the base registrations get their turn even when
    // the card classes are already registered.
    registerPaymentNibClasses();
    auto& registry = ui::NibRegistry::shared();
    // GamecardContent is registered last. Its presence therefore shows that the whole set below
    // was done, and a repeat call returns here without registering anything twice.
    if (registry.find("GamecardContent")) return;

    registry.registerType<PurchaseCardCtrl>("PurchaseCardCtrl", "PurchaseViewCtrl", false);
    registry.registerType<PurchaseGameCard>("PurchaseGameCard", "PurchaseCardCtrl", false);
    registry.registerType<PurchaseMobileCard>("PurchaseMobileCard", "PurchaseCardCtrl", false);

    registry.registerType<PurchaseTypeCell>("PurchaseTypeCell", "TableViewCell")
        .outlet("labelTitle", &PurchaseTypeCell::labelTitle);

    using G = GamecardContent;
    // Outlet and action names are the nib's own keys and must match it exactly, spellings such as
    // zifeiLabel and bottomLabel_pad included.
    registry.registerType<G>("GamecardContent", "RightContent")
        .outlet("contentScroll", &G::contentScroll)
        .outlet("topLabel", &G::topLabel)
        .outlet("cardNumField", &G::cardNumField)
        .outlet("cardSecField", &G::cardSecField)
        .outlet("btnBuy", &G::btnBuy)
        .outlet("bottomLabel", &G::bottomLabel)
        .outlet("bottomLabel_pad", &G::bottomLabel_pad)
        .outlet("viewCardNum", &G::viewCardNum)
        .outlet("viewCardPass", &G::viewCardPass)
        .outlet("imgCardNum", &G::imgCardNum)
        .outlet("imgCardPass", &G::imgCardPass)
        .outlet("zifeiLabel", &G::zifeiLabel)
        .action("btnBuyClicked:", &G::btnBuyClicked);
}
