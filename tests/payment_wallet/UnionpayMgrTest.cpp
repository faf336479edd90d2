/*
 * Tests how UnionpayMgr maps the bank-card plugin's result text, and the flow from starting a
 * bank-card payment to its end. codeForResult yields 0, -1, 2 or nothing. The flow tests check the
 * plugin's start request, that results act only after the plugin's screen is dismissed, and that a
 * result after the core was freed reaches nobody.
 */
#include <gmock/gmock.h>

#include "payment/channels/UnionpayMgr.h"
#include "tests/payment_wallet/WalletFixture.h"

using bankcard::BankCardPlugin;
using foundation::Value;
using namespace wallettest;

// The text is lower-cased and searched for success, then fail, then cancel, so success anywhere
// wins and fail beats cancel. For example, "fail and cancel" gives -1, and an empty or unknown
// text gives nullopt.
TEST(UnionpayResult, TheResultTextIsReadInLowerCaseSuccessThenFailThenCancel) {
    const std::pair<std::string, std::optional<int>> cases[] = {
        {"success", 0},
        {"SUCCESS", 0},
        {"Success", 0},
        {"fail", -1},
        {"FAIL", -1},
        {"cancel", 2},
        {"Cancel", 2},
        {"success after cancel", 0},
        {"fail and cancel", -1},
        {"", std::nullopt},
        {"done", std::nullopt},
    };
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(UnionpayMgr::codeForResult(text), code) << '"' << text << '"';
    }
}

class UnionpayFlow : public WalletChannelTest {};

TEST_F(UnionpayFlow, ThePluginStartsOverTheCentreWithTheTransactionNumberInMode00) {
    auto centre = startPayment(kPAYTYPE_UNIONPAY);
    auto& plugin = BankCardPlugin::shared();
    ASSERT_EQ(plugin.startRequests().size(), 1u);
    // The transaction number comes from the server peer's success reply, and mode is 00.
    EXPECT_EQ(plugin.startRequests()[0].transactionNumber, "201401010000");
    EXPECT_EQ(plugin.startRequests()[0].mode, "00");
    EXPECT_TRUE(plugin.isShowing());
    ASSERT_NE(centre->presentedViewController(), nullptr);
    EXPECT_EQ(centre->presentedViewController()->view()->identifier(),
              BankCardPlugin::kScreenIdentifier);
}

// Per case: cancel gives only the cancel toast and fail only the error alert. An empty text gives
// nothing and keeps the completion. Success ends the payment with the success toast.
TEST_F(UnionpayFlow, ThePluginsResultReachesThePayEndAfterItsScreenIsGone) {
    struct Case {
        std::string result;
        bool ends;
        std::string alert;
        std::string toast;
    };
    const Case cases[] = {
        {"cancel", false, "", kCancelText},
        {"fail", false, kErrorText, ""},
        {"", false, "", ""},
        {"Success", true, "", kSuccessText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        auto centre = startPayment(kPAYTYPE_UNIONPAY);
        advance(0.5);  // the plugin's screen is up
        ASSERT_TRUE(BankCardPlugin::shared().finish(c.result));
        EXPECT_EQ(toastText(), "");  // nothing before the plugin's dismissal has ended
        settle();
        EXPECT_EQ(centre->presentedViewController(), nullptr);
        EXPECT_EQ(alertMessage(), c.alert);
        EXPECT_EQ(toastText(), c.toast);
        if (c.ends) {
            EXPECT_EQ(payEnds, (std::vector<std::pair<int, std::string>>{{0, kSuccessText}}));
            EXPECT_EQ(root->presentedViewController(), nullptr);
        } else {
            EXPECT_TRUE(payEnds.empty());
            EXPECT_EQ(root->presentedViewController(), centre);
            // An unreadable text leaves the completion waiting; the others used it up.
            EXPECT_EQ(ThirdPartPayMgr::getInstance()->unionpay()->hasCompletion(),
                      c.result.empty());
            CustomAlert::removeAlert();
            ui::Toast::dismissCurrent();
            root->dismissViewControllerAnimated(false);
        }
    }
}

// Freeing the core releases its UnionpayMgr, as the expired weak pointer shows, so the plugin's
// later success finds no receiver and nothing appears.
TEST_F(UnionpayFlow, AResultAfterTheCentreWasReleasedReachesNobody) {
    startPayment(kPAYTYPE_UNIONPAY);
    advance(0.5);
    std::weak_ptr<UnionpayMgr> mgr = ThirdPartPayMgr::getInstance()->unionpay();
    ThirdPartPayMgr::freeInstance();  // as the player leaving the centre would
    EXPECT_TRUE(mgr.expired());
    BankCardPlugin::shared().finish("success");
    settle();
    EXPECT_TRUE(payEnds.empty());
    EXPECT_EQ(toastText(), "");
}

// startPay fails with no presenter or with an empty transaction number, yet both attempts are
// recorded in startRequests; finish returns false because no screen is showing.
TEST(BankCardPluginStart, NothingShowsWithoutATransactionNumberOrAFreePresenter) {
    auto& plugin = BankCardPlugin::shared();
    plugin.reset();
    std::weak_ptr<bankcard::ResultReceiver> nobody;
    EXPECT_FALSE(plugin.startPay("tn", "00", nullptr, nobody));
    auto presenter = std::make_shared<ui::ViewController>();
    EXPECT_FALSE(plugin.startPay("", "00", presenter, nobody));
    EXPECT_FALSE(plugin.isShowing());
    EXPECT_EQ(plugin.startRequests().size(), 2u);
    EXPECT_FALSE(plugin.finish("success"));
    plugin.reset();
}
