/*
 * Tests the WechatMgr payment channel, starting with how a pay bag becomes a messenger pay
 * request: the time stamp is parsed from its text and the other five fields are copied as they
 * are. The flow tests use WalletChannelTest to run an accepted order through the core to
 * MessengerApi. They check app-id registration, the not-installed alert, a refused send, and how
 * the app's error code maps to alerts, toasts and pay ends. Return URLs arrive through the
 * application delegate. The last test drives MessengerApi::handleOpenURL directly to fix which
 * return URLs are answered.
 */
#include <gmock/gmock.h>

#include "payment/channels/WechatMgr.h"
#include "tests/payment_wallet/WalletFixture.h"

using foundation::Value;
using messenger::MessengerApi;
using namespace wallettest;

// Text is read as a leading integer after spaces and an optional sign, text with no digits gives
// 0, an integer value passes through, and out-of-range numbers are clamped: -5 gives 0 and
// 99999999999 gives 4294967295, the uint32_t maximum.
TEST(WechatRequest, TheTimeStampIsTheIntegerValueOfItsText) {
    const std::pair<Value, uint32_t> cases[] = {
        {Value("1400000000"), 1400000000u},
        {Value("  42abc"), 42u},
        {Value("+7"), 7u},
        {Value("abc"), 0u},
        {Value(""), 0u},
        {Value(1400000001), 1400000001u},
        {Value("4294967295"), 4294967295u},
        // Out of range: held at the ends instead of wrapping round.
        {Value("-5"), 0u},
        {Value("99999999999"), 4294967295u},
    };
    for (const auto& [value, stamp] : cases) {
        // The value's description is streamed so that a failing case names its input.
        EXPECT_EQ(WechatMgr::timeStampFrom(value), stamp) << value.description();
    }
}

TEST(WechatRequest, TheSixFieldsComeFromTheBagUnchanged) {
    auto b = makePayBag();
    (*b)[kPARAM_PARTNERID] = Value("p1");
    (*b)[kPARAM_PREPAYID] = Value("wx201");
    (*b)[kPARAM_NONCESTR] = Value("n 1");
    (*b)[kPARAM_TIMESTAMP] = Value("1400000000");
    (*b)[kPARAM_PACKAGE] = Value("Sign=WXPay");
    (*b)[kPARAM_SIGN] = Value("ABC/+=");
    // The space in the nonce and the slash, plus and equals in the sign must come through, so no
    // trimming or escaping is expected; only the time stamp changes type.
    auto request = WechatMgr::payRequestFrom(b);
    EXPECT_EQ(request.partnerId, "p1");
    EXPECT_EQ(request.prepayId, "wx201");
    EXPECT_EQ(request.nonceStr, "n 1");
    EXPECT_EQ(request.timeStamp, 1400000000u);
    EXPECT_EQ(request.package, "Sign=WXPay");
    EXPECT_EQ(request.sign, "ABC/+=");
}

class WechatFlow : public WalletChannelTest {};

TEST_F(WechatFlow, TheAppIdIsRegisteredOncePerManagerWhenItIsMade) {
    auto core = ThirdPartPayMgr::getInstance();
    // Registration is lazy: there are no ids before the first wechat() call, and a second call
    // returns the same manager without registering again, leaving exactly one id.
    EXPECT_TRUE(MessengerApi::shared().registeredAppIds().empty());
    auto mgr = core->wechat();
    EXPECT_EQ(core->wechat(), mgr);
    EXPECT_EQ(MessengerApi::shared().registeredAppIds(), std::vector<std::string>{"wxabc123"});
}

TEST_F(WechatFlow, AnAcceptedOrderSendsTheServersRequestToTheMessengerApp) {
    // Cleared first so that the log check below sees only lines from this payment.
    foundation::Log::clearCapture();
    startPayment(kPAYTYPE_WECHAT);
    auto& api = MessengerApi::shared();
    ASSERT_EQ(api.sentRequests().size(), 1u);
    const auto& request = api.sentRequests()[0];
    EXPECT_EQ(request.prepayId, "wx1");
    EXPECT_EQ(request.nonceStr, "n1");
    EXPECT_EQ(request.timeStamp, 1400000000u);
    EXPECT_EQ(request.package, "Sign=WXPay");
    EXPECT_EQ(request.partnerId, "p1");
    EXPECT_EQ(request.sign, "s1");
    // isShowing shows that the request reached the messenger side; the refused-send test shows the
    // log line appears only after a successful send.
    EXPECT_TRUE(api.isShowing());
    EXPECT_TRUE(foundation::Log::contains("messenger payment request was sent"));
}

TEST_F(WechatFlow, AMissingOrIncapableAppGivesCode1AndTheCentreStaysOpen) {
    // Installed and pay-API support are flipped in opposite directions, so each check is shown to
    // block the request on its own: first not installed but supported, then installed but
    // unsupported.
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        auto& api = MessengerApi::shared();
        api.setAppInstalled(installed);
        api.setPayApiSupported(!installed);  // each check alone
        auto centre = startPayment(kPAYTYPE_WECHAT);
        EXPECT_TRUE(api.sentRequests().empty());
        EXPECT_EQ(alertMessage(), kNotInstalledText);
        EXPECT_EQ(root->presentedViewController(), centre);
        EXPECT_TRUE(payEnds.empty());
        // No completion is stored when a check fails, so a later return URL would find nothing to
        // finish.
        EXPECT_FALSE(ThirdPartPayMgr::getInstance()->wechat()->hasCompletion());
        // The alert and the centre are removed by hand so that the next iteration starts from an
        // empty root.
        CustomAlert::removeAlert();
        root->dismissViewControllerAnimated(false);
    }
}

