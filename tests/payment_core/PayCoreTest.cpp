/*
 * Tests for ThirdPartPayMgr, the payment core, driven through the PaymentCoreTest fixture, which
 * supplies the root controller, simulated time via advance, a presented purchase centre, parameter
 * bags and readers for the current toast and alert. The central cases call payEnd. Ending codes
 * dismiss the presented centre, then show a toast, then call the static pay-end callback while the
 * core still exists, and only then release the core and the screen singletons. Other codes leave
 * the centre and the core in place. The remaining tests cover pay-type mapping, the order guard
 * while leaving, callback replacement, host-prefix persistence, return-URL routing and root
 * lookup.
 */
#include <gmock/gmock.h>

#include <optional>

#include "payment/screens/PurchaseGameCard.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "payment/screens/PurchaseWeb.h"
#include "tests/payment_core/PaymentCoreFixture.h"

using foundation::Value;
using paytest::PaymentCoreTest;

namespace {
// Expected toast and callback message when a success end arrives with an empty message.
const std::string kSuccessText = "支付成功。若游戏币未及时到账，请稍候重新登入银行查看。";
// Default text for a closed end with an empty message, used the same way as the success text.
const std::string kClosedText =
    "支付操作已结束。若您支付成功而游戏币未及时到账，请稍候重新登入银行查看。";
}  // namespace

// Pay types 5 and 6 share channel 2, while 8 and -1 fall to channel 0. type() still echoes the raw
// value, including unknown ones.
TEST(PayCoreTypes, SetTypeMapsPayTypesToServerChannelIds) {
    auto core = std::make_shared<ThirdPartPayMgr>();
    const std::pair<int, int> cases[] = {{0, 0}, {1, 6}, {2, 5}, {3, 4}, {4, 3},
                                         {5, 2}, {6, 2}, {7, 7}, {8, 0}, {-1, 0}};
    for (auto [type, channel] : cases) {
        core->setType(type);
        EXPECT_EQ(core->type(), type);
        EXPECT_EQ(core->paytype(), channel) << "pay type " << type;
    }
}

// Adds a journal that snapshots the surrounding state when the pay-end callback fires, so tests
// can check the order of dismissal, toast, callback and release.
class PayCoreTest : public PaymentCoreTest {
protected:
    // Each flag is overwritten on every call, so after several calls it reflects only the last
    // one.
    struct Journal {
        std::vector<std::pair<int, std::string>> calls;
        bool dismissedAtCall = false;
        std::string toastAtCall;
        bool coreAliveAtCall = false;
    };

    // Registers a pay-end callback that notes what the world looked like when it ran.
    void watchPayEnd(Journal& journal) {
        // The callback is static and holds the journal by reference. The journal must therefore
        // outlive every advance that can fire it.
        ThirdPartPayMgr::setPayEndCallback([this, &journal](int code, const std::string& msg) {
            journal.calls.emplace_back(code, msg);
            // True only when the root has nothing presented, meaning the dismissal finished before
            // the callback.
            journal.dismissedAtCall = root->presentedViewController() == nullptr;
            journal.toastAtCall = toastText();
            // True shows the callback runs before the core is released, not after.
            journal.coreAliveAtCall = ThirdPartPayMgr::hasInstance();
        });
    }
};

