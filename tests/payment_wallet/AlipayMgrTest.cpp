/*
 * Tests AlipayMgr's order text, its result mapping and the wallet flow built on them. orderText
 * turns a payment bag and an account into the quoted key="value" order string. codeForResult maps
 * the wallet's result dictionary to 0 or -1, and payEnd relays that code once to the completion
 * stored by pay. The flow tests on WalletChannelTest start a real payment, read the request
 * WalletClient received and verify its RSA signature with the fixture's key. They then drive the
 * answer back through the return URL or the pay call's own completion, checking the status bar,
 * alerts, toasts and the pay-end callback.
 */
#include <gmock/gmock.h>

#include "payment/channels/AlipayMgr.h"
#include "platform/foundation/Url.h"
#include "tests/payment_wallet/WalletFixture.h"

using foundation::Value;
using foundation::ValueDict;
using wallet::WalletClient;
using namespace wallettest;

namespace {

// The three account fields land in the partner and seller_id pairs at the head and the show_url
// pair in the tail, as the expected strings below show.
const AlipayMgr::Account kAccount{"2088011223344556", "pay@vellimor.example.com", "m.alipay.com"};

// Holds every order key orderText reads, plus a user id it must ignore; tests erase or overwrite
// single keys to see how each changes the text. The notify URL carries ? and & so the tests show
// they stay unescaped inside the quotes.
PayBag walletBag() {
    auto b = makePayBag();
    (*b)[kPARAM_ORDERID] = Value("o42");
    (*b)[kPARAM_PRODUCTNAME] = Value("银两");
    (*b)[kPARAM_PRODUCTDES] = Value("6.00 银两");
    (*b)[kPARAM_PRICE] = Value("6.00");
    (*b)[kPARAM_NOTIURL] = Value("http://notify.example/n?a=1&b=2");
    (*b)[kPARAM_USERID] = Value("u1");  // not part of the order
    return b;
}

// The escaped signature between sign=" and the next quote.
std::string signaturePart(const std::string& signedText) {
    const std::string marker = "&sign=\"";
    const size_t start = signedText.find(marker);
    // With no sign pair the result is empty, so later checks fail instead of reading past the
    // text.
    if (start == std::string::npos) return {};
    const size_t from = start + marker.size();
    // If no closing quote follows, find returns npos and substr takes the rest of the text.
    return signedText.substr(from, signedText.find('"', from) - from);
}

}  // namespace

// The expected text is head, then the five order pairs in the fixed order out_trade_no, subject,
// body, total_fee, notify_url, then the fixed tail. A missing key drops only its own pair and its
// separator.
TEST(AlipayOrderText, PairsComeInTheirFixedOrderWithValuesUnescaped) {
    const std::string tail =
        "service=\"mobile.securitypay.pay\"&payment_type=\"1\"&_input_charset=\"utf-8\"&"
        "it_b_pay=\"30m\"&show_url=\"m.alipay.com\"";
    const std::string head = "partner=\"2088011223344556\"&seller_id=\"pay@vellimor.example.com\"&";

    auto full = AlipayMgr::orderText(walletBag(), kAccount);
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, head +
                         "out_trade_no=\"o42\"&subject=\"银两\"&body=\"6.00 银两\"&"
                         "total_fee=\"6.00\"&notify_url=\"http://notify.example/n?a=1&b=2\"&" +
                         tail);

    struct Case {
        const char* missing;
        std::string expected;
    };
    // One case erases the last order pair and one the first, so both edges of the variable block
    // are checked for a stray or missing &.
    const Case cases[] = {
        {kPARAM_NOTIURL, head +
                             "out_trade_no=\"o42\"&subject=\"银两\"&body=\"6.00 银两\"&"
                             "total_fee=\"6.00\"&" +
                             tail},
        {kPARAM_ORDERID, head +
                             "subject=\"银两\"&body=\"6.00 银两\"&total_fee=\"6.00\"&"
                             "notify_url=\"http://notify.example/n?a=1&b=2\"&" +
                             tail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        auto b = walletBag();
        b->erase(c.missing);
        EXPECT_EQ(AlipayMgr::orderText(b, kAccount), c.expected);
    }
    // No bag at all: only the fixed pairs.
    EXPECT_EQ(AlipayMgr::orderText(nullptr, kAccount), head + tail);
}

// A numeric Value(50) must come out as the digits 50, pinned to the total_fee pair by the quotes
// and separators around it.
TEST(AlipayOrderText, ANumberIsWrittenAsItsDecimalText) {
    auto b = walletBag();
    (*b)[kPARAM_PRICE] = Value(50);
    auto text = AlipayMgr::orderText(b, kAccount);
    ASSERT_TRUE(text);
    EXPECT_THAT(*text, testing::HasSubstr("&total_fee=\"50\"&"));
}

