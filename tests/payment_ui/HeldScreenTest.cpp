/*
 * Drives the payment centre through the simulator on simulated devices (screen size, pad or phone,
 * system version) and checks what a user would meet there. HeldScreen's hold sets up the device
 * and shows a plain root, open starts a payment offering types 1 to 7 and returns the start
 * controller, and close removes alert, loading overlays, presentation and manager before letting
 * the clock run. One test checks that the interface settles in landscape with the centre inside
 * the window, that the panel tracks its container and that each channel button acts. Another walks
 * card and web screens through Back, memory warnings and Close against a local peer server. A
 * third compares screenshots taken with the device held both ways.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "payment/ThirdPartPayMgr.h"
#include "payment/screens/OtherContentRecommend.h"
#include "payment/screens/PurchaseCardCtrl.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "payment/widgets/CustomAlert.h"
#include "payment/widgets/O_loading_mgr.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tests/payment_ui/PayUiFixture.h"
#include "tests/support/PaymentServerPeer.h"

// The payment centre on a device held either way: the interface turns to landscape, so the
// centre is whole, every channel takes its tap and the panel follows its container.
namespace {

// One parameter row: screen is the size as held, so a width below the height means portrait; pad
// picks the idiom; system is the version string; name becomes the test's suffix.
struct HeldCase {
    const char* name;
    ui::Size screen;
    bool pad;
    const char* system;
};

// gtest calls this to print a parameter, so failure messages show the case's name instead of the
// struct's raw bytes.
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

// A start-screen button, the pay type the manager must report after its tap, and the log line the
// tap must leave.
struct Channel {
    const char* button;
    int type;  // 0: the recommended button, which starts the wallet
    const char* log;
};

// Eight rows, the recommended button and seven channels. The recommended button expects the same
// action and type as the Alipay one. Types 5 and 6 are checked by the navigation stack rather than
// by the manager.
const Channel kChannels[] = {
    {"btnRecommend", 1, "-[PurchaseStartCtrl actAlipay:]"},
    {"btnAlipay", 1, "-[PurchaseStartCtrl actAlipay:]"},
    {"btnWeixin", 2, "-[PurchaseStartCtrl actWeixin:]"},
    {"btnUnion", 3, "-[PurchaseStartCtrl actUnion:]"},
    {"btnMo9", 4, "-[PurchaseStartCtrl actMo9:]"},
    {"btnMobile", 5, "-[PurchaseStartCtrl actMobile:]"},
    {"btnGamecard", 6, "-[PurchaseStartCtrl actGamecard:]"},
    {"btnYibao", 7, "-[PurchaseStartCtrl actYibao:]"},
};

// Holds the device, opens and closes the centre. Each open is paired with a close, which tears
// down everything the payment left.
class HeldScreen : public payuitest::PayUiFixture {
protected:
    // A fresh device held as given, a plain root that takes any orientation, and the centre
    // opened with every channel.
    void hold(ui::Size screen, bool pad, const std::string& system) {
        // All three device settings come before showRoot, so the root is shown on the device as
        // held.
        ui::Screen::main().setBounds({{0, 0}, screen});
        ui::Device::current().setUserInterfaceIdiom(pad ? ui::UserInterfaceIdiom::Pad
                                                        : ui::UserInterfaceIdiom::Phone);
        ui::Device::current().setSystemVersion(system);
        root = showRoot();
    }
    // Returns the start controller's shared instance once the 0.31 s advance has let the
    // presentation run and layout has updated the frames the tests read.
    std::shared_ptr<PurchaseStartCtrl> open() {
        // Nothing listens on port 1: an order fails at once with the error alert.
        ThirdPartPayMgr::setDefaultHostPrefix("http://127.0.0.1:1");
        // EXPECT rather than ASSERT: gtest's ASSERT macros return void, so they only work in
        // functions returning void.
        EXPECT_TRUE(
            ThirdPartPayMgr::payWithProduct("60元宝", "6", "u1", {1, 2, 3, 4, 5, 6, 7}, ""));
        advance(0.31);
        layout();
        return PurchaseStartCtrl::getInstance();
    }
    // Dismissal is not animated. The one-second advance then lets delayed work left by the payment
    // run before the next open.
    void close() {
        CustomAlert::removeAlert();
        O_loading_mgr::shared_mgr().removeAllLoading_main();
        root->dismissViewControllerAnimated(false);
        ThirdPartPayMgr::freeInstance();
        advance(1);
    }
    // The panel is taken as the container's first subview. The result is null if the container is
    // missing or empty, or if that subview is not an OtherContentRecommend.
    static std::shared_ptr<OtherContentRecommend> panelOf(const PurchaseStartCtrl& start) {
        if (!start.rightContainer || start.rightContainer->subviews().empty()) return nullptr;
        return std::dynamic_pointer_cast<OtherContentRecommend>(
            start.rightContainer->subviews()[0]);
    }
    // Edges count as inside, so a rect equal to outer passes.
    static bool inside(const ui::Rect& inner, const ui::Rect& outer) {
        return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() &&
               inner.maxX() <= outer.maxX() && inner.maxY() <= outer.maxY();
    }

    std::shared_ptr<ui::ViewController> root;
    sim::Simulator simulator;
};

// SetUp runs the base fixture first and then holds the device as the parameter says, so each body
// starts with the root already shown.
class HeldScreenCases : public HeldScreen, public ::testing::WithParamInterface<HeldCase> {
protected:
    void SetUp() override {
        HeldScreen::SetUp();
        hold(GetParam().screen, GetParam().pad, GetParam().system);
    }
};

TEST_P(HeldScreenCases, CentreIsWholeInLandscapeAndEveryVisibleChannelTakesItsTap) {
    const ui::Size& held = GetParam().screen;
    // The long side becomes the width: held {320, 480} and held {480, 320} both give {0, 0, 480,
    // 320}.
    const ui::Rect landscape{0, 0, std::max(held.width, held.height),
                             std::min(held.width, held.height)};
    auto start = open();
    ASSERT_TRUE(start->isViewLoaded());
    EXPECT_EQ(window->frame(), landscape) << "the interface turns to the screen's landscape";
    EXPECT_TRUE(ui::Application::shared().interfaceOrientation() ==
                    ui::InterfaceOrientation::LandscapeRight ||
                ui::Application::shared().interfaceOrientation() ==
                    ui::InterfaceOrientation::LandscapeLeft);
    auto view = start->view();
    // The view's bounds are converted into window coordinates, so an offset or rotation that
    // pushes part of the centre off-screen fails here.
    EXPECT_TRUE(inside(view->convertRectToView(view->bounds(), window.get()), window->bounds()))
        << view->frame().description() << " in " << window->bounds().description();

    // The header's service-phone button takes its tap as well.
    auto phone = simulator.tap("btnTel");
    EXPECT_TRUE(phone) << phone.message;
    // Exactly one URL, the phone tap's, because this case has opened none before.
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), 1u);

    auto panel = panelOf(*start);
    ASSERT_TRUE(panel);
    // The panel fills its container's bounds.
    EXPECT_EQ(panel->frame(), start->rightContainer->bounds()) << "after presentation";

    // A change of the screen's size reaches the panel through its container.
    const ui::Rect before = start->rightContainer->bounds();
    // Shrinks the view, e.g. 568x320 to 528x300. The ASSERT_NE below makes sure the container
    // really changed, so the next check cannot pass by standing still.
    view->setFrame({0, 0, landscape.width() - 40, landscape.height() - 20});
    layout();
    ASSERT_NE(start->rightContainer->bounds(), before);
    EXPECT_EQ(panel->frame(), start->rightContainer->bounds()) << "after a size change";
    // Through the panel's own frame setter: its grid is laid out again for the new size.
    const ui::Size s = panel->frame().size;
    // Expected rows as fractions of the panel: on a phone 11/25 of the height, on a pad 7/25. For
    // a 330x250 panel on a phone, btnAlipay's centre is (60, 110) and btnGamecard's is (270, 160).
    const double firstRow = GetParam().pad ? s.height / 25 * 7 : s.height / 25 * 11;
    EXPECT_EQ(panel->btnAlipay->center(), (ui::Point{s.width / 11 * 2, firstRow}));
    EXPECT_EQ(panel->btnGamecard->center(),
              (ui::Point{s.width / 11 * 9, s.height / 25 * (GetParam().pad ? 9 : 16)}));
    // Closed here so that each channel below opens a centre of its own.
    close();

    int tapped = 0;
    for (const auto& c : kChannels) {
        SCOPED_TRACE(c.button);
        auto shown = open();
        // A missing button is skipped with the centre closed, which leaves tapped short of 8 and
        // fails at the end.
        if (!simulator.findView(c.button)) {
            close();
            continue;
        }
        // Clears the capture so that contains only sees lines logged by this tap.
        foundation::Log::clearCapture();
        auto result = simulator.tap(c.button);
        ASSERT_TRUE(result) << result.message;
        EXPECT_TRUE(foundation::Log::contains(c.log));
        // Advances a little past a tenth of a second, so work deferred by that much has run before
        // the checks.
        advance(0.11);
        // Types 5 and 6 push a card screen onto the start's navigation controller. The other types
        // must leave a manager of their type, whose order then fails at once against port 1.
        if (c.type == 5 || c.type == 6) {
            EXPECT_EQ(shown->navigationController()->viewControllers().size(), 2u)
                << "the card screen comes first";
        } else {
            ASSERT_TRUE(ThirdPartPayMgr::hasInstance());
            EXPECT_EQ(ThirdPartPayMgr::getInstance()->type(), c.type);
        }
        ++tapped;
        // Half a second more before closing, so whatever the tap started has run.
        advance(0.5);
        close();
    }
    // Eight: the rows of kChannels.
    EXPECT_EQ(tapped, 8) << "the recommended button and all seven channels show";
}

// Every card and web screen, on every device row: it opens at the first tap on its channel,
// takes its taps, leaves by Back to the start screen and opens again at the first tap (also
// after a memory warning has cleared its outlets, keeping the chosen card type, with one order
// per web page and each tap showing its own order's page, the other web channel's too), then
// Close ends the payment.
TEST_P(HeldScreenCases, EveryCardAndWebScreenOpensTakesItsTapsAndLeavesByBackAndClose) {
    // The peer serves one cashier page. Each open asks for it with its own order query, so a stale
    // page shows up as a different URL.
    testsupport::PaymentServerPeer peer;
    peer.servePage("/cashier", "<html><body>cashier</body></html>");
    // secondCardType is the card type expected after picking row 1 of a card screen's list. The
    // web rows leave it 0 and never read it.
    const struct {
        const char* button;
        const char* className;
        int payType;  // 5 and 6: a card screen, no order
        int secondCardType;
    } screens[] = {{"btnGamecard", "PurchaseGameCard", 6, 2},
                   {"btnMobile", "PurchaseMobileCard", 5, 3},
                   {"btnMo9", "PurchaseWeb", 4, 0},
                   {"btnYibao", "PurchaseWeb", 7, 0}};
    {
        // The start screen itself leaves by its Back.
        std::vector<std::pair<int, std::string>> ended;
        // The start screen's Back dismisses the centre and ends the payment with the cancel code
        // and an empty message.
        ThirdPartPayMgr::setPayEndCallback(
            [&](int code, const std::string& msg) { ended.emplace_back(code, msg); });
        open();
        auto back = simulator.tap("btnBack");
        ASSERT_TRUE(back) << back.message;
        advance(0.5);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(ended, (std::vector<std::pair<int, std::string>>{{kPAYEND_CANCEL, ""}}));
        close();
    }
    for (const auto& screen : screens) {
        // Each screen runs twice: plainly, and with memory warnings while it is shown.
        for (bool memoryWarning : {false, true}) {
            SCOPED_TRACE(std::string(screen.button) + (memoryWarning ? " memory warning" : ""));
            // Types 4 and 7 are the web channels. They place an order and show its page, while
            // card screens place none.
            const bool web = screen.payType == 4 || screen.payType == 7;
            std::vector<std::pair<int, std::string>> ended;
            // The callback is set again in each iteration because it captures this iteration's
            // ended by reference.
            ThirdPartPayMgr::setPayEndCallback(
                [&](int code, const std::string& msg) { ended.emplace_back(code, msg); });
            peer.clearRequests();
            ThirdPartPayMgr::setDefaultHostPrefix(peer.prefix());
            ASSERT_TRUE(
                ThirdPartPayMgr::payWithProduct("60元宝", "6", "u1", {1, 2, 3, 4, 5, 6, 7}, ""));
            advance(0.31);
            auto navigation = PurchaseStartCtrl::getInstance()->navigationController();
            ASSERT_TRUE(navigation);

            std::shared_ptr<PurchaseViewCtrl> shown;
            int orders = 0;
            // Each call counts one more order. It sets the peer's reply with that order's id and
            // page, taps, and requires the start screen plus the expected screen on the stack.
            // After the first open the screen must be the same instance. The Mo9 and Yibao buttons
            // reply with their own type, so opening the other web channel gets a matching order.
            auto opens = [&](const char* button) {
                // Each order has a page of its own.
                const std::string page = peer.url("/cashier?order=" + std::to_string(++orders));
                const int payType = std::string(button) == "btnMo9"     ? kPAYTYPE_MO9
                                    : std::string(button) == "btnYibao" ? kPAYTYPE_YIBAO
                                                                        : screen.payType;
                peer.setOrderReply(testsupport::PaymentServerPeer::successReply(
                    payType, "o" + std::to_string(orders), page));
                auto result = simulator.tap(button);
                ASSERT_TRUE(result) << result.message;
                advance(0.11);  // the overlay's work: order and push
                advance(0.5);
                // On failure, prints the captured log to show where the tap went.
                ASSERT_EQ(navigation->viewControllers().size(), 2u)
                    << testing::PrintToString(foundation::Log::captured());
                auto top =
                    std::dynamic_pointer_cast<PurchaseViewCtrl>(navigation->topViewController());
                ASSERT_TRUE(top);
                EXPECT_EQ(top->className(), screen.className);
                EXPECT_TRUE(top->isVisible());
                EXPECT_FALSE(CustomAlert::current());
                if (shown) {
                    EXPECT_EQ(top, shown) << "the same screen, not a fresh one";
                }
                shown = top;
                if (web) {
                    // The web view is reached through its outlet, connected again on appearance.
                    const std::string shownPage = top->webView && top->webView->request()
                                                      ? top->webView->request()->url
                                                      : "<no page>";
                    EXPECT_EQ(shownPage, page) << "the tap's own order's page";
                }
            };
            foundation::Log::clearCapture();
            opens(screen.button);
            // An ASSERT inside the lambda returns only from the lambda, so the test checks
            // HasFatalFailure itself and stops here.
            if (HasFatalFailure()) return;

            // Its own taps: the service phone, and a card screen's list picks a type.
            const size_t calls = ui::Application::shared().openedURLs().size();
            auto phone = simulator.tap("btnTel");
            EXPECT_TRUE(phone) << phone.message;
            EXPECT_EQ(ui::Application::shared().openedURLs().size(), calls + 1);
            // Non-null only for the two card screens.
            auto card = std::dynamic_pointer_cast<PurchaseCardCtrl>(shown);
            if (card) {
                // Picking row 1 must switch the card content to secondCardType: 2 for the game
                // card, 3 for the mobile card.
                auto picked = simulator.pick(PurchaseCardCtrl::kCardTypeListId, 1);
                ASSERT_TRUE(picked) << picked.message;
                ASSERT_TRUE(card->gameCardContent);
                EXPECT_EQ(card->gameCardContent->type(), screen.secondCardType);
            }

            // After the warning the outlets are null, and Back is then tapped through the
            // simulator all the same.
            if (memoryWarning) {
                ASSERT_TRUE(simulator.memoryWarning());
                EXPECT_FALSE(shown->btnBack) << "the outlets are cleared";
            }
            auto back = simulator.tap("btnBack");
            ASSERT_TRUE(back) << back.message;
            advance(0.5);
            // Back pops to the start screen without calling the end callback.
            EXPECT_EQ(navigation->topViewController(), PurchaseStartCtrl::getInstance());
            EXPECT_TRUE(ended.empty()) << "Back keeps the payment open";

            foundation::Log::clearCapture();
            opens(screen.button);
            if (HasFatalFailure()) return;
            // The same instance with the same content type, picked before Back and the possible
            // memory warning.
            if (card) {
                EXPECT_EQ(card->gameCardContent->type(), screen.secondCardType)
                    << "the chosen type is kept";
            }
            if (web) {
                // The other web channel in the same payment shows its own order too.
                if (memoryWarning) {
                    ASSERT_TRUE(simulator.memoryWarning());
                }
                ASSERT_TRUE(simulator.tap("btnBack"));
                advance(0.5);
                // Swaps Mo9 and Yibao. The third open must return the same screen showing the
                // third order's page.
                opens(screen.payType == kPAYTYPE_MO9 ? "btnYibao" : "btnMo9");
                if (HasFatalFailure()) return;
            }
            // Web screens give three orders: the first open, the reopen and the other channel.
            // Card screens send nothing to the server.
            EXPECT_EQ(peer.orderRequests().size(), web ? 3u : 0u) << "one order per page";
            EXPECT_TRUE(peer.cardRequests().empty());

            auto closed = simulator.tap("btnClose");
            ASSERT_TRUE(closed) << closed.message;
            advance(0.5);
            EXPECT_EQ(root->presentedViewController(), nullptr);
            // Close on a web screen ends with the closed code and its default text; on a card
            // screen it ends with cancel and an empty message. Either way the manager is freed.
            const int code = web ? kPAYEND_CLOSED : kPAYEND_CANCEL;
            EXPECT_EQ(ended, (std::vector<std::pair<int, std::string>>{
                                 {code, web ? ThirdPartPayMgr::defaultText(code) : ""}}));
            EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
            // Runs the full teardown even though Close already ended the payment.
            close();
        }
    }
}

// The picture of the centre on a device held portrait is the picture of the landscape one.
TEST_F(HeldScreen, PortraitScreenshotLooksLikeTheLandscapeOne) {
    // The sizes are given in landscape; the portrait pass swaps width and height.
    struct Case {
        ui::Size landscape;
        bool pad;
    } cases[] = {{{568, 320}, false}, {{1024, 768}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pad ? "pad" : "phone");
        std::string pictures[2];
        for (int portrait = 0; portrait < 2; ++portrait) {
            // Resets the application so nothing from the previous hold carries into this one.
            ui::Application::reset();
            const ui::Size held =
                portrait ? ui::Size{c.landscape.height, c.landscape.width} : c.landscape;
            hold(held, c.pad, "7.0");
            open();
            const std::string path = home.path() + (portrait ? "/portrait.png" : "/landscape.png");
            ASSERT_TRUE(simulator.screenshot(path));
            ASSERT_TRUE(foundation::Sandbox::readFile(path, pictures[portrait]));
            auto image = ui::Image::fromPngData(pictures[portrait]);
            ASSERT_TRUE(image);
            const double scale = ui::Screen::main().scale();
            // Both pictures must be landscape-sized in pixels: 568x320 at scale 2 gives 1136x640.
            EXPECT_EQ(image->pixelWidth(), c.landscape.width * scale);
            EXPECT_EQ(image->pixelHeight(), c.landscape.height * scale);
            close();
        }
        // Without this, two empty reads would compare equal.
        ASSERT_FALSE(pictures[0].empty());
        // The PNG bytes must be identical. Both files stay in home to be looked at.
        EXPECT_TRUE(pictures[0] == pictures[1]) << "see " << home.path();
    }
}

// Eighteen rows, named after the device, its hold and its system version. Phones with a 480 or 568
// long side and pads are each held both ways; the 500-wide phone is held only in landscape.
INSTANTIATE_TEST_SUITE_P(
    Screens, HeldScreenCases,
    ::testing::Values(HeldCase{"PhoneLandscape_6_1", {568, 320}, false, "6.1"},
                      HeldCase{"Phone480Landscape_5_1", {480, 320}, false, "5.1"},
                      HeldCase{"Phone480Landscape_6_1", {480, 320}, false, "6.1"},
                      HeldCase{"Phone480Landscape_7_0", {480, 320}, false, "7.0"},
                      HeldCase{"Phone480Portrait_5_1", {320, 480}, false, "5.1"},
                      HeldCase{"Phone480Portrait_6_1", {320, 480}, false, "6.1"},
                      HeldCase{"Phone480Portrait_7_0", {320, 480}, false, "7.0"},
                      HeldCase{"Phone500Landscape_6_1", {500, 320}, false, "6.1"},
                      HeldCase{"Phone500Landscape_7_0", {500, 320}, false, "7.0"},
                      HeldCase{"PhoneLandscape_7_0", {568, 320}, false, "7.0"},
                      HeldCase{"PhonePortrait_5_1", {320, 568}, false, "5.1"},
                      HeldCase{"PhonePortrait_6_1", {320, 568}, false, "6.1"},
                      HeldCase{"PhonePortrait_7_0", {320, 568}, false, "7.0"},
                      HeldCase{"PadLandscape_6_1", {1024, 768}, true, "6.1"},
                      HeldCase{"PadLandscape_7_0", {1024, 768}, true, "7.0"},
                      HeldCase{"PadPortrait_5_1", {768, 1024}, true, "5.1"},
                      HeldCase{"PadPortrait_6_1", {768, 1024}, true, "6.1"},
                      HeldCase{"PadPortrait_7_0", {768, 1024}, true, "7.0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
