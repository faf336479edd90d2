#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "payment/ThirdPartPayMgr.h"
#include "payment/purchasesdk.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "payment/screens/PurchaseWeb.h"
#include "payment/widgets/CustomAlert.h"
#include "payment/widgets/O_loading_mgr.h"
#include "payment/widgets/V_loading.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Strings.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "sdk/bankcard/BankCardPlugin.h"
#include "sdk/messenger/MessengerApi.h"
#include "sdk/wallet/WalletClient.h"
#include "tests/payment_ui/PayUiFixture.h"
#include "tests/support/PaymentServerPeer.h"

// Where two ends of one payment meet: a result that comes while the centre is leaving, or while
// the loading overlay waits to run its step. The game hears one end; nothing more of the
// payment is sent after it, and no alert of it is left behind to block the next payment.
namespace {

using Report = std::pair<int, std::string>;
using Reports = std::vector<Report>;
using testsupport::PaymentServerPeer;

const std::string kMessengerId = "wxabc123";
const char* const kPagePath = "/cashier";

class PaymentEnds : public payuitest::PayUiFixture {
protected:
    void SetUp() override {
        PayUiFixture::SetUp();
        foundation::Settings::instance().set("messengerAppId", foundation::Value(kMessengerId));
        resetClients();
        // The player does not pay in the messenger app: its request waits for a return URL.
        messenger::MessengerApi::shared().setSendSucceeds(false);
        root = showRoot();
        peer.servePage(kPagePath, "<html><body>cashier</body></html>");
    }
    void TearDown() override {
        resetClients();
        PayUiFixture::TearDown();
    }
    static void resetClients() {
        messenger::MessengerApi::shared().reset();
        wallet::WalletClient::defaultService().reset();
        bankcard::BankCardPlugin::shared().reset();
    }

    // A payment with every channel, shown; what the game hears is recorded.
    void open() {
        ThirdPartPayMgr::setDefaultHostPrefix(peer.prefix());
        ThirdPartPayMgr::setPayEndCallback(
            [this](int code, const std::string& msg) { reports.emplace_back(code, msg); });
        ASSERT_TRUE(
            ThirdPartPayMgr::payWithProduct("60元宝", "6", "u1", {1, 2, 3, 4, 5, 6, 7}, ""));
        advance(0.31);
        layout();
    }
    // Whatever is left of a payment goes, so the next row starts from the game alone.
    void reset() {
        CustomAlert::removeAlert();
        O_loading_mgr::shared_mgr().removeAllLoading_main();
        root->dismissViewControllerAnimated(false);
        ThirdPartPayMgr::freeInstance();
        ui::Toast::dismissCurrent();
        advance(1);
        resetClients();
        messenger::MessengerApi::shared().setSendSucceeds(false);
        reports.clear();
        peer.clearRequests();
    }
    void tap(const std::string& id) {
        auto result = simulator.tap(id);
        ASSERT_TRUE(result) << id << ": " << result.message;
    }
    // A channel tap whose order the server accepts; the overlay's step has run once this ends.
    void orderBy(const char* button, int payType) {
        peer.setOrderReply(PaymentServerPeer::successReply(payType, "o" + std::to_string(payType),
                                                           peer.url(kPagePath)));
        tap(button);
        advance(0.31);
    }
    // A card screen opened, a card of its second type typed in and Buy tapped: the overlay is up.
    void submitCard(int payType) {
        peer.setOrderReply(PaymentServerPeer::successReply(payType, "c" + std::to_string(payType)));
        peer.setCardReply(R"({"status":"success","msg":"充值成功"})");
        tap(payType == kPAYTYPE_GAMECARD ? "btnGamecard" : "btnMobile");
        advance(0.5);
        ASSERT_TRUE(simulator.pick("cardTypeList", 1));
        const bool game = payType == kPAYTYPE_GAMECARD;
        ASSERT_TRUE(
            simulator.type("cardNumField", game ? "1234567890123456" : "12345678901234567"));
        ASSERT_TRUE(simulator.type("cardSecField", game ? "123456789" : "123456789012345678"));
        tap("btnBuy");
    }
    static void collectAlerts(ui::View& view, std::vector<CustomAlert*>& out) {
        if (auto* alert = dynamic_cast<CustomAlert*>(&view)) out.push_back(alert);
        for (auto& sub : view.subviews()) collectAlerts(*sub, out);
    }
    // Alerts drawn in any window, current or not.
    static size_t alertsOnScreen() {
        std::vector<CustomAlert*> alerts;
        for (auto& w : ui::Application::shared().windows()) collectAlerts(*w, alerts);
        return alerts.size();
    }
    // The next payment's failed order shows its alert, over that payment's centre.
    void expectTheNextFailedOrderShowsItsAlert() {
        open();
        peer.setOrderReply(R"({"status":"fail"})");
        tap("btnUnion");
        advance(0.31);
        auto alert = CustomAlert::current();
        ASSERT_TRUE(alert) << "the next payment's alert is not blocked";
        EXPECT_EQ(foundation::Strings::trim(alert->message()), "获取订单失败，请稍后重试。");
        EXPECT_TRUE(alert->isDescendantOf(*root->presentedViewController()->view()));
    }