TEST(AlipayOrderText, AValueWithADoubleQuoteIsNotSigned) {
    // A quote would close the value early and let the rest pose as further pairs.
    for (const char* key : {kPARAM_PRICE, kPARAM_NOTIURL, kPARAM_ORDERID}) {
        SCOPED_TRACE(key);
        auto b = walletBag();
        (*b)[key] = Value("6\"&seller_id=\"evil@example.com");
        EXPECT_EQ(AlipayMgr::orderText(b, kAccount), std::nullopt);
    }
    // A quote in show_url, which comes from the account rather than the bag, also makes the whole
    // result nullopt.
    auto account = kAccount;
    account.showUrl = "m\".example";
    EXPECT_EQ(AlipayMgr::orderText(walletBag(), account), std::nullopt);
}

// Paid needs status 9000, as text or as a number. If a text result is present, it must also hold a
// quoted success="true" pair, so an empty text fails too. A result that is not text is ignored.
// The same pair under any other status, or with no status, does not count.
TEST(AlipayResult, OnlyStatus9000WithoutAFailingResultTextIsPaid) {
    // The success pair sits between other pairs, so the match must not depend on its position.
    const std::string paidText = "partner=\"1\"&success=\"true\"&sign_type=\"RSA\"";
    struct Case {
        const char* name;
        ValueDict result;
        int code;
    };
    const Case cases[] = {
        {"9000 alone", {{"resultStatus", Value("9000")}}, 0},
        {"9000 as a number", {{"resultStatus", Value(9000)}, {"result", Value(paidText)}}, 0},
        {"9000 with the success pair",
         {{"resultStatus", Value("9000")}, {"result", Value(paidText)}},
         0},
        {"9000 without the pair",
         {{"resultStatus", Value("9000")}, {"result", Value("partner=\"1\"")}},
         -1},
        {"9000 with success false",
         {{"resultStatus", Value("9000")}, {"result", Value("&success=\"false\"")}},
         -1},
        {"9000 with an unquoted pair",
         {{"resultStatus", Value("9000")}, {"result", Value("&success=true")}},
         -1},
        {"9000 with an empty result", {{"resultStatus", Value("9000")}, {"result", Value("")}}, -1},
        {"9000 with a result that is no text",
         {{"resultStatus", Value("9000")}, {"result", Value(1)}},
         0},
        {"cancelled", {{"resultStatus", Value("6001")}}, -1},
        {"failed with the pair",
         {{"resultStatus", Value("4000")}, {"result", Value(paidText)}},
         -1},
        {"the pair without a status", {{"result", Value(paidText)}}, -1},
        {"empty", {}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AlipayMgr::codeForResult(c.result), c.code) << c.name;
    }
}

// The completion is set through BaseMgr::pay, and two answers follow. The first uses it up, so the
// 6001 answer is logged but not relayed. The single entry o42/0/ shows the id taken from the bag's
// order id, code 0 and an empty message.
TEST(AlipayResult, PayEndRelaysOnceWithTheBagsOrderIdAndNoMessage) {
    auto mgr = BaseMgr::obj<AlipayMgr>();
    std::vector<std::string> calls;
    auto b = walletBag();
    mgr->BaseMgr::pay(b, [&](const std::string& id, int code, const std::string& msg) {
        calls.push_back(id + "/" + std::to_string(code) + "/" + msg);
    });
    // Echo off and capture cleared so the contains checks see only what the two payEnd calls log.
    foundation::Log::setEcho(false);
    foundation::Log::clearCapture();
    mgr->payEnd(ValueDict{{"resultStatus", Value("9000")}});
    mgr->payEnd(ValueDict{{"resultStatus", Value("6001")}});  // a second answer reaches nobody
    EXPECT_EQ(calls, std::vector<std::string>{"o42/0/"});
    EXPECT_TRUE(foundation::Log::contains("reslut = "));
    EXPECT_TRUE(foundation::Log::contains("6001"));  // still logged
}

class AlipayFlow : public WalletChannelTest {};