TEST_F(PayCoreTest, EndingCodesDismissThenToastThenCallBackThenRelease) {
    // When the end arrives: the centre shown, still animating in, or already leaving by the
    // start screen's Back, a card screen's Close or the web screen's Close (a paid end is then
    // reported, not the cancel or the close).
    enum class Moment { Shown, AnimatingIn, LeavingByBack, LeavingByCardClose, LeavingByWebClose };
    // One scenario: the end code and message, the text expected in both the toast and the
    // callback, and optional extra events.
    struct Case {
        int code;
        std::string msg;
        std::string shown;
        Moment moment = Moment::Shown;
        // A second end of the same rank right after the first: the first is heard, once.
        std::optional<std::pair<int, std::string>> second = std::nullopt;
        // Back and the card and web screens' Close come a moment after the end.
        bool thenBack = false;
    };
    // Example: {kPAYEND_SUCCESS, "", kSuccessText} replaces the empty message with the default,
    // while "到账了" is passed through as is. Rows with a second end expect exactly one call,
    // carrying the first code and message. A card Close followed by a closed end still reports the
    // success.
    const Case cases[] = {
        {kPAYEND_SUCCESS, "", kSuccessText},
        {kPAYEND_CLOSED, "", kClosedText},
        {kPAYEND_SUCCESS, "到账了", "到账了"},
        {kPAYEND_SUCCESS, "到账了", "到账了", Moment::Shown, std::pair{kPAYEND_SUCCESS, "又到账"}},
        {kPAYEND_SUCCESS, "到账了", "到账了", Moment::Shown, std::nullopt, true},
        {kPAYEND_CLOSED, "", kClosedText, Moment::Shown, std::nullopt, true},
        {kPAYEND_SUCCESS, "", kSuccessText, Moment::AnimatingIn},
        {kPAYEND_CLOSED, "", kClosedText, Moment::AnimatingIn},
        {kPAYEND_SUCCESS, "到账了", "到账了", Moment::AnimatingIn,
         std::pair{kPAYEND_SUCCESS, "又到账"}},
        {kPAYEND_CLOSED, "", kClosedText, Moment::AnimatingIn, std::pair{kPAYEND_CLOSED, "再关"}},
        {kPAYEND_SUCCESS, "", kSuccessText, Moment::LeavingByBack},
        {kPAYEND_CLOSED, "", kClosedText, Moment::LeavingByBack},
        {kPAYEND_CLOSED, "", kClosedText, Moment::LeavingByBack, std::pair{kPAYEND_CLOSED, "再关"}},
        {kPAYEND_SUCCESS, "到账了", "到账了", Moment::LeavingByCardClose},
        {kPAYEND_SUCCESS, "到账了", "到账了", Moment::LeavingByCardClose,
         std::pair{kPAYEND_CLOSED, ""}},
        {kPAYEND_SUCCESS, "", kSuccessText, Moment::LeavingByWebClose},
        {kPAYEND_SUCCESS, "到账了", "到账了", Moment::LeavingByWebClose,
         std::pair{kPAYEND_SUCCESS, "又到账"}},
    };
    for (const auto& c : cases) {
        // Indexed by the Moment value, so this list must keep the enum's order.
        static const char* const kMoments[] = {"shown", "animating in", "leaving by Back",
                                               "leaving by a card screen's Close",
                                               "leaving by the web screen's Close"};
        SCOPED_TRACE(std::to_string(c.code) + " " + kMoments[static_cast<int>(c.moment)] +
                     (c.second ? " twice" : "") + (c.thenBack ? " then Back" : ""));
        std::shared_ptr<ui::NavigationController> centre;
        // Presents with animation and advances only 0.1 s, so the end arrives while the
        // presentation is still running.
        if (c.moment == Moment::AnimatingIn) {
            centre = ui::NavigationController::create(std::make_shared<ui::ViewController>());
            root->presentViewController(centre, true);
            advance(0.1);
            ASSERT_TRUE(centre->isBeingTransitioned());
        } else {
            centre = presentCentre();
        }
        // Each leaving moment starts the centre's dismissal through a screen's own exit, before
        // any payEnd.
        if (c.moment == Moment::LeavingByBack) {
            PurchaseStartCtrl::getInstance()->back();
        } else if (c.moment == Moment::LeavingByCardClose) {
            auto card = PurchaseGameCard::getInstance();
            centre->pushViewController(card, false);
            card->close();
        } else if (c.moment == Moment::LeavingByWebClose) {
            // The web screen is given a core with a bag of the centre before it is pushed and
            // closed.
            ThirdPartPayMgr::getInstance()->setParamInfo(bag(centre));
            auto page = PurchaseWeb::getInstance();
            centre->pushViewController(page, false);
            page->close();
        }
        // Relies on enum order: the three Leaving moments are declared after Shown and
        // AnimatingIn.
        if (c.moment >= Moment::LeavingByBack) {
            advance(0.1);
            ASSERT_TRUE(centre->isBeingTransitioned()) << "the centre is leaving";
        }
        Journal journal;
        // Registered only now, so nothing recorded earlier counts. The single-call check below
        // covers anything the exits hold back.
        watchPayEnd(journal);
        auto core = ThirdPartPayMgr::getInstance();
        core->setParamInfo(bag(centre));
        auto web = PurchaseWeb::getInstance();

        // Distinct order ids, so a second end is a different order and not a repeat.
        core->payEnd("o1", c.code, c.msg);
        if (c.second) core->payEnd("o2", c.second->first, c.second->second);
        if (c.thenBack) {
            // The screens' own ways out come too late: the end already under way is heard.
            advance(0.1);
            PurchaseStartCtrl::getInstance()->back();
            PurchaseGameCard::getInstance()->close();
            PurchaseWeb::getInstance()->close();
        }
        // Nothing before the dismissal animation has ended.
        EXPECT_TRUE(journal.calls.empty());
        EXPECT_EQ(toastText(), "");
        // The core is kept alive while the dismissal is pending.
        EXPECT_TRUE(ThirdPartPayMgr::hasInstance());
        // Drops the test's own reference, so the later hasInstance check proves the core released
        // itself.
        core.reset();

        // Three seconds is far past the 0.1 s steps used here, so any pending dismissal and
        // callback has run.
        advance(3.0);  // every held end has had its time
        ASSERT_EQ(journal.calls.size(), 1u);
        EXPECT_EQ(journal.calls[0], std::make_pair(c.code, c.shown));
        EXPECT_TRUE(journal.dismissedAtCall);
        EXPECT_EQ(journal.toastAtCall, c.shown);
        EXPECT_TRUE(journal.coreAliveAtCall);
        EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
        // A fresh getInstance result differs from the earlier one only if the old singleton was
        // released.
        EXPECT_NE(PurchaseWeb::getInstance(), web);  // screen singletons released too
        EXPECT_EQ(root->presentedViewController(), nullptr);
        // Clears the toast so the next case's empty-toast check starts clean.
        ui::Toast::dismissCurrent();
    }
}