    PaymentServerPeer peer;
    std::shared_ptr<ui::ViewController> root;
    sim::Simulator simulator;
    Reports reports;
};

// An alert that leaves with the centre, or an error end that comes while the centre is leaving,
// leaves nothing on screen and nothing that refuses the next payment's alert.
TEST_F(PaymentEnds, NoAlertOutlivesItsPaymentNorBlocksTheNextOne) {
    const std::string paid = ThirdPartPayMgr::defaultText(kPAYEND_SUCCESS);
    {
        SCOPED_TRACE("messenger success over an order failure's alert");
        open();
        orderBy("btnWeixin", kPAYTYPE_WECHAT);  // the player stays in the game
        peer.setOrderReply(R"({"status":"fail"})");
        tap("btnUnion");
        advance(0.31);
        ASSERT_TRUE(CustomAlert::current());
        purchasesdk::handleUrlCallback(messenger::MessengerApi::returnUrl(kMessengerId, 0));
        advance(1);
        EXPECT_EQ(reports, (Reports{{kPAYEND_SUCCESS, paid}}));
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(CustomAlert::current(), nullptr) << "the alert left with the centre";
        reports.clear();
        expectTheNextFailedOrderShowsItsAlert();
        reset();
    }

    enum class Leave { Back, CardClose, Success, CardSuccess, WebClose };
    const struct {
        const char* name;
        Leave leave;
        Report heard;
    } ways[] = {
        {"Back", Leave::Back, {kPAYEND_CANCEL, ""}},
        {"card Close", Leave::CardClose, {kPAYEND_CANCEL, ""}},
        {"messenger success", Leave::Success, {kPAYEND_SUCCESS, paid}},
        {"card success", Leave::CardSuccess, {kPAYEND_SUCCESS, "充值成功"}},
        {"web Close",
         Leave::WebClose,
         {kPAYEND_CLOSED, ThirdPartPayMgr::defaultText(kPAYEND_CLOSED)}},
    };
    for (const auto& way : ways) {
        for (int late : {kPAYEND_NOT_INSTALLED, kPAYEND_ERROR}) {
            SCOPED_TRACE(std::string(way.name) + ", late " + std::to_string(late));
            open();
            switch (way.leave) {
                case Leave::Back:
                    tap("btnBack");
                    break;
                case Leave::CardClose:
                    tap("btnGamecard");
                    advance(0.5);
                    tap("btnClose");
                    break;
                case Leave::Success:
                    orderBy("btnWeixin", kPAYTYPE_WECHAT);
                    purchasesdk::handleUrlCallback(
                        messenger::MessengerApi::returnUrl(kMessengerId, 0));
                    loop->runPending();
                    break;
                case Leave::CardSuccess:
                    submitCard(kPAYTYPE_GAMECARD);
                    advance(0.11);  // the overlay's step: order, card, paid
                    break;
                case Leave::WebClose:
                    orderBy("btnMo9", kPAYTYPE_MO9);
                    advance(0.5);
                    tap("btnClose");
                    break;
            }
            if (HasFatalFailure()) return;
            advance(0.1);
            auto centre = root->presentedViewController();
            ASSERT_TRUE(centre && centre->isBeingTransitioned()) << "the centre is leaving";

            // A channel's late report reaches the core while the centre leaves.
            ThirdPartPayMgr::getInstance()->payEnd("", late, "");
            EXPECT_EQ(CustomAlert::current(), nullptr);
            EXPECT_EQ(alertsOnScreen(), 0u);
            advance(1);
            EXPECT_EQ(reports, Reports{way.heard}) << "the game hears its one end";
            EXPECT_EQ(root->presentedViewController(), nullptr);
            EXPECT_EQ(alertsOnScreen(), 0u) << "nothing over the game";
            reports.clear();
            expectTheNextFailedOrderShowsItsAlert();
            reset();
        }
    }
}

// An end that comes while the overlay waits to run a channel's step: the step sends nothing
// (no order, no card, no plugin, no page), the game hears that end once, and a paid end that
// took money is the end heard.
TEST_F(PaymentEnds, AnEndDuringTheOverlaySendsNothingMoreOfThePayment) {
    const struct {
        const char* name;
        int payType;
        const char* button;  // none: a card screen's Buy
    } roads[] = {
        {"wallet", kPAYTYPE_ALIPAY, "btnAlipay"},     {"messenger", kPAYTYPE_WECHAT, "btnWeixin"},
        {"bank card", kPAYTYPE_UNIONPAY, "btnUnion"}, {"Mo9", kPAYTYPE_MO9, "btnMo9"},
        {"YeePay", kPAYTYPE_YIBAO, "btnYibao"},       {"phone card", kPAYTYPE_PHONECARD, nullptr},
        {"game card", kPAYTYPE_GAMECARD, nullptr},
    };
    const std::string paid = ThirdPartPayMgr::defaultText(kPAYEND_SUCCESS);
    const std::string bundle = foundation::Bundle::main().bundleIdentifier();
    const struct {
        const char* name;
        std::function<void()> arrive;  // after the channel it reports for was started
        const char* earlier;           // that channel's button, or none
        int earlierType;
        std::optional<Report> heard;  // none: the payment was released without a report
    } ends[] = {
        {"messenger return URL, paid",
         [&] {
             purchasesdk::handleUrlCallback(messenger::MessengerApi::returnUrl(kMessengerId, 0));
         },
         "btnWeixin", kPAYTYPE_WECHAT, Report{kPAYEND_SUCCESS, paid}},
        {"wallet return URL, paid",
         [&] {
             purchasesdk::handleUrlCallback(wallet::WalletClient::returnUrl(
                 bundle, wallet::WalletClient::resultFor(wallet::WalletClient::Outcome::Paid, "")));
         },
         "btnAlipay", kPAYTYPE_ALIPAY, Report{kPAYEND_SUCCESS, paid}},
        {"closed", [] { ThirdPartPayMgr::getInstance()->payEnd("", kPAYEND_CLOSED, ""); }, nullptr,
         0, Report{kPAYEND_CLOSED, ThirdPartPayMgr::defaultText(kPAYEND_CLOSED)}},
        // The step outlives the core it was queued with.
        {"core released", [] { ThirdPartPayMgr::freeInstance(); }, nullptr, 0, std::nullopt},
    };
    auto& plugin = bankcard::BankCardPlugin::shared();
    for (const auto& road : roads) {
        for (const auto& end : ends) {
            SCOPED_TRACE(std::string(road.name) + ", " + end.name);
            open();
            if (end.earlier) orderBy(end.earlier, end.earlierType);
            if (road.button) {
                peer.setOrderReply(
                    PaymentServerPeer::successReply(road.payType, "o-late", peer.url(kPagePath)));
                tap(road.button);
            } else {
                submitCard(road.payType);
            }
            if (HasFatalFailure()) return;
            auto overlay = [&] {
                auto start = PurchaseStartCtrl::getInstance();
                auto navigation = start->navigationController();
                for (auto& v : navigation ? navigation->view()->subviews()
                                          : std::vector<std::shared_ptr<ui::View>>{})
                    if (std::dynamic_pointer_cast<V_loading>(v)) return true;
                for (auto& v : start->view()->subviews())
                    if (std::dynamic_pointer_cast<V_loading>(v)) return true;
                return false;
            };
            ASSERT_TRUE(overlay()) << "the overlay waits to run its step";
            const size_t sent = peer.requests().size();
            const size_t started = plugin.startRequests().size();

            end.arrive();
            advance(1.5);
            EXPECT_EQ(peer.requests().size(), sent) << "nothing is sent after the end";
            EXPECT_TRUE(peer.cardRequests().empty()) << "no card is charged";
            EXPECT_EQ(plugin.startRequests().size(), started) << "the bank plugin is not started";
            EXPECT_EQ(reports, end.heard ? Reports{*end.heard} : Reports{})
                << "the game hears the end once";
            if (end.heard) {
                EXPECT_EQ(root->presentedViewController(), nullptr);
                EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
            }
            reset();
        }
    }
}

// A paid end from another channel while the bank plugin shows over the centre: the centre goes
// with the plugin on it, the game hears the end once, and the plugin's later result is heard by
// nobody.
TEST_F(PaymentEnds, APaidEndWhileTheBankPluginShowsTakesTheWholeCentreAway) {
    auto& plugin = bankcard::BankCardPlugin::shared();
    open();
    orderBy("btnWeixin", kPAYTYPE_WECHAT);
    orderBy("btnUnion", kPAYTYPE_UNIONPAY);
    ASSERT_TRUE(plugin.isShowing());
    purchasesdk::handleUrlCallback(messenger::MessengerApi::returnUrl(kMessengerId, 0));
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr)
        << "the centre is gone, not only the plugin";
    EXPECT_EQ(reports, (Reports{{kPAYEND_SUCCESS, ThirdPartPayMgr::defaultText(kPAYEND_SUCCESS)}}));
    EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
    plugin.finish("success");
    advance(1);
    EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