TEST_F(WechatFlow, ARefusedRequestEndsSilentlyWithTheCompletionWaiting) {
    // A failed send shows no alert, toast or log line, but the completion stays stored and the
    // centre stays presented, so the payment is still waiting for an answer.
    MessengerApi::shared().setSendSucceeds(false);
    foundation::Log::clearCapture();
    auto centre = startPayment(kPAYTYPE_WECHAT);
    settle();
    EXPECT_EQ(MessengerApi::shared().sentRequests().size(), 1u);
    EXPECT_FALSE(MessengerApi::shared().isShowing());
    EXPECT_FALSE(foundation::Log::contains("messenger payment request was sent"));
    EXPECT_EQ(CustomAlert::current(), nullptr);
    EXPECT_EQ(toastText(), "");
    EXPECT_EQ(root->presentedViewController(), centre);
    EXPECT_TRUE(ThirdPartPayMgr::getInstance()->wechat()->hasCompletion());
}

TEST_F(WechatFlow, TheAppsAnswerIsMappedByItsErrorCode) {
    struct Case {
        int errCode;
        bool ends;
        std::string alert;
        std::string toast;
    };
    // Only errCode 0 ends the payment: with code 0 and kSuccessText, closing the centre and
    // freeing the core instance. -2 gives a kCancelText toast, while -1 and -3 give a kErrorText
    // alert, and all three leave the centre open.
    const Case cases[] = {
        {-2, false, "", kCancelText},
        {-1, false, kErrorText, ""},
        {-3, false, kErrorText, ""},
        {0, true, "", kSuccessText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errCode);
        auto centre = startPayment(kPAYTYPE_WECHAT);
        // The URL goes through the application, whose delegate forwards it to
        // purchasesdk::handleUrlCallback; settle then runs the app switch back and the animations.
        ui::Application::shared().deliverOpenURL(MessengerApi::returnUrl("wxabc123", c.errCode));
        settle();
        EXPECT_EQ(alertMessage(), c.alert);
        EXPECT_EQ(toastText(), c.toast);
        if (c.ends) {
            EXPECT_EQ(payEnds, (std::vector<std::pair<int, std::string>>{{0, kSuccessText}}));
            EXPECT_EQ(root->presentedViewController(), nullptr);
            EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
        } else {
            EXPECT_TRUE(payEnds.empty());
            EXPECT_EQ(root->presentedViewController(), centre);
            // Cleared by hand so that each case starts with no alert, toast or presented centre.
            CustomAlert::removeAlert();
            ui::Toast::dismissCurrent();
            root->dismissViewControllerAnimated(false);
        }
    }
}

TEST_F(WechatFlow, TheSimulatedAppReturnsThroughTheMessengerUrl) {
    startPayment(kPAYTYPE_WECHAT);
    // finish answers true only while a request is showing. Its result reaches the payment as a URL
    // on the run loop, which is why the toast appears only after settle.
    ASSERT_TRUE(MessengerApi::shared().finish(MessengerApi::Outcome::Cancelled));
    EXPECT_FALSE(MessengerApi::shared().isShowing());
    EXPECT_EQ(toastText(), "");  // the app switch back comes on the run loop
    settle();
    EXPECT_EQ(toastText(), kCancelText);
    EXPECT_FALSE(MessengerApi::shared().finish(MessengerApi::Outcome::Paid));  // nothing showing
}

TEST_F(WechatFlow, AReturnUrlBeforeAnyPaymentReachesNobody) {
    ThirdPartPayMgr::freeInstance();
    ui::Application::shared().deliverOpenURL(MessengerApi::returnUrl("wxabc123", 0));
    // The URL brings the core back and the app id is registered again, but no payment is waiting,
    // so nothing is shown.
    ASSERT_TRUE(ThirdPartPayMgr::hasInstance());
    EXPECT_EQ(MessengerApi::shared().registeredAppIds(), std::vector<std::string>{"wxabc123"});
    settle();
    EXPECT_EQ(toastText(), "");
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST(MessengerApiUrls, OnlyPayUrlsOfTheRegisteredIdWithARetValueAreAnswered) {
    struct Recorder : messenger::ResponseDelegate {
        std::vector<int> codes;
        void onResp(const messenger::PayResponse& r) override { codes.push_back(r.errCode); }
    };
    auto& api = MessengerApi::shared();
    api.reset();
    Recorder recorder;
    // Before registerApp, even a well-formed pay URL is not handled.
    EXPECT_FALSE(api.handleOpenURL("wxabc123://pay/?ret=0", recorder));  // nothing registered
    api.registerApp("wxabc123");
    struct Case {
        std::string url;
        bool handled;
    };
    // A handled URL needs the registered id as its scheme, the pay path and a ret value; an empty
    // returnKey is ignored. A ret beyond the int range arrives as -1, which is why the recorder
    // ends with 0, -2, -1.
    const Case cases[] = {
        {"wxabc123://pay/?returnKey=&ret=0", true},
        {"wxabc123://pay/?ret=-2", true},
        {"wxabc123://pay/?ret=4294967296", true},  // does not wrap round to 0
        {"wxabc123://pay/?returnKey=", false},
        {"wxabc123://pay/", false},
        {"wxother://pay/?ret=0", false},
        {"wxabc123://oauth?ret=0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(api.handleOpenURL(c.url, recorder), c.handled) << c.url;
    EXPECT_EQ(recorder.codes, (std::vector<int>{0, -2, -1}));
    // Reset again so that the shared API keeps no registration for later tests.
    api.reset();
}