// Once a payment is leaving, and after its end, nothing more of it reaches the server.
TEST_F(PayCoreTest, APaymentThatIsLeavingOrOverRequestsNoOrder) {
    Journal journal;
    watchPayEnd(journal);
    storePeerPrefix();
    // The server would accept an order, so an empty request list below is due to the core
    // refusing, not to a failed reply.
    peer.setOrderReply(testsupport::PaymentServerPeer::successReply(kPAYTYPE_MO9));
    auto centre = presentCentre();
    auto core = ThirdPartPayMgr::getInstance();
    core->setParamInfo(bag(centre));
    // A closed end with the centre presented puts the core into Leaving rather than ending it at
    // once.
    core->payEnd("", kPAYEND_CLOSED, "");
    EXPECT_EQ(core->stage(), ThirdPartPayMgr::Stage::Leaving);
    // Rejected while Leaving.
    core->payWithParam(bag(centre), kPAYTYPE_MO9);
    advance(1.0);
    // One second lets the dismissal finish, moving the stage to Ended.
    EXPECT_EQ(core->stage(), ThirdPartPayMgr::Stage::Ended);
    // Rejected again after Ended, even though the test still holds the core.
    core->payWithParam(bag(centre), kPAYTYPE_MO9);
    EXPECT_TRUE(peer.orderRequests().empty());
    EXPECT_EQ(journal.calls.size(), 1u);
    EXPECT_EQ(PurchaseWeb::getInstance()->navigationController(), nullptr) << "no page pushed";
}

// A game that opens the next payment as soon as it hears the end keeps that payment: the end
// releases only the payment that ended.
TEST_F(PayCoreTest, ANextPaymentOpenedFromThePayEndCallbackStays) {
    std::vector<int> heard;
    // Opens a new payment from inside the callback. The release that follows the end must not take
    // this new payment with it.
    ThirdPartPayMgr::setPayEndCallback([&](int code, const std::string&) {
        heard.push_back(code);
        EXPECT_TRUE(ThirdPartPayMgr::payWithProduct("60元宝", "6", "u1", {1}, ""));
    });
    // Half a second lets the first centre finish presenting, so first is a real controller.
    ASSERT_TRUE(ThirdPartPayMgr::payWithProduct("60元宝", "6", "u1", {1}, ""));
    advance(0.5);
    auto first = root->presentedViewController();
    ThirdPartPayMgr::getInstance()->payEnd("", kPAYEND_CLOSED, "");
    advance(1.0);
    EXPECT_EQ(heard, std::vector<int>{kPAYEND_CLOSED});
    ASSERT_TRUE(ThirdPartPayMgr::hasInstance());
    EXPECT_TRUE(ThirdPartPayMgr::getInstance()->isLive());
    auto next = root->presentedViewController();
    ASSERT_TRUE(next);
    // The new centre is a different controller from the dismissed one, and the start screen sits
    // in it.
    EXPECT_NE(next, first);
    EXPECT_EQ(PurchaseStartCtrl::getInstance()->navigationController(), next);
}

