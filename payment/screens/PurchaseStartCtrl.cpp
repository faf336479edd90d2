/*
 * Runs the start screen of the payment centre. It fills the left title from the payment bag,
 * builds the channel panel on the right and binds each channel button to an action. The direct and
 * web channels go through requestOrder, which asks the core to pay behind a loading overlay. The
 * two card channels push a card screen instead. A screen that cannot be left is released by its
 * free function, and the attempt is ended through the core with the error alert. Back asks the
 * core to leave as cancelled by dismissing the presented root.
 */
#include "payment/screens/PurchaseStartCtrl.h"

#include "payment/ThirdPartPayMgr.h"
#include "payment/screens/OtherContentRecommend.h"
#include "payment/screens/PurchaseGameCard.h"
#include "payment/screens/PurchaseMobileCard.h"
#include "payment/screens/PurchaseWeb.h"
#include "payment/widgets/LabelAttr.h"
#include "payment/widgets/V_loading.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<PurchaseStartCtrl> PurchaseStartCtrl::getInstance() {
    return instanceOf<PurchaseStartCtrl>();
}

bool PurchaseStartCtrl::freeInstance() { return freeInstanceOf<PurchaseStartCtrl>(); }

void PurchaseStartCtrl::viewDidLoad() {
    PurchaseViewCtrl::viewDidLoad();
    // Close stays hidden because leftByClose answers false here, so Back alone is this screen's
    // way out.
    if (btnClose) btnClose->setHidden(true);
    setOtherContent();
    if (leftTitle) {
        foundation::Value name, price;
        // Without a bag, the name and price stay default Values, and the left text is still built
        // around them.
        if (paramInfo()) {
            name = (*paramInfo())[kPARAM_PRODUCTNAME];
            price = (*paramInfo())[kPARAM_PRICE];
        }
        std::string text =
            "商品名称：" + name.description() + "\n\n应付金额：" + price.description() + "元";
        leftTitle->setText(LabelAttr::textFromString(text, 0));
    }
}

// Runs on load and again after each sent order and each pushed card screen, so any earlier panel's
// views are removed before a new panel is added.
void PurchaseStartCtrl::setOtherContent() {
    if (!rightContainer) return;
    // `auto` takes a copy of the subview list, so removing views does not disturb the list being
    // walked.
    auto old = rightContainer->subviews();
    for (auto& view : old) view->removeFromSuperview();

    auto panel = OtherContentRecommend::viewWithNib("OtherContentRecommend");
    // If the panel fails to load, the container is left empty, the failure is logged and no
    // actions are bound.
    if (!panel) {
        foundation::Log::line("PurchaseStartCtrl: the channel panel could not be loaded");
        return;
    }
    // Each button identifier on the panel is bound to its channel action, with this screen as the
    // target.
    auto self = std::static_pointer_cast<ui::Responder>(shared_from_this());
    panel->addTarget(self, OAct::selector(&PurchaseStartCtrl::actAlipay), "btn_alipay");
    panel->addTarget(self, OAct::selector(&PurchaseStartCtrl::actWeixin), "btn_weixin");
    panel->addTarget(self, OAct::selector(&PurchaseStartCtrl::actUnion), "btn_union");
    panel->addTarget(self, OAct::selector(&PurchaseStartCtrl::actMo9), "btn_mo9");
    panel->addTarget(self, OAct::selector(&PurchaseStartCtrl::actMobile), "btn_mobile");
    panel->addTarget(self, OAct::selector(&PurchaseStartCtrl::actGamecard), "btn_gamecard");
    panel->addTarget(self, OAct::selector(&PurchaseStartCtrl::actYibao), "btn_yibao");
    rightContainer->addSubview(panel);
    panel->setRecommendType(1);
    // The allowed channels are taken from the bag's pay-type entry only when that entry is a list;
    // otherwise the default-constructed list is passed on.
    foundation::ValueList payTypes;
    if (paramInfo()) {
        const foundation::Value& list = (*paramInfo())[kPARAM_PAYTYPES];
        if (list.isList()) payTypes = list.list();
    }
    panel->setPayTypes(payTypes);
}

