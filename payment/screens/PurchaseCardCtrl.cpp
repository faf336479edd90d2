/*
 * Runs the card payment screen. The left column lists the card types and the right container holds
 * one GamecardContent. Picking a type hands the form the screen's parameter bag and the type, then
 * reloads it. Keyboard notifications are observed only while the screen is visible and are
 * forwarded to the form. back pops one level, and close leaves through ThirdPartPayMgr as a
 * cancel.
 */
#include "payment/screens/PurchaseCardCtrl.h"

#include "payment/ThirdPartPayMgr.h"
#include "payment/widgets/ScrollerAdditions.h"
#include "platform/foundation/Log.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

PurchaseCardCtrl::~PurchaseCardCtrl() {
    // Observers are keyed by this pointer, so the registration is dropped even when the screen is
    // destroyed without disappearing.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void PurchaseCardCtrl::viewDidLoad() {
    PurchaseViewCtrl::viewDidLoad();
    const std::vector<int> types = cardTypes();

    foundation::ValueList list;
    for (int type : types) list.emplace_back(type);
    gameCardList = PurchaseTypeList::list(std::move(list));
    gameCardList->setIdentifier(kCardTypeListId);
    // The list calls leftListDidChanged with the picked type's value.
    gameCardList->addTarget(std::static_pointer_cast<ui::Responder>(shared_from_this()),
                            PurchaseTypeList::selectorFor(&PurchaseCardCtrl::leftListDidChanged));

    if (leftContainer) {
        // Version 7 and later pin the list with constraints: 12 from the left, flush right and
        // top, and the icon's height plus 40 clear of the bottom. An icon 30 high gives
        // V:|-0-[_gameCardList]-70-|.
        if (systemVersion() >= 7) {
            leftContainer->addSubview(gameCardList);
            gameCardList->setTranslatesAutoresizingMaskIntoConstraints(false);
            const int below =
                static_cast<int>((leftListIcon ? leftListIcon->frame().height() : 0) + 40);
            const ui::LayoutConstraint::Views views{{"_gameCardList", gameCardList}};
            std::vector<ui::LayoutConstraint> constraints;
            for (const std::string& format :
                 {std::string("H:|-12-[_gameCardList]-0-|"),
                  "V:|-0-[_gameCardList]-" + std::to_string(below) + "-|"}) {
                auto made = ui::LayoutConstraint::constraintsWithVisualFormat(format, views);
                constraints.insert(constraints.end(), made.begin(), made.end());
            }
            // The constraints go on the list's superview, the left container it was just added to.
            if (auto parent = gameCardList->superview()) parent->addConstraints(constraints);
        } else {
            // The icon's place in the column is final only once the column has its height
            // (on a pad it is pinned to the bottom of a taller column).
            view()->layoutIfNeeded();
            leftContainer->layoutIfNeeded();
            const ui::Rect bg = leftListBg ? leftListBg->frame() : ui::Rect{};
            const double iconY = leftListIcon ? leftListIcon->frame().minY() : 0;
            // The background draws the column's rounded border inside its own frame: the list
            // keeps clear of it at the top and the sides, and still ends 20 above the icon.
            const double inset = kColumnBorderInset;
            // If the inset were 4 and the background sat at (10, 10) and were 200 wide, the list
            // would sit at (14, 14), 192 wide, and end 20 above the icon's top.
            gameCardList->setFrame({bg.minX() + inset, bg.minY() + inset, bg.width() - 2 * inset,
                                    iconY - 20 - (bg.minY() + inset)});
            leftContainer->addSubview(gameCardList);
        }
    }
    if (leftTitle) leftTitle->setHidden(true);

    gameCardContent = GamecardContent::viewWithNib("GamecardContent");
    if (gameCardContent) {
        gameCardContent->setActType(payType());
        // With no types the form keeps type 0, so reloadContent leaves it as loaded.
        gameCardContent->setType(types.empty() ? 0 : types.front());
        if (rightContainer) rightContainer->addSubview(gameCardContent);
    }

    if (types.empty()) return;
    // The first row is selected in the list, and the form is filled for it by a direct call.
    gameCardList->selectCell(ui::IndexPath::forRow(0));
    leftListDidChanged(foundation::Value(types.front()));
}

void PurchaseCardCtrl::leftListDidChanged(const foundation::Value& type) {
    foundation::Log::format("%s", type.description().c_str());
    if (!gameCardContent) return;
    // The bag is handed over on every change, so the form's pay step copies the bag the screen
    // holds at that moment.
    gameCardContent->setParamInfo(paramInfo());
    gameCardContent->setType(static_cast<int>(type.integerValue()));
    gameCardContent->reloadContent();
}

void PurchaseCardCtrl::viewDidAppear(bool animated) {
    PurchaseViewCtrl::viewDidAppear(animated);
    if (gameCardList) ScrollerAdditions::setVerticalScrollerTintColor(*gameCardList, kScrollerTint);

    auto& center = foundation::NotificationCenter::defaultCenter();
    // One registration per appearance: a second appearance must not forward twice.
    center.removeObserver(this);
    // The closures hold the screen weakly: a notification that arrives after it is gone does
    // nothing.
    std::weak_ptr<PurchaseCardCtrl> weak =
        std::static_pointer_cast<PurchaseCardCtrl>(shared_from_this());
    center.addObserver(this, ui::kKeyboardWillShowNotification,
                       [weak](const foundation::Notification& n) {
                           if (auto self = weak.lock()) self->keyboardWillShow(n);
                       });
    center.addObserver(this, ui::kKeyboardWillHideNotification,
                       [weak](const foundation::Notification& n) {
                           if (auto self = weak.lock()) self->keyboardWillHide(n);
                       });
}

void PurchaseCardCtrl::viewDidDisappear(bool animated) {
    PurchaseViewCtrl::viewDidDisappear(animated);
    // Keyboard changes while the screen is hidden are not forwarded.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void PurchaseCardCtrl::keyboardWillShow(const foundation::Notification& notification) {
    if (gameCardContent) gameCardContent->keyboardWillShow(notification);
}

void PurchaseCardCtrl::keyboardWillHide(const foundation::Notification& notification) {
    if (gameCardContent) gameCardContent->keyboardWillHide(notification);
}

void PurchaseCardCtrl::back() {
    auto navigation = navigationController();
    // With no controller below this one there is nothing to go back to.
    if (!navigation || navigation->viewControllers().size() < 2) return;
    navigation->popViewControllerAnimated(true);
}

void PurchaseCardCtrl::close() {
    // Money taken while the centre leaves is reported instead of the cancel and its toast.
    auto screen = self();
    // The dismissal is handed to leaveCancelled as a step; when run, that step closes this screen
    // animated and passes its done callback on as the completion.
    ThirdPartPayMgr::getInstance()->leaveCancelled(
        ThirdPartPayMgr::defaultText(kPAYEND_CANCEL), [screen](std::function<void()> done) {
            screen->dismissViewControllerAnimated(true, std::move(done));
        });
}