TEST_F(PayCoreTest, OtherCodesLeaveTheCentreOpen) {
    struct Case {
        int code;
        std::string msg;
        std::string alert;
        std::string toast;
    };
    // Error codes show an alert, using a default text when the message is empty, and cancel codes
    // show a toast. The unlisted code 3 shows neither, and none of these codes calls back.
    const Case cases[] = {
        {kPAYEND_ERROR, "", "支付出错。", ""},
        {kPAYEND_NOT_INSTALLED, "", "请先安装微信。", ""},
        {kPAYEND_ERROR, "卡号错误", "卡号错误", ""},
        {kPAYEND_CANCEL, "", "", "用户取消支付。"},
        {kPAYEND_CANCEL, "已取消", "", "已取消"},
        {3, "x", "", ""},
    };
    // One centre serves every case, since none of these codes dismisses it.
    auto centre = presentCentre();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Journal journal;
        watchPayEnd(journal);
        auto core = ThirdPartPayMgr::getInstance();
        auto request = bag(centre);
        core->setParamInfo(request);
        core->payEnd("", c.code, c.msg);
        advance(1.0);
        EXPECT_EQ(alertMessage(), c.alert);
        EXPECT_EQ(toastText(), c.toast);
        EXPECT_TRUE(journal.calls.empty());
        EXPECT_TRUE(ThirdPartPayMgr::hasInstance());
        EXPECT_EQ(ThirdPartPayMgr::getInstance(), core);
        // The bag survives the end, so the same payment can be retried.
        EXPECT_EQ(core->paramInfo(), request);
        EXPECT_EQ(root->presentedViewController(), centre);
        // Clears the alert and the toast so each case is checked on its own.
        CustomAlert::removeAlert();
        ui::Toast::dismissCurrent();
    }
}

// The bag names a child controller, and the alert is placed in the view of that child's navigation
// controller, the centre.
TEST_F(PayCoreTest, TheErrorAlertGoesIntoTheNavigationControllerOfTheBaggedController) {
    auto centre = presentCentre();
    auto inner = centre->viewControllers().front();
    auto core = ThirdPartPayMgr::getInstance();
    core->setParamInfo(bag(inner));
    core->payEnd("", kPAYEND_ERROR, "");
    auto alert = CustomAlert::current();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isDescendantOf(*centre->view()));
}

// With nothing presented there is nothing to wait for: the callback runs and the core is released
// with no time advanced.
TEST_F(PayCoreTest, AnEndingCodeWithNothingToDismissStillEndsThePayment) {
    Journal journal;
    watchPayEnd(journal);
    ThirdPartPayMgr::getInstance()->payEnd("", kPAYEND_CLOSED, "");
    ASSERT_EQ(journal.calls.size(), 1u);
    EXPECT_EQ(journal.calls[0].first, kPAYEND_CLOSED);
    EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
}

// freeInstance returns false whether or not a core exists, and it releases the screen singletons
// in both cases.
TEST_F(PayCoreTest, FreeInstanceAnswersNoAndReleasesTheScreensWithOrWithoutACore) {
    for (bool withCore : {true, false}) {
        if (withCore) ThirdPartPayMgr::getInstance();
        auto start = PurchaseStartCtrl::getInstance();
        auto web = PurchaseWeb::getInstance();
        EXPECT_FALSE(ThirdPartPayMgr::freeInstance());
        EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
        EXPECT_NE(PurchaseStartCtrl::getInstance(), start);
        EXPECT_NE(PurchaseWeb::getInstance(), web);
    }
}

