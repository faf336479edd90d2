/*
 * Exercises PurchaseStartCtrl, the payment start screen, and the screens reached from it inside
 * PayUiFixture's simulated window. PayUiFrame checks frame, orientation, status bar and singleton
 * rules, mostly on instances taken straight from getInstance. StartScreen presents the screen the
 * way the payment core does, with a navigation controller and a parameter bag, then drives it by
 * tapping views by identifier through sim::Simulator. Tests call advance to step past an animation
 * before checking its result. Looping tests dismiss or free what a case created, because the
 * classes hand out shared instances that would otherwise carry over.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "payment/ThirdPartPayMgr.h"
#include "payment/screens/OtherContentRecommend.h"
#include "payment/screens/PurchaseGameCard.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "payment/screens/PurchaseWeb.h"
#include "payment/widgets/CustomAlert.h"
#include "payment/widgets/V_loading.h"
#include "platform/foundation/Log.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "tests/payment_ui/PayUiFixture.h"

namespace {

using foundation::Value;
using foundation::ValueList;

// The frame's rules, seen through the start screen.
class PayUiFrame : public payuitest::PayUiFixture {};

// For each bounds the fresh screen's view frame sits at the origin with the longer side as width:
// 320 by 568 and 568 by 320 both give 568 by 320, and a 400 square stays 400 by 400. freeInstance
// ends each case so the next getInstance builds a screen under the new bounds instead of handing
// back the previous case's screen.
TEST_F(PayUiFrame, LandscapeFrameFromEitherScreenOrientation) {
    struct Case {
        ui::Rect screen;
        ui::Size expected;
    } cases[] = {{{0, 0, 320, 568}, {568, 320}},
                 {{0, 0, 568, 320}, {568, 320}},
                 {{0, 0, 400, 400}, {400, 400}},
                 {{0, 0, 768, 1024}, {1024, 768}}};
    for (const auto& c : cases) {
        ui::Screen::main().setBounds(c.screen);
        auto screen = PurchaseStartCtrl::getInstance();
        EXPECT_EQ(screen->view()->frame(), (ui::Rect{{0, 0}, c.expected}));
        EXPECT_TRUE(PurchaseStartCtrl::freeInstance());
    }
}

// The presenting container sizes itself to the window, portrait here; the screens keep their
// landscape frame once shown, through later layout passes and for a screen pushed after them.
TEST_F(PayUiFrame, LandscapeFrameHoldsAfterPresentationInAPortraitWindow) {
    for (const ui::Rect bounds : {ui::Rect{0, 0, 320, 568}, ui::Rect{0, 0, 768, 1024}}) {
        SCOPED_TRACE(bounds.description());
        ui::Screen::main().setBounds(bounds);
        auto root = showRoot();
        // Swapping the window's sides gives the expected frame: 320 by 568 becomes 568 by 320, and
        // 768 by 1024 becomes 1024 by 768.
        const ui::Rect landscape{0, 0, bounds.height(), bounds.width()};
        ASSERT_TRUE(ThirdPartPayMgr::payWithProduct("60元宝", "6", "u1", {5, 6}, ""));
        // 0.31 takes the clock past the presentation animation before any frame is read.
        advance(0.31);
        layout();
        auto start = PurchaseStartCtrl::getInstance();
        auto navigation = start->navigationController();
        ASSERT_TRUE(navigation);
        EXPECT_EQ(start->view()->frame(), landscape);
        // The header follows the frame: Close at the right edge, the banner as wide as the screen.
        EXPECT_EQ(start->topBanner->frame().width(), landscape.width());
        // Close sits 8 points in from the right edge, so its maxX is 560 on the 568-wide frame and
        // 1016 on the 1024-wide one.
        EXPECT_EQ(start->btnClose->frame().maxX(), landscape.width() - 8);

        // Anything added to the container lays it out again.
        ASSERT_TRUE(CustomAlert::alertTitle("", "支付出错。", CustomAlert::kALERT_ERROR,
                                            navigation->view(), nullptr));
        layout();
        EXPECT_EQ(start->view()->frame(), landscape);
        CustomAlert::removeAlert();

        auto card = PurchaseGameCard::getInstance();
        card->setParamInfo(start->paramInfo());
        navigation->pushViewController(card, true);
        // kPushDuration plus 0.01 puts the clock just past the push animation, so the checks see
        // the card screen after the push has finished.
        advance(ui::NavigationController::kPushDuration + 0.01);
        layout();
        EXPECT_EQ(card->view()->frame(), landscape);
        // The card content fills its right container exactly, and that container ends 8 points
        // before the right edge, the same inset as Close on the start screen.
        EXPECT_EQ(card->gameCardContent->frame(), card->rightContainer->bounds());
        EXPECT_EQ(card->rightContainer->frame().maxX(), landscape.width() - 8);

        root->dismissViewControllerAnimated(false);
        ThirdPartPayMgr::freeInstance();
    }
}

TEST_F(PayUiFrame, SystemVersionPicksNibStatusBarAndOrientations) {
    struct Case {
        const char* version;
        const char* nib;
        ui::StatusBarStyle style;
        int orientations;
        bool adjustsInsets;
    } cases[] = {{"6.1.3", "PurchaseViewCtrl", ui::StatusBarStyle::Default, 24, true},
                 {"7.0", "PurchaseViewCtrl-7", ui::StatusBarStyle::LightContent, 24, false},
                 {"7.0.3", "PurchaseViewCtrl-7", ui::StatusBarStyle::LightContent, 24, false},
                 {"5.1", "PurchaseViewCtrl", ui::StatusBarStyle::Default, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ui::Device::current().setSystemVersion(c.version);
        auto screen = PurchaseStartCtrl::getInstance();
        EXPECT_EQ(screen->nibName(), c.nib);
        EXPECT_EQ(screen->supportedInterfaceOrientations(), c.orientations);
        EXPECT_EQ(screen->preferredStatusBarStyle(), c.style);
        screen->view();
        EXPECT_EQ(screen->automaticallyAdjustsScrollViewInsets(), c.adjustsInsets);
        ui::Application::shared().setStatusBarHidden(true);
        screen->viewDidAppear(false);
        EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
        EXPECT_EQ(ui::Application::shared().statusBarStyle(), c.style);
        screen->viewWillDisappear(false);
        EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
        PurchaseStartCtrl::freeInstance();
    }
}

// Only the two landscape orientations are accepted. As navigation delegate the screen answers 24
// for a controller rooted at itself and 0 for one rooted at another controller, and once the
// version is 5.0 it answers 0 for its own as well.
TEST_F(PayUiFrame, RotatesOnlyToLandscapeAndAnswersOnlyItsOwnNavigationController) {
    auto screen = PurchaseStartCtrl::getInstance();
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(
        ui::InterfaceOrientation::PortraitUpsideDown));
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight));
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));

    auto own = ui::NavigationController::create(screen);
    auto foreign = ui::NavigationController::create(std::make_shared<ui::ViewController>());
    EXPECT_EQ(screen->navigationControllerSupportedInterfaceOrientations(*own), 24);
    EXPECT_EQ(screen->navigationControllerSupportedInterfaceOrientations(*foreign), 0);
    ui::Device::current().setSystemVersion("5.0");
    EXPECT_EQ(screen->navigationControllerSupportedInterfaceOrientations(*own), 0);
}

// getInstance returns the same object until freeInstance, which returns true when it released an
// instance and false when there was none; the next getInstance then builds a new one.
TEST_F(PayUiFrame, FreeInstanceAnswersYesThenNoAndGetInstanceMakesAFreshScreen) {
    auto first = PurchaseStartCtrl::getInstance();
    EXPECT_EQ(PurchaseStartCtrl::getInstance(), first);
    EXPECT_FALSE(first->isViewLoaded()) << "creation does not load the view";
    EXPECT_TRUE(PurchaseStartCtrl::freeInstance());
    EXPECT_FALSE(PurchaseStartCtrl::freeInstance());
    auto second = PurchaseStartCtrl::getInstance();
    EXPECT_NE(second, first);
    // Each screen class has its own slot.
    EXPECT_NE(static_cast<void*>(PurchaseWeb::getInstance().get()), static_cast<void*>(second.get()));
}

// telCall opens the telprompt URL while the application reports that scheme as openable; once
// setOpenableSchemes limits it to http and https, a second call opens nothing, so the opened list
// still holds one entry.
TEST_F(PayUiFrame, ServicePhoneButtonOpensTelpromptWhenTheDeviceCan) {
    auto screen = PurchaseStartCtrl::getInstance();
    screen->view();
    auto& app = ui::Application::shared();
    screen->telCall(nullptr);
    ASSERT_EQ(app.openedURLs().size(), 1u);
    EXPECT_EQ(app.openedURLs()[0], "telprompt://4008123456");

    app.setOpenableSchemes({"http", "https"});
    screen->telCall(nullptr);
    EXPECT_EQ(app.openedURLs().size(), 1u) << "a device without a phone does nothing";
}

class StartScreen : public payuitest::PayUiFixture {
protected:
    void SetUp() override {
        PayUiFixture::SetUp();
        root = showRoot();
    }
    // Presents the start screen the way the core does, with a bag of its own.
    std::shared_ptr<PurchaseStartCtrl> present(const std::string& product, const std::string& price,
                                               std::optional<ValueList> payTypes) {
        // Builds the arrangement the core uses: the start screen as root and delegate of a
        // navigation controller with its bar hidden, and a fresh bag kept in the fixture so tests
        // can compare against it.
        auto start = PurchaseStartCtrl::getInstance();
        navigation = ui::NavigationController::create(start);
        navigation->setNavigationBarHidden(true);
        navigation->setDelegate(start);
        bag = makePayBag();
        // Pay types are written only when given, so std::nullopt leaves whatever makePayBag put
        // there, while an empty list replaces it.
        if (payTypes) (*bag)[kPARAM_PAYTYPES] = *payTypes;
        (*bag)[kPARAM_PRODUCTNAME] = product;
        (*bag)[kPARAM_PRICE] = price;
        (*bag)[kPARAM_USERID] = "u1";
        (*bag)[kPARAM_VIEWCTRL] = controllerValue(navigation);
        (*bag)[kPARAM_ORDER_PARAM] = "";
        start->setParamInfo(bag);
        root->presentViewController(navigation, true);
        advance(0.31);
        return start;
    }
    // The panel is the first subview of rightContainer; null comes back when the container is
    // empty or that subview is another type, since dynamic_pointer_cast yields null on a failed
    // cast.
    std::shared_ptr<OtherContentRecommend> panel(PurchaseStartCtrl& start) {
        return start.rightContainer->subviews().empty()
                   ? nullptr
                   : std::dynamic_pointer_cast<OtherContentRecommend>(start.rightContainer->subviews()[0]);
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
    PayBag bag;
    sim::Simulator simulator;
};

// The label text is joined with no formatting of the inputs, so 6.00 stays 6.00 and the space in
// the product name survives. Each case also checks the attributed form, the hidden Close button,
// the title and that the screen keeps the exact bag.
TEST_F(StartScreen, LeftTextShowsProductAndPriceExactlyAsGiven) {
    struct Case {
        const char* product;
        const char* price;
    } cases[] = {{"60元宝", "6"}, {"月卡 VIP", "6.00"}};
    for (const auto& c : cases) {
        auto start = present(c.product, c.price, ValueList{1, 2});
        ASSERT_TRUE(start->leftTitle && start->leftTitle->text());
        std::string expected = std::string("商品名称：") + c.product + "\n\n应付金额：" + c.price + "元";
        EXPECT_EQ(start->leftTitle->text()->string(), expected);
        EXPECT_EQ(*start->leftTitle->text(), LabelAttr::textFromString(expected, 0));
        EXPECT_TRUE(simulator.expectText(std::string("应付金额：") + c.price + "元"));
        EXPECT_TRUE(start->btnClose->isHidden());
        EXPECT_EQ(start->labelTitle->text(), "游戏支付");
        EXPECT_EQ(start->paramInfo(), bag) << "the very bag, not a copy";
        root->dismissViewControllerAnimated(false);
        ThirdPartPayMgr::freeInstance();
    }
}

// With a list only the listed channels appear: 2 and 3 give Weixin and Union and hide the five
// others checked. With no list or an empty one a default set shows without Yibao. In every case
// the panel is type 1 and fills rightContainer.
TEST_F(StartScreen, PanelShowsOnlyTheAllowedChannelsOrTheDefaultOnes) {
    struct Case {
        std::optional<ValueList> list;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    } cases[] = {
        {ValueList{2, 3}, {"btnWeixin", "btnUnion"}, {"btnAlipay", "btnMo9", "btnMobile", "btnGamecard", "btnYibao"}},
        {std::nullopt, {"btnAlipay", "btnGamecard"}, {"btnYibao"}},
        {ValueList{}, {"btnAlipay", "btnMobile"}, {"btnYibao"}},
    };
    for (const auto& c : cases) {
        auto start = present("p", "6", c.list);
        auto p = panel(*start);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->recommendType(), 1);
        EXPECT_EQ(p->frame(), start->rightContainer->bounds());
        for (const auto& id : c.shown) EXPECT_TRUE(simulator.findView(id)) << id;
        for (const auto& id : c.hidden) EXPECT_FALSE(simulator.findView(id)) << id;
        root->dismissViewControllerAnimated(false);
        ThirdPartPayMgr::freeInstance();
    }
}

// Each order channel logs its action and covers the screen with an overlay so a second tap misses;
// by 0.11 seconds, and not before, the core holds its pay type and the screen's own bag. The
// failed order then shows the error alert and the panel is rebuilt. btnRecommend goes through the
// Alipay action with type 1.
TEST_F(StartScreen, ChannelButtonsHandTheirPayTypeToTheCoreBehindTheOverlay) {
    // Nothing listens on port 1: every order fails at once with the error alert.
    ThirdPartPayMgr::setDefaultHostPrefix("http://127.0.0.1:1");
    struct Case {
        const char* button;
        int type;
        const char* log;
    } cases[] = {{"btnAlipay", 1, "-[PurchaseStartCtrl actAlipay:]"},
                 {"btnYibao", 7, "-[PurchaseStartCtrl actYibao:]"},
                 {"btnRecommend", 1, "-[PurchaseStartCtrl actAlipay:]"}};
    auto start = present("p", "6", ValueList{1, 7});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto before = panel(*start);
        foundation::Log::clearCapture();
        ASSERT_TRUE(simulator.tap(c.button));
        EXPECT_TRUE(foundation::Log::contains(c.log));
        EXPECT_FALSE(simulator.tap("btnWeixin")) << "the overlay covers the screen";
        // Type is reset to 0 at the end of every case, so an earlier case's type cannot make this
        // check pass before the delay.
        EXPECT_FALSE(ThirdPartPayMgr::hasInstance() && ThirdPartPayMgr::getInstance()->type() == c.type);
        advance(0.11);
        ASSERT_TRUE(ThirdPartPayMgr::hasInstance());
        EXPECT_EQ(ThirdPartPayMgr::getInstance()->type(), c.type);
        EXPECT_EQ(ThirdPartPayMgr::getInstance()->paramInfo(), bag);
        EXPECT_NE(panel(*start), before) << "the panel is rebuilt after every attempt";
        EXPECT_TRUE(CustomAlert::current());
        advance(0.2);
        CustomAlert::removeAlert();
        ThirdPartPayMgr::getInstance()->setType(0);
    }
}

// Mobile and Gamecard log their actions but start no order: afterwards the core holds no nonzero
// type and no error alert shows. The phone-card tap pushes a second controller, which is popped so
// the start screen's Gamecard button can be tapped.
TEST_F(StartScreen, CardButtonsRequestNoOrder) {
    auto start = present("p", "6", ValueList{5, 6});
    foundation::Log::clearCapture();
    ASSERT_TRUE(simulator.tap("btnMobile"));
    advance(0.4);  // the phone-card screen is pushed; go back to the start screen
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(simulator.tap("btnGamecard"));
    EXPECT_TRUE(foundation::Log::contains("-[PurchaseStartCtrl actMobile:]"));
    EXPECT_TRUE(foundation::Log::contains("-[PurchaseStartCtrl actGamecard:]"));
    advance(0.5);
    EXPECT_FALSE(ThirdPartPayMgr::hasInstance() && ThirdPartPayMgr::getInstance()->type() != 0);
    EXPECT_FALSE(CustomAlert::current());
}

// The pay-end callback fires once the dismissal ends, after 0.29 and by 0.31 seconds, with code 2
// and an empty message. No toast shows, nothing stays presented, the core instance is gone and
// getInstance makes a new screen.
TEST_F(StartScreen, BackReportsTheCancelAfterTheDismissalWithoutAToast) {
    auto start = present("p", "6", ValueList{1});
    std::vector<std::pair<int, std::string>> reports;
    ThirdPartPayMgr::setPayEndCallback([&](int code, const std::string& msg) { reports.push_back({code, msg}); });
    ASSERT_TRUE(simulator.tap("btnBack"));
    advance(0.29);
    EXPECT_TRUE(reports.empty()) << "only after the dismissal animation";
    advance(0.02);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (std::pair<int, std::string>{2, ""}));
    EXPECT_FALSE(ui::Toast::current());
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
    EXPECT_NE(PurchaseStartCtrl::getInstance(), start) << "a later payment gets a new screen";
}

TEST_F(StartScreen, BackWithNothingPresentedDoesNothing) {
    auto start = PurchaseStartCtrl::getInstance();
    window->setRootViewController(start);
    bool called = false;
    ThirdPartPayMgr::setPayEndCallback([&](int, const std::string&) { called = true; });
    start->back();
    advance(0.5);
    EXPECT_FALSE(called);
    EXPECT_EQ(PurchaseStartCtrl::getInstance(), start);
}

// The outlets are nulled while paramInfo still returns the same bag.
TEST_F(StartScreen, MemoryWarningDropsTheOutletsButKeepsTheBag) {
    auto start = present("p", "6", ValueList{1});
    auto shownPanel = panel(*start);
    ASSERT_TRUE(simulator.memoryWarning());
    start->didReceiveMemoryWarning();  // the platform tells the visible controllers
    EXPECT_FALSE(start->rightContainer);
    EXPECT_FALSE(start->leftTitle);
    EXPECT_FALSE(start->webView);
    EXPECT_EQ(start->paramInfo(), bag);
    start->setOtherContent();  // reaches nothing, changes nothing
    EXPECT_TRUE(shownPanel->superview()) << "the views themselves stay";
}

}  // namespace