// A null act gives type 0, which matches neither web type, so it is passed to the core as 0.
void PurchaseStartCtrl::requestOrder(const char* name, const std::shared_ptr<OAct>& act) {
    foundation::Log::format("%s", name);
    // A web payment whose screen cannot be shown must not cost a server order.
    const int type = act ? act->type() : 0;
    // The web-screen check runs only for Mo9 and Yibao and only when there is a navigation
    // controller. Without one, those orders are still requested.
    if (auto navigation = navigationController();
        navigation && (type == kPAYTYPE_MO9 || type == kPAYTYPE_YIBAO) &&
        !PurchaseWeb::getInstance()->hasWayOut(shownSize(navigation))) {
        refuseScreen(&PurchaseWeb::freeInstance);
        return;
    }
    // The ticket is read when the button is pressed. When the overlay ends, liveCore can then tell
    // whether that same payment is still open.
    auto self = std::static_pointer_cast<PurchaseStartCtrl>(shared_from_this());
    V_loading::loadingInView(view(), [self, act, ticket = ThirdPartPayMgr::ticket()] {
        // An end that came while the overlay showed has closed this payment: nothing is sent.
        auto core = ThirdPartPayMgr::liveCore(ticket);
        if (!core) {
            foundation::Log::line("payment: the payment ended before its order was requested");
            return;
        }
        core->payWithParam(self->paramInfo(), act ? act->type() : 0);
        // The panel is rebuilt only when an order was actually sent; the early return above leaves
        // it as it was.
        self->setOtherContent();
    });
}

// Each channel action only names itself for the log and passes the pressed record to requestOrder,
// where the record's type picks the channel.
void PurchaseStartCtrl::actAlipay(const std::shared_ptr<OAct>& act) {
    requestOrder("-[PurchaseStartCtrl actAlipay:]", act);
}
void PurchaseStartCtrl::actWeixin(const std::shared_ptr<OAct>& act) {
    requestOrder("-[PurchaseStartCtrl actWeixin:]", act);
}
void PurchaseStartCtrl::actUnion(const std::shared_ptr<OAct>& act) {
    requestOrder("-[PurchaseStartCtrl actUnion:]", act);
}
void PurchaseStartCtrl::actMo9(const std::shared_ptr<OAct>& act) {
    requestOrder("-[PurchaseStartCtrl actMo9:]", act);
}
void PurchaseStartCtrl::actYibao(const std::shared_ptr<OAct>& act) {
    requestOrder("-[PurchaseStartCtrl actYibao:]", act);
}

// The card buttons request no order: the card screen does, once the card is entered.
void PurchaseStartCtrl::actMobile(const std::shared_ptr<OAct>&) {
    foundation::Log::format("%s", "-[PurchaseStartCtrl actMobile:]");
    showCardScreen(PurchaseMobileCard::getInstance(), &PurchaseMobileCard::freeInstance);
}
void PurchaseStartCtrl::actGamecard(const std::shared_ptr<OAct>&) {
    foundation::Log::format("%s", "-[PurchaseStartCtrl actGamecard:]");
    showCardScreen(PurchaseGameCard::getInstance(), &PurchaseGameCard::freeInstance);
}

// The bag is handed over before the navigation check, so the card screen holds this payment's bag
// even when nothing is pushed. hasWayOut loads the card screen and lays it out at the pushed size
// before the push is allowed.
void PurchaseStartCtrl::showCardScreen(const std::shared_ptr<PurchaseViewCtrl>& screen,
                                       bool (*freeScreen)()) {
    screen->setParamInfo(paramInfo());
    auto navigation = navigationController();
    // Without a navigation controller, nothing is pushed and nothing is refused.
    if (!navigation) return;
    if (!screen->hasWayOut(shownSize(navigation))) {
        refuseScreen(freeScreen);
        return;
    }
    navigation->pushViewController(screen, true);
    setOtherContent();
}

// The core receives this screen's bag before payEnd, so the attempt ends with this payment's
// parameters.
void PurchaseStartCtrl::refuseScreen(bool (*freeScreen)()) {
    freeScreen();  // the next try loads the screen afresh
    // Ends the attempt as a failed order does: the error alert over this screen, which stays.
    auto core = ThirdPartPayMgr::getInstance();
    core->setParamInfo(paramInfo());
    core->payEnd("", kPAYEND_ERROR, "");
}

// Does nothing unless the root is presenting or presented, that is, unless there is something to
// dismiss.
void PurchaseStartCtrl::back() {
    auto root = ThirdPartPayMgr::getRoot();
    if (!root || (!root->presentedViewController() && !root->presentingViewController())) return;
    // No toast on this road; money taken while the centre leaves is reported, not the cancel.
    ThirdPartPayMgr::getInstance()->leaveCancelled("", [root](std::function<void()> done) {
        root->dismissViewControllerAnimated(true, std::move(done));
    });
}