// Storing a callback replaces the previous one and storing nullptr removes it, so only "b:x" is
// heard.
TEST_F(PayCoreTest, ThePayEndCallbackIsReplacedAndRemoved) {
    std::vector<std::string> seen;
    auto core = ThirdPartPayMgr::getInstance();
    // Calling with no callback stored does nothing.
    core->callPayEndCallback(0, "before any");  // no callbacks yet: nothing
    core->storePayEndCallback([&](int, const std::string& m) { seen.push_back("a:" + m); });
    core->storePayEndCallback([&](int, const std::string& m) { seen.push_back("b:" + m); });
    core->callPayEndCallback(0, "x");
    core->storePayEndCallback(nullptr);
    core->callPayEndCallback(0, "y");
    EXPECT_EQ(seen, std::vector<std::string>{"b:x"});
}

TEST_F(PayCoreTest, ThePrefixIsStoredWhenNotEmptyAndSurvivesARestart) {
    EXPECT_FALSE(ThirdPartPayMgr::getDefaultHostPrefix().has_value());
    // Empty prefixes are ignored, both at first and after a real one has been stored.
    ThirdPartPayMgr::setDefaultHostPrefix("");
    EXPECT_FALSE(ThirdPartPayMgr::getDefaultHostPrefix().has_value());
    ThirdPartPayMgr::setDefaultHostPrefix("http://pay.example");
    ThirdPartPayMgr::setDefaultHostPrefix("");
    EXPECT_EQ(ThirdPartPayMgr::getDefaultHostPrefix(), "http://pay.example");
    // Reloading user defaults stands for a restart. The value is read back from storage under
    // kORDERURL_PREFIX.
    foundation::UserDefaults::standard().reload();
    EXPECT_EQ(ThirdPartPayMgr::getDefaultHostPrefix(), "http://pay.example");
    EXPECT_EQ(foundation::UserDefaults::standard().objectForKey("kORDERURL_PREFIX"),
              Value("http://pay.example"));
}

// A route is chosen only by a case-sensitive prefix at the start of the URL. The same text further
// inside, or a different path after the app id, gives None.
TEST_F(PayCoreTest, ReturnUrlsAreRoutedByPlainPrefixWalletFirst) {
    const std::string bundleId = foundation::Bundle::main().bundleIdentifier();
    ASSERT_FALSE(bundleId.empty());
    using Route = ThirdPartPayMgr::UrlRoute;
    const std::pair<std::string, Route> cases[] = {
        {bundleId + "://safepay/?memo=ok", Route::Wallet},
        {"wxabc123://pay/?ret=0", Route::Messenger},
        {"wxabc123://oauth?code=1", Route::None},
        {"WXABC123://pay/?ret=0", Route::None},
        {"http://example.com/" + bundleId + "://safepay", Route::None},
        {"", Route::None},
    };
    for (const auto& [url, route] : cases) {
        EXPECT_EQ(ThirdPartPayMgr::routeForUrl(url), route) << url;
    }
    // A text that starts with both prefixes goes to the wallet.
    foundation::Settings::instance().set("messengerAppId", Value(bundleId + "://safepay"));
    EXPECT_EQ(ThirdPartPayMgr::routeForUrl(bundleId + "://safepay://pay"), Route::Wallet);
}

// Below 6.0 the root comes from the first window even when the second is key. From 6.0 on it comes
// from the key window.
TEST_F(PayCoreTest, GetRootFollowsTheSystemVersion) {
    // A second window, made key after the first: below 6 the first window still counts.
    auto other = std::make_shared<ui::ViewController>();
    // showWindow makes the second window key while the fixture's window stays first in the list,
    // as the next two asserts check.
    auto second = showWindow(other);
    ASSERT_EQ(ui::Application::shared().windows().front(), window);
    ASSERT_EQ(ui::Application::shared().keyWindow(), second);
    struct Case {
        const char* version;
        bool keyWindowFirst;
        std::shared_ptr<ui::ViewController> expected;
    };
    const Case cases[] = {
        {"5.1", true, root},   {"5.1", false, root},  {"6.0", true, root},
        {"6.0", false, other}, {"6.1", false, other}, {"7.0", false, other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.keyWindowFirst ? " key first" : " key second"));
        ui::Device::current().setSystemVersion(c.version);
        ui::Application::shared().setKeyWindow(c.keyWindowFirst ? window : second);
        EXPECT_EQ(ThirdPartPayMgr::getRoot(), c.expected);
    }
    // After reset there are no windows, so getRoot returns nullptr.
    ui::Application::reset();
    EXPECT_EQ(ThirdPartPayMgr::getRoot(), nullptr);
}