// Starts order w7 and checks the one request WalletClient received. It must carry the bundle id as
// return scheme, the status bar must be hidden while the wallet shows, and the text before &sign=
// must be signed with the fixture key.
TEST_F(AlipayFlow, TheSignedOrderVerifiesWithTheKeyAndItsSignatureIsEscaped) {
    startPayment(kPAYTYPE_ALIPAY, "w7");
    auto& kit = WalletClient::defaultService();
    ASSERT_EQ(kit.payRequests().size(), 1u);
    const auto& request = kit.payRequests()[0];
    EXPECT_EQ(request.scheme, foundation::Bundle::main().bundleIdentifier());
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());

    const std::string& text = request.orderString;
    const size_t signAt = text.find("&sign=\"");
    ASSERT_NE(signAt, std::string::npos);
    // Only this prefix is signed; the sign and sign_type pairs follow it and are left out of the
    // verification.
    const std::string order = text.substr(0, signAt);
    EXPECT_THAT(order, testing::StartsWith("partner=\"2088011223344556\"&seller_id=\""));
    EXPECT_THAT(order,
                testing::HasSubstr("&out_trade_no=\"w7\"&subject=\"银两\"&body=\"6 银两\"&"
                                   "total_fee=\"6\"&notify_url=\"http://notify.example/n\"&"));
    EXPECT_THAT(text, testing::EndsWith("\"&sign_type=\"RSA\""));

    const std::string escaped = signaturePart(text);
    // Base64 of 128 bytes ends in "=", which must arrive escaped, as must "+" and "/".
    EXPECT_THAT(escaped, testing::EndsWith("%3D"));
    // After escaping, only letters, digits and % may remain, so +, / and = appear only as percent
    // codes.
    EXPECT_EQ(escaped.find_first_of("+/="), std::string::npos);
    EXPECT_EQ(escaped.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%"),
              std::string::npos);
    auto base64 = foundation::Url::unescape(escaped);
    ASSERT_TRUE(base64);
    auto signature = crypto::Base64::decode(*base64);
    ASSERT_TRUE(signature);
    // Appending x must break the signature, showing the check really depends on the signed text.
    EXPECT_TRUE(verifiesWithTestKey(order, *signature));
    EXPECT_FALSE(verifiesWithTestKey(order + "x", *signature));
}

// A paid payment runs to its end. Every captured log line is then searched for a 40-character
// slice taken from the middle of the Base64 key text, where the generated key's own material lies.
TEST_F(AlipayFlow, TheKeyIsNeverLogged) {
    foundation::Log::clearCapture();
    startPayment(kPAYTYPE_ALIPAY);
    WalletClient::defaultService().finish(WalletClient::Outcome::Paid);
    settle();
    ASSERT_EQ(payEnds.size(), 1u);
    const std::string probe = testKeyText().substr(100, 40);
    for (const auto& line : foundation::Log::captured()) {
        EXPECT_EQ(line.find(probe), std::string::npos) << line;
    }
}

// With no secret, or with Base64 that is no key, the payment must send no request and keep the
// status bar shown. It must leave the completion set and show no alert, toast or pay end, with the
// centre still presented. Dismissing the centre lets the next case start clean.
TEST_F(AlipayFlow, WithoutAUsableKeyThePaymentEndsSilently) {
    const std::string keys[] = {"", "bm90IGEga2V5"};  // none, and base64 that is no key
    for (const auto& keyText : keys) {
        SCOPED_TRACE(keyText);
        if (keyText.empty()) {
            // No secret configured at all.
            foundation::Settings::instance().set("secrets", Value(ValueDict{}));
        } else {
            foundation::Settings::instance().setSecret("walletPrivateKey", keyText);
        }
        auto centre = startPayment(kPAYTYPE_ALIPAY);
        EXPECT_TRUE(WalletClient::defaultService().payRequests().empty());
        EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
        // The completion stays stored because no answer ever arrived to use it up.
        EXPECT_TRUE(ThirdPartPayMgr::getInstance()->alipay()->hasCompletion());
        settle();
        EXPECT_EQ(CustomAlert::current(), nullptr);
        EXPECT_EQ(toastText(), "");
        EXPECT_TRUE(payEnds.empty());
        EXPECT_EQ(root->presentedViewController(), centre);
        root->dismissViewControllerAnimated(false);
    }
}

// Paid answered through the return URL. The URL reaches WalletClient once, the pay end gets 0 and
// the success text, the centre is dismissed and the core instance is freed.
TEST_F(AlipayFlow, PaidThroughTheReturnUrlEndsThePaymentAndLeavesTheStatusBarHidden) {
    startPayment(kPAYTYPE_ALIPAY);
    auto& kit = WalletClient::defaultService();
    EXPECT_TRUE(kit.isShowing());
    ASSERT_TRUE(kit.finish(WalletClient::Outcome::Paid));
    settle();
    ASSERT_EQ(kit.processedUrls().size(), 1u);
    EXPECT_THAT(kit.processedUrls()[0],
                testing::StartsWith(foundation::Bundle::main().bundleIdentifier() + "://safepay"));
    EXPECT_EQ(payEnds, (std::vector<std::pair<int, std::string>>{{0, kSuccessText}}));
    EXPECT_EQ(toastText(), kSuccessText);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
    // Only the pay call's own completion shows the status bar again.
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
}

