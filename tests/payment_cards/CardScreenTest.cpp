/*
 * Drives the card purchase screens end to end through the payment centre. Each test presents the
 * centre with a product, taps a card button on the start screen, and then inspects the card screen
 * pushed onto the navigation stack: its type list, its form and what the pay manager ends up
 * holding. The fixture keeps the root, the start screen and the navigation controller between
 * open() and the checks. A test that opens more than once must dismiss the root and free the
 * manager in between, because every open() starts a new payment. Layout checks set the system
 * version, device idiom and screen bounds before opening.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "payment/ThirdPartPayMgr.h"
#include "payment/cards/PrepaidCardTables.h"
#include "payment/screens/PurchaseGameCard.h"
#include "payment/screens/PurchaseMobileCard.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "payment/screens/PurchaseTypeCell.h"
#include "payment/widgets/CustomAlert.h"
#include "payment/widgets/ScrollerAdditions.h"
#include "platform/foundation/Log.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "tests/payment_ui/PayUiFixture.h"

namespace {

using foundation::Value;
using foundation::ValueList;

class CardScreen : public payuitest::PayUiFixture {
protected:
    // Each test starts from the root that showRoot() gives. The layout test calls showRoot() again
    // after changing device settings, so the nibs load for the new device.
    void SetUp() override {
        PayUiFixture::SetUp();
        root = showRoot();
    }
    // The centre as the core presents it, then the start screen's card button.
    std::shared_ptr<PurchaseCardCtrl> open(const char* button) {
        // Presents the centre with price "6", user "u1" and pay types {5, 6}. Then 0.31 s of
        // simulated time passes before the start screen singleton and its navigation controller
        // are read.
        ThirdPartPayMgr::payWithProduct("60元宝", "6", "u1", {5, 6}, "");
        advance(0.31);
        start = PurchaseStartCtrl::getInstance();
        navigation = start->navigationController();
        EXPECT_TRUE(simulator.tap(button));
        // Waiting just past the push duration and then laying out gives the returned screen its
        // final frames. The result is null if nothing was pushed or if the top controller is not a
        // card screen.
        advance(ui::NavigationController::kPushDuration + 0.01);
        layout();
        return std::dynamic_pointer_cast<PurchaseCardCtrl>(navigation ? navigation->topViewController() : nullptr);
    }
    std::vector<std::string> titles(PurchaseCardCtrl& screen) {
        std::vector<std::string> out;
        // The calls are qualified with ui::TableView, so the base table's row count and cell
        // lookup are used. A null cell is recorded as "<off screen>", so the result always has one
        // entry per row.
        for (int row = 0; row < screen.gameCardList->ui::TableView::numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<PurchaseTypeCell>(
                screen.gameCardList->ui::TableView::cellForRowAtIndexPath(ui::IndexPath::forRow(row)));
            out.push_back(cell ? cell->title() : "<off screen>");
        }
        return out;
    }

    // Replaced by the layout test for each combination of system, device and screen.
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<PurchaseStartCtrl> start;
    std::shared_ptr<ui::NavigationController> navigation;
    // Its tap and type results convert to bool and carry a message, which the tests print when a
    // step fails.
    sim::Simulator simulator;
};

TEST_F(CardScreen, EachScreenShowsItsCardTypesAndItsFirstType) {
    // firstType is the card type selected when the screen opens, and payType is the type the
    // payment goes out under. The game card screen lists nine names with type 1 first and pays as
    // 6. The mobile screen lists three names with type 6 first and pays as 5.
    struct Case {
        const char* button;
        std::vector<std::string> names;
        int firstType;
        int payType;
    } cases[] = {
        {"btnGamecard",
         {"骏网一卡通", "盛大卡", "征途卡", "久游卡", "完美卡", "搜狐卡", "纵游一卡通", "天下一卡通", "天宏一卡通"},
         1, 6},
        {"btnMobile", {"联通卡", "移动卡", "电信卡"}, 6, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto screen = open(c.button);
        ASSERT_TRUE(screen);
        // Comparing shared pointers checks identity. The card screen, and below it its form, must
        // hold the start screen's bag itself, not a copy.
        EXPECT_EQ(screen->paramInfo(), start->paramInfo()) << "the start screen's very bag";
        ASSERT_TRUE(screen->gameCardList);
        // Rows that do not fit are checked by name through the data source.
        auto shownTitles = titles(*screen);
        ASSERT_EQ(shownTitles.size(), c.names.size());
        for (size_t i = 0; i < shownTitles.size(); ++i) {
            if (shownTitles[i] != "<off screen>") {
                EXPECT_EQ(shownTitles[i], c.names[i]);
            }
        }
        // Row 0 is selected on opening, so the form's type matches the first listed name.
        EXPECT_EQ(screen->gameCardList->indexPathForSelectedRow(), ui::IndexPath::forRow(0));
        EXPECT_TRUE(screen->leftTitle->isHidden());
        ASSERT_TRUE(screen->gameCardContent);
        EXPECT_EQ(screen->gameCardContent->type(), c.firstType);
        EXPECT_EQ(screen->gameCardContent->actType(), c.payType);
        EXPECT_EQ(screen->gameCardContent->paramInfo(), start->paramInfo());
        // The form exactly fills the right container.
        EXPECT_EQ(screen->gameCardContent->frame(), screen->rightContainer->bounds());
        EXPECT_FALSE(screen->btnClose->isHidden());
        EXPECT_TRUE(simulator.expectText("本次支付金额："));

        // Paying from the form goes out under the screen's own pay type.
        auto& form = *screen->gameCardContent;
        // Each field gets the first allowed length from the tables. For type 1 that is 16 ones and
        // 16 twos; for type 6 it is 15 ones and 19 twos. So the entries have lengths the tables
        // accept.
        form.cardNumField->setText(
            std::string(PrepaidCardTables::cardNumberLengths(c.firstType).front(), '1'));
        form.cardSecField->setText(
            std::string(PrepaidCardTables::cardPasswordLengths(c.firstType).front(), '2'));
        form.btnBuyClicked(nullptr);
        advance(0.2);
        ASSERT_TRUE(ThirdPartPayMgr::hasInstance());
        EXPECT_EQ(ThirdPartPayMgr::getInstance()->type(), c.payType);
        // The alert, the presentation and the manager are all cleared, so the next case's open()
        // starts a fresh payment.
        CustomAlert::removeAlert();
        root->dismissViewControllerAnimated(false);
        ThirdPartPayMgr::freeInstance();
    }
}

TEST_F(CardScreen, PickingATypeReloadsTheFormAndLogsTheNumber) {
    auto screen = open("btnMobile");
    ASSERT_TRUE(screen);
    foundation::Log::clearCapture();
    // Row 1 of the mobile list is type 3. Its table has nine amounts and a 17-digit card number,
    // which the reloaded form's price buttons and placeholder show. The log was cleared just
    // before, so the "3" found can only come from this pick.
    ASSERT_TRUE(screen->gameCardList->selectRowByTap(1));
    EXPECT_EQ(screen->gameCardContent->type(), 3);
    EXPECT_EQ(screen->gameCardContent->array_price_btns().size(), 9u);
    EXPECT_EQ(screen->gameCardContent->cardNumField->placeholder(), "卡号为17位");
    EXPECT_TRUE(foundation::Log::contains("3"));
}

TEST_F(CardScreen, BackReturnsToTheStartScreenAndKeepsTheChosenType) {
    std::vector<std::pair<int, std::string>> reports;
    auto screen = open("btnMobile");
    // Set after open(), so only reports caused by going back would be recorded.
    ThirdPartPayMgr::setPayEndCallback([&](int code, const std::string& m) { reports.push_back({code, m}); });
    // Row 2 of the mobile list is type 12, which the screen must still hold when it is shown
    // again.
    screen->gameCardList->selectRowByTap(2);
    { auto r = simulator.tap("btnBack"); ASSERT_TRUE(r) << r.message; }
    advance(ui::NavigationController::kPushDuration + 0.01);
    EXPECT_EQ(navigation->topViewController(), start);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(ui::Toast::current());
    // Going back does not start a payment: the manager is either gone or still at type 0.
    EXPECT_FALSE(ThirdPartPayMgr::hasInstance() && ThirdPartPayMgr::getInstance()->type() != 0);

    ASSERT_TRUE(simulator.tap("btnMobile"));
    advance(ui::NavigationController::kPushDuration + 0.01);
    // Identity check: the start screen pushes the existing card screen again, keeping its list
    // selection and form.
    EXPECT_EQ(navigation->topViewController(), screen) << "the same screen, not rebuilt";
    EXPECT_EQ(screen->gameCardContent->type(), 12);
    EXPECT_EQ(screen->gameCardList->indexPathForSelectedRow(), ui::IndexPath::forRow(2));

    // Back with nothing below does nothing.
    auto lone = PurchaseGameCard::getInstance();
    auto nav = ui::NavigationController::create(lone);
    lone->back();
    EXPECT_EQ(nav->topViewController(), lone);
}

TEST_F(CardScreen, CloseShowsTheToastThenReportsTheCancelAndFreesEverything) {
    auto screen = open("btnGamecard");
    std::vector<std::pair<int, std::string>> reports;
    bool toastFirst = false;
    // Records whether the cancel toast is already showing when the report arrives, which pins
    // toast-then-report order.
    ThirdPartPayMgr::setPayEndCallback([&](int code, const std::string& m) {
        toastFirst = ui::Toast::current() && ui::Toast::current()->text() == "用户取消支付。";
        reports.push_back({code, m});
    });
    { auto r = simulator.tap("btnClose"); ASSERT_TRUE(r) << r.message; }
    // At 0.29 s after the tap nothing has happened yet. By 0.31 s the centre is gone, the toast is
    // up and exactly one report {2, ""} has arrived.
    advance(0.29);
    EXPECT_TRUE(reports.empty()) << "only once the centre has gone";
    EXPECT_FALSE(ui::Toast::current());
    advance(0.02);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (std::pair<int, std::string>{2, ""}));
    EXPECT_TRUE(toastFirst);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
    // freeInstance() returning false shows the screen singleton was already released.
    // getInstance() then builds a new one, not the old screen.
    EXPECT_FALSE(PurchaseGameCard::freeInstance()) << "already released";
    EXPECT_NE(PurchaseGameCard::getInstance(), screen);
}

TEST_F(CardScreen, KeyboardReachesTheFormOnlyWhileTheScreenIsShown) {
    auto screen = open("btnGamecard");
    auto form = screen->gameCardContent;
    const ui::Rect full = form->bounds();
    { auto r = simulator.type("cardNumField", "1"); ASSERT_TRUE(r) << r.message; }
    const double t = ui::TextField::keyboardHeight();
    // While the number field is first responder, the scroll area is the form's full height minus
    // exactly the keyboard height. Resigning restores the full frame.
    EXPECT_EQ(form->contentScroll->frame().height(), full.height() - t);
    form->cardNumField->resignFirstResponder();
    EXPECT_EQ(form->contentScroll->frame(), full);

    { auto r = simulator.tap("btnBack"); ASSERT_TRUE(r) << r.message; }
    advance(ui::NavigationController::kPushDuration + 0.01);
    // A hand-made keyboard notification, 162 high across the screen, is posted after the screen
    // has been popped. It must leave the form untouched.
    foundation::Notification n{ui::kKeyboardWillShowNotification, nullptr, {}};
    n.userInfo[ui::kKeyboardFrameEndUserInfoKey] =
        ValueList{0.0, 0.0, ui::Screen::main().bounds().width(), 162.0};
    foundation::NotificationCenter::defaultCenter().post(ui::kKeyboardWillShowNotification, nullptr,
                                                         n.userInfo);
    EXPECT_EQ(form->contentScroll->frame(), full) << "no forwarding off screen";
}

TEST_F(CardScreen, ListIsTintedAndPlacedByTheSystemVersion) {
    auto screen = open("btnGamecard");
    // The list's vertical bar image has caps of 3 at top and bottom and 1 at each side.
    auto bar = ScrollerAdditions::verticalScroller(*screen->gameCardList);
    ASSERT_TRUE(bar && bar->image());
    EXPECT_EQ(bar->image()->capInsets(), (ui::EdgeInsets{3, 1, 3, 1}));
    // System 7 and later: 12 from the left, flush right and top, icon height + 40 above the bottom.
    const ui::Rect container = screen->leftContainer->bounds();
    const ui::Rect list = screen->gameCardList->frame();
    EXPECT_EQ(list.minX(), 12);
    EXPECT_EQ(list.maxX(), container.maxX());
    EXPECT_EQ(list.minY(), 0);
    EXPECT_EQ(container.maxY() - list.maxY(), screen->leftListIcon->frame().height() + 40);
    root->dismissViewControllerAnimated(false);
    ThirdPartPayMgr::freeInstance();

    // Under 6.1 the mobile screen is built fresh. view() forces its view to load, so the frames
    // can be read without presenting it.
    ui::Device::current().setSystemVersion("6.1");
    auto old = PurchaseMobileCard::getInstance();
    old->view();
    // Before 7: on the background, clear of its border, ending 20 above the icon.
    const ui::Rect bg = old->leftListBg->frame();
    const double inset = PurchaseCardCtrl::kColumnBorderInset;
    // Worked example: a background at {10, 10, 100, 300}, an inset of 2 and an icon starting at y
    // 280 give a list at {12, 12, 96, 248}. The list ends at 260, which is 20 above the icon.
    EXPECT_EQ(old->gameCardList->frame(),
              (ui::Rect{bg.minX() + inset, bg.minY() + inset, bg.width() - 2 * inset,
                        old->leftListIcon->frame().minY() - 20 - bg.minY() - inset}));
    EXPECT_EQ(old->gameCardList->superview(), old->leftContainer);
}

// The frame nibs and the form's nib on every system and device the centre supports: the list
// has rows to show and ends above the column's icon, the tariff note shows, and the card
// fields fill their rows.
TEST_F(CardScreen, LayoutHoldsOnEverySystemDeviceAndCardScreen) {
    struct Hardware {
        const char* name;
        ui::UserInterfaceIdiom idiom;
        ui::Rect bounds;
    };
    const Hardware hardware[] = {{"phone", ui::UserInterfaceIdiom::Phone, {0, 0, 568, 320}},
                                 {"pad", ui::UserInterfaceIdiom::Pad, {0, 0, 1024, 768}}};
    // Eight combinations in all: two versions, phone and pad bounds, and both card screens. Each
    // sets the device first and then builds a new root, so the screens load under that setting.
    for (const char* version : {"6.1", "7.0"}) {
        for (const auto& device : hardware) {
            for (const char* button : {"btnGamecard", "btnMobile"}) {
                SCOPED_TRACE(std::string(version) + " " + device.name + " " + button);
                ui::Device::current().setSystemVersion(version);
                ui::Device::current().setUserInterfaceIdiom(device.idiom);
                ui::Screen::main().setBounds(device.bounds);
                root = showRoot();
                auto screen = open(button);
                ASSERT_TRUE(screen && screen->gameCardList && screen->gameCardContent);

                const ui::Rect column = screen->leftContainer->bounds();
                const ui::Rect list = screen->gameCardList->frame();
                const ui::Rect icon = screen->leftListIcon->frame();
                EXPECT_EQ(screen->gameCardList->superview(), screen->leftContainer);
                EXPECT_EQ(screen->leftListIcon->superview(), screen->leftContainer);
                // The list must keep a positive height and stay clear of the icon, and the icon
                // itself stays inside the column.
                EXPECT_GT(list.height(), 0) << list.description();
                EXPECT_FALSE(list.intersects(icon))
                    << list.description() << " " << icon.description();
                EXPECT_LE(icon.maxY(), column.maxY()) << "the icon stays in its column";
                EXPECT_GE(icon.minY(), list.maxY());
                // The list's own rules, on the column as finally laid out.
                if (std::string(version) == "6.1") {
                    EXPECT_EQ(list.maxY(), icon.minY() - 20);
                } else {
                    EXPECT_EQ(column.maxY() - list.maxY(), icon.height() + 40);
                }

                auto form = screen->gameCardContent;
                // Reloading first puts in the rate note for the form's current type.
                form->reloadContent();
                auto note = form->zifeiLabel;
                EXPECT_TRUE(note->isVisibleInTree());
                EXPECT_NE(note->text().find(PrepaidCardTables::cardRateTexts(form->type())),
                          std::string::npos);
                // The note's rect is converted into the scroll view's coordinates so it can be
                // compared with the pay button and the scroll area.
                const ui::Rect shown =
                    note->convertRectToView(note->bounds(), form->contentScroll.get());
                EXPECT_FALSE(shown.isEmpty());
                EXPECT_GE(shown.minX(), 0);
                EXPECT_LE(shown.maxX(), form->bounds().width());
                EXPECT_GE(shown.minY(), form->btnBuy->frame().maxY()) << "below the pay button";
                // Reachable: inside the content, or inside the scroll area where the content is
                // short.
                EXPECT_LE(shown.maxY(), std::max(form->contentScroll->contentSize().height,
                                                 form->contentScroll->bounds().height()));

                // For each card row, the background image fills the row and the text field is
                // inset 10 on both sides. On a 300-wide row the field spans 10 to 290.
                for (const auto& [row, field, background] :
                     {std::tuple{form->viewCardNum, form->cardNumField, form->imgCardNum},
                      std::tuple{form->viewCardPass, form->cardSecField, form->imgCardPass}}) {
                    const ui::Rect r = row->bounds();
                    EXPECT_EQ(background->frame(), r);
                    EXPECT_EQ(field->frame().minX(), 10);
                    EXPECT_EQ(field->frame().maxX(), r.width() - 10)
                        << "the nib's insets on both sides";
                }

                // Cleared before the next combination changes the device.
                root->dismissViewControllerAnimated(false);
                ThirdPartPayMgr::freeInstance();
            }
        }
    }
}

}  // namespace
