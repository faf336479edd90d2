/*
 * Drives payments through the simulated outside apps as a person would, tapping their buttons by
 * identifier, and checks what the game then shows. It also checks which URLs WalletClient accepts
 * as payment results. The fixture adds a sim::Simulator to WalletChannelTest.
 */
#include <gmock/gmock.h>

#include "platform/sim/Simulator.h"
#include "tests/payment_wallet/WalletFixture.h"

using foundation::Value;
using foundation::ValueDict;
using wallet::WalletClient;
using namespace wallettest;

class WalletSimulatedApps : public WalletChannelTest {
protected:
    sim::Simulator simulator;
};

TEST_F(WalletSimulatedApps, APersonPaysInTheWalletAppByTappingIt) {
    startPayment(kPAYTYPE_ALIPAY);
    ASSERT_TRUE(simulator.expectText("Wallet"));
    // dump is printed on failure to show what was on screen.
    ASSERT_TRUE(simulator.tap(WalletClient::kPayButton)) << simulator.dump();
    EXPECT_FALSE(WalletClient::defaultService().isShowing());
    ASSERT_TRUE(simulator.wait(1.0));
    EXPECT_EQ(payEnds, (std::vector<std::pair<int, std::string>>{{0, kSuccessText}}));
    EXPECT_TRUE(simulator.expectNoText("Wallet"));
}

// A cancel in the messenger app shows only the cancel toast. The same centre then pays by bank
// card, through payWithParam with the core's stored parameters, and a cancel there also only
// toasts, with no pay end.
TEST_F(WalletSimulatedApps, APersonCancelsInTheMessengerAppAndInTheBankCardPlugin) {
    startPayment(kPAYTYPE_WECHAT);
    ASSERT_TRUE(simulator.tap(messenger::MessengerApi::kCancelButton)) << simulator.dump();
    ASSERT_TRUE(simulator.wait(0.5));
    EXPECT_EQ(toastText(), kCancelText);
    ui::Toast::dismissCurrent();

    // The same centre, now the bank card.
    peer.setOrderReply(testsupport::PaymentServerPeer::successReply(kPAYTYPE_UNIONPAY, "o2"));
    auto core = ThirdPartPayMgr::getInstance();
    core->payWithParam(core->paramInfo(), kPAYTYPE_UNIONPAY);
    ASSERT_TRUE(simulator.wait(0.5));
    ASSERT_TRUE(simulator.tap(bankcard::BankCardPlugin::kCancelButton)) << simulator.dump();
    ASSERT_TRUE(simulator.wait(1.0));
    EXPECT_EQ(toastText(), kCancelText);
    EXPECT_TRUE(payEnds.empty());
}

// Only URLs whose scheme is followed by ://safepay are taken. Each taken URL is recorded and
// reported, as an empty result when its query cannot be read. A safepay segment inside another
// URL's path does not count. The paid result appends success="true" to the given text.
TEST(WalletClientUrls, TheResultIsReadFromSafepayUrlsOnly) {
    auto& kit = WalletClient::defaultService();
    kit.reset();
    const ValueDict paid = WalletClient::resultFor(WalletClient::Outcome::Paid, "a=\"1\"");
    std::vector<ValueDict> results;
    auto record = [&](const ValueDict& r) { results.push_back(r); };

    EXPECT_TRUE(kit.processOrderWithPaymentResult(WalletClient::returnUrl("com.x", paid), record));
    EXPECT_TRUE(kit.processOrderWithPaymentResult("com.x://safepay/?%7Bbroken", record));
    EXPECT_TRUE(kit.processOrderWithPaymentResult("com.x://safepay/", record));
    EXPECT_FALSE(kit.processOrderWithPaymentResult("com.x://other/?{}", record));
    EXPECT_FALSE(kit.processOrderWithPaymentResult("http://h/com.x://safepay", record));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], paid);
    EXPECT_EQ(results[0].at("result").string(), "a=\"1\"&success=\"true\"");
    EXPECT_TRUE(results[1].empty());  // unreadable: reported as no result, so a failure
    EXPECT_TRUE(results[2].empty());
    EXPECT_EQ(kit.processedUrls().size(), 3u);
    kit.reset();
}