TEST_F(AlipayFlow, AnswersThroughThePayCompletionShowTheStatusBarAgain) {
    struct Case {
        WalletClient::Outcome outcome;
        bool ends;
    };
    const Case cases[] = {{WalletClient::Outcome::Cancelled, false},
                          {WalletClient::Outcome::Failed, false},
                          {WalletClient::Outcome::Paid, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        WalletClient::defaultService().setAnswersThroughUrl(false);
        payEnds.clear();
        // The pay-end callback is set again whenever no core instance exists, so each case's
        // payment reports into payEnds.
        if (!ThirdPartPayMgr::hasInstance()) {
            ThirdPartPayMgr::setPayEndCallback(
                [this](int code, const std::string& msg) { payEnds.emplace_back(code, msg); });
        }
        auto centre = startPayment(kPAYTYPE_ALIPAY);
        EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
        WalletClient::defaultService().finish(c.outcome);
        settle();
        EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());
        EXPECT_TRUE(WalletClient::defaultService().processedUrls().empty());
        if (c.ends) {
            EXPECT_EQ(payEnds, (std::vector<std::pair<int, std::string>>{{0, kSuccessText}}));
            EXPECT_EQ(root->presentedViewController(), nullptr);
        } else {
            // The wallet reports a cancel as a failure: the error alert, the centre stays.
            EXPECT_TRUE(payEnds.empty());
            EXPECT_EQ(alertMessage(), kErrorText);
            EXPECT_EQ(root->presentedViewController(), centre);
            CustomAlert::removeAlert();
            root->dismissViewControllerAnimated(false);
        }
    }
}

// A failure uses up the completion. A later Paid return URL is still processed and logged, but it
// brings no pay end and no toast, the centre stays and the core instance is the same one.
TEST_F(AlipayFlow, ASecondAnswerForTheSamePaymentReachesNobody) {
    auto centre = startPayment(kPAYTYPE_ALIPAY);
    auto core = ThirdPartPayMgr::getInstance();
    WalletClient::defaultService().finish(WalletClient::Outcome::Failed);
    settle();
    EXPECT_EQ(alertMessage(), kErrorText);
    CustomAlert::removeAlert();
    // The wallet app answering again through a URL: logged, mapped, but no completion left.
    const std::string url =
        WalletClient::returnUrl(foundation::Bundle::main().bundleIdentifier(),
                                WalletClient::resultFor(WalletClient::Outcome::Paid, "x"));
    foundation::Log::clearCapture();
    ui::Application::shared().deliverOpenURL(url);
    settle();
    EXPECT_TRUE(foundation::Log::contains("reslut = "));
    EXPECT_TRUE(payEnds.empty());
    EXPECT_EQ(toastText(), "");
    EXPECT_EQ(root->presentedViewController(), centre);
    EXPECT_EQ(ThirdPartPayMgr::getInstance(), core);
}

// With no core, delivering a return URL creates one whose AlipayMgr holds no completion. The URL
// is processed and logged, and nothing appears on screen.
TEST_F(AlipayFlow, AReturnUrlWithoutAPaymentMakesACoreAndChangesNothingOnScreen) {
    ThirdPartPayMgr::freeInstance();
    const std::string url =
        WalletClient::returnUrl(foundation::Bundle::main().bundleIdentifier(),
                                WalletClient::resultFor(WalletClient::Outcome::Paid, "x"));
    foundation::Log::clearCapture();
    ui::Application::shared().deliverOpenURL(url);
    ASSERT_TRUE(ThirdPartPayMgr::hasInstance());
    auto core = ThirdPartPayMgr::getInstance();
    EXPECT_FALSE(core->alipay()->hasCompletion());
    EXPECT_EQ(WalletClient::defaultService().processedUrls(), std::vector<std::string>{url});
    EXPECT_TRUE(foundation::Log::contains("reslut = "));
    settle();
    EXPECT_EQ(toastText(), "");
    EXPECT_EQ(CustomAlert::current(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// When the messenger app id equals the wallet's safepay prefix, a URL matching both goes to
// WalletClient and MessengerApi records no app id, so the wallet prefix is checked first.
TEST_F(AlipayFlow, AUrlStartingWithBothPrefixesGoesToTheWallet) {
    const std::string bundleId = foundation::Bundle::main().bundleIdentifier();
    foundation::Settings::instance().set("messengerAppId", Value(bundleId + "://safepay"));
    ThirdPartPayMgr::getInstance()->handleUrlCallback(bundleId + "://safepay://pay/?ret=0");
    EXPECT_EQ(WalletClient::defaultService().processedUrls().size(), 1u);
    EXPECT_TRUE(messenger::MessengerApi::shared().registeredAppIds().empty());
}
