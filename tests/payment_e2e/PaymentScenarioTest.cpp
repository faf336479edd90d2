/*
 * Runs end-to-end payment scenarios. A script file drives the simulator, whose evaluation commands
 * go through `ScriptingCore` with the reflection bridge and the SDK's methods registered. A server
 * peer answers order and card requests. `run` splits the file at checkpoint lines, runs each chunk
 * of commands, and then calls the matching check. The checks inspect the reports recorded from the
 * payment callback, toasts, alerts, the presented centre, peer requests, and weak handles that
 * show whether screens were freed. Tear-down clears alerts, loading overlays and the core, lets
 * the clock run, then destroys the engine singletons.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/scripting/EngineBindings.h"
#include "engine/scripting/ScriptEngineManager.h"
#include "engine/scripting/ScriptingCore.h"
#include "payment/ThirdPartPayMgr.h"
#include "payment/channels/AESTool.h"
#include "payment/purchasesdk.h"
#include "payment/screens/PurchaseGameCard.h"
#include "payment/screens/PurchaseMobileCard.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "payment/screens/PurchaseWeb.h"
#include "payment/widgets/CustomAlert.h"
#include "payment/widgets/O_loading_mgr.h"
#include "payment/widgets/V_loading.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "tests/support/PaymentServerPeer.h"
#include "tests/support/ProductResources.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/UiAppTest.h"

namespace {

// Runs a scenario file through the simulator; a "# checkpoint <name>" line hands control to
// the test, which looks at what the commands cannot see.
class PaymentScenario : public testsupport::UiAppTest {
protected:
    void SetUp() override {
        UiAppTest::SetUp();
        ASSERT_TRUE(testsupport::loadProductResources());
        foundation::Settings::instance().set("defaultHostPrefix", peer.prefix());
        ASSERT_TRUE(testsupport::useSandboxHome(home.path()));

        root = std::make_shared<ui::ViewController>();
        window = showWindow(root);

        auto* core = cocos2d::ScriptingCore::getInstance();
        // The reflection bridge is added as a register callback before the scripting core starts,
        // and the SDK's script methods are registered after it.
        core->addRegisterCallback(cocos2d::registerReflectionBridge);
        ASSERT_TRUE(core->start());
        purchasesdk::registerScriptMethods();
        // Every pay-end report the game would hear is recorded in `reports` for the checks.
        purchasesdk::setPaymentCallback([this](int code, const std::string& msg) {
            reports.push_back({code, msg});
        });
        // Evaluation commands from the scenario go to the scripting core. A failed evaluation
        // answers `script failed`, and a successful one answers an empty string.
        simulator.setEvalHook([](const std::string& script) -> std::string {
            return cocos2d::ScriptingCore::getInstance()->evalString(script) ? "" : "script failed";
        });
    }

    void TearDown() override {
        CustomAlert::removeAlert();
        O_loading_mgr::shared_mgr().removeAllLoading_main();
        ThirdPartPayMgr::freeInstance();
        purchasesdk::setPaymentCallback(nullptr);
        ui::Toast::dismissCurrent();
        // One second of clock lets the removals and dismissals above settle before the engine
        // singletons are destroyed.
        advance(1);
        cocos2d::ScriptEngineManager::destroyInstance();
        cocos2d::ScriptingCore::destroyInstance();
        cocos2d::Director::destroyInstance();
        cocos2d::FileUtils::destroyInstance();
        window.reset();
        UiAppTest::TearDown();
    }

    // Runs the file, calling the checkpoint of each "# checkpoint <name>" line on the way.
    void run(const std::string& name, const std::map<std::string, std::function<void()>>& checkpoints) {
        // Scenario files are read from `tests/scenarios` under the source directory.
        std::string path = std::string(VELLIMOR_SOURCE_DIR) + "/tests/scenarios/" + name;
        std::ifstream in(path);
        ASSERT_TRUE(in) << path;
        std::string line, chunk;
        int lineNo = 0, chunkStart = 1;
        std::vector<std::string> reached;
        // Runs the gathered lines as one script, labelled with the file name and the chunk's first
        // line number, then empties the chunk for the next part.
        auto flush = [&] {
            auto result = simulator.runScript(chunk, name + " (from line " + std::to_string(chunkStart) + ")");
            chunk.clear();
            return result;
        };
        while (std::getline(in, line)) {
            ++lineNo;
            const std::string marker = "# checkpoint ";
            // `rfind` from position 0 matches only when the line starts with the marker.
            if (line.rfind(marker, 0) == 0) {
                auto result = flush();
                // The commands before a checkpoint must all succeed before its check runs.
                ASSERT_TRUE(result) << result.message;
                std::string point = line.substr(marker.size());
                auto it = checkpoints.find(point);
                // A checkpoint line with no check in the map fails the run at once.
                ASSERT_NE(it, checkpoints.end()) << "no check for " << point;
                SCOPED_TRACE(point);
                it->second();
                reached.push_back(point);
                // The next chunk's label starts after the marker line, which is itself never run
                // as script.
                chunkStart = lineNo + 1;
                // A fatal assertion inside a check only leaves that lambda, so the run stops here
                // rather than driving the scenario on.
                if (::testing::Test::HasFatalFailure()) return;
                continue;
            }
            chunk += line + "\n";
        }
        // The lines after the last checkpoint run as a final chunk.
        auto result = flush();
        ASSERT_TRUE(result) << result.message;
        // Reaches are counted, so every check in the map must have been reached; a checkpoint met
        // twice would count twice.
        EXPECT_EQ(reached.size(), checkpoints.size()) << "every checkpoint was reached";
    }

    // The card data of a card request, decrypted with the key both ends derive.
    static std::string cardPlainText(const testsupport::RecordedRequest& request,
                                     const std::string& userId) {
        // The body must start with `orderid=` and contain `&data=`. The order id is the text
        // between them, and the key comes from `getMd5_16Bit_String` over the order id followed by
        // the user id. For example, order `G1001` with user `u1001` uses `G1001u1001`.
        const std::string& body = request.body;
        const std::string orderKey = "orderid=", dataKey = "&data=";
        const auto data = body.find(dataKey);
        // Any other body yields a marker text that no expected plain text matches.
        if (body.rfind(orderKey, 0) != 0 || data == std::string::npos) return "<not a card body>";
        const std::string orderId = body.substr(orderKey.size(), data - orderKey.size());
        return AESTool::decryptData(body.substr(data + dataKey.size()),
                                    AESTool::getMd5_16Bit_String(orderId + userId));
    }

    // The payment ended once with this report, its toast shows and the centre is gone.
    void expectEnded(int code, const std::string& message, const std::string& toast) {
        // Requires exactly one report with the given code and message, a toast with the given
        // text, nothing presented over the root and no core singleton.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], (std::pair<int, std::string>{code, message}));
        ASSERT_TRUE(ui::Toast::current());
        EXPECT_EQ(ui::Toast::current()->text(), toast);
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
    }

    // True when a direct subview of the view is a `V_loading` overlay; deeper subviews aren't
    // searched, and a null view has none.
    static bool overlayOn(const std::shared_ptr<ui::View>& view) {
        if (!view) return false;
        for (auto& sub : view->subviews())
            if (std::dynamic_pointer_cast<V_loading>(sub)) return true;
        return false;
    }

    testsupport::PaymentServerPeer peer;
    testsupport::TempDir home;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Window> window;
    sim::Simulator simulator;
    std::vector<std::pair<int, std::string>> reports;
};

// On the start screen only some channel buttons appear. Going back then reports `kPAYEND_CANCEL`
// with an empty message, shows no toast, frees the core and sends no order.
TEST_F(PaymentScenario, ScriptPaysAndBackCancelsAfterTheDismissal) {
    run("payment-cancel.scenario",
        {{"start-screen",
          [&] {
              // The four buttons that must be found; the next loop checks that the other four are
              // absent.
              for (const char* shown : {"btnAlipay", "btnWeixin", "btnYibao", "btnRecommend"})
                  EXPECT_TRUE(simulator.findView(shown)) << shown;
              for (const char* hidden : {"btnUnion", "btnMo9", "btnMobile", "btnGamecard"})
                  EXPECT_FALSE(simulator.findView(hidden)) << hidden;
              EXPECT_TRUE(root->presentedViewController());
              EXPECT_TRUE(reports.empty());
          }},
         {"cancelled", [&] {
              ASSERT_EQ(reports.size(), 1u);
              EXPECT_EQ(reports[0], (std::pair<int, std::string>{kPAYEND_CANCEL, ""}));
              EXPECT_FALSE(ui::Toast::current()) << "no toast on this path";
              EXPECT_FALSE(root->presentedViewController());
              EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
              EXPECT_TRUE(peer.orderRequests().empty());
          }}});
}

// The web cashier page is served and the order reply points at it. Closing the web screen must
// then end the payment and free both screens.
TEST_F(PaymentScenario, SecondWebChannelShowsThePageAndCloseEndsThePayment) {
    std::string pageUrl = peer.url("/yeepay/cashier");
    peer.servePage("/yeepay/cashier", "<html><body><h1>易宝收银台</h1></body></html>");
    // A successful order reply for type 7 with order id `Y1001` and the cashier page's address.
    peer.setOrderReply(testsupport::PaymentServerPeer::successReply(7, "Y1001", pageUrl));
    std::weak_ptr<PurchaseStartCtrl> startScreen;
    std::weak_ptr<PurchaseWeb> webScreen;
    run("payment-web-close.scenario",
        {{"order-sent",
          [&] {
              auto order = peer.lastOrderRequest();
              ASSERT_TRUE(order);
              // The order body sent must carry `channelid=7` and `&server=3`.
              EXPECT_NE(order->body.find("channelid=7"), std::string::npos) << order->body;
              EXPECT_NE(order->body.find("&server=3"), std::string::npos) << order->body;
              startScreen = PurchaseStartCtrl::getInstance();
              webScreen = PurchaseWeb::getInstance();
              EXPECT_EQ(webScreen.lock()->url(), pageUrl);
          }},
         {"page-loaded",
          [&] {
              auto web = webScreen.lock();
              ASSERT_TRUE(web);
              EXPECT_TRUE(foundation::Log::contains(pageUrl + " 5")) << "the navigation showed the overlay";
              EXPECT_FALSE(overlayOn(web->webView)) << "and the finished load removed it";
              EXPECT_TRUE(web->navigationController());
          }},
         {"closed", [&] {
              ASSERT_EQ(reports.size(), 1u);
              EXPECT_EQ(reports[0].first, kPAYEND_CLOSED);
              EXPECT_EQ(reports[0].second, ThirdPartPayMgr::defaultText(kPAYEND_CLOSED));
              ASSERT_TRUE(ui::Toast::current());
              EXPECT_EQ(ui::Toast::current()->text(), ThirdPartPayMgr::defaultText(kPAYEND_CLOSED));
              EXPECT_FALSE(root->presentedViewController());
              EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
              EXPECT_FALSE(startScreen.lock()) << "the start screen was freed";
              EXPECT_FALSE(webScreen.lock()) << "the web screen was freed";
          }}});
}

// With the peer stopped, the order can't be placed. An error alert opens inside the still
// presented centre, and no pay end is reported.
TEST_F(PaymentScenario, ServerDownShowsTheErrorAlertOverTheOpenCentre) {
    peer.stop();
    run("payment-server-down.scenario",
        {{"alert-shown",
          [&] {
              auto alert = CustomAlert::current();
              ASSERT_TRUE(alert);
              EXPECT_EQ(alert->type(), CustomAlert::kALERT_ERROR);
              EXPECT_TRUE(root->presentedViewController()) << "the centre stays open";
              EXPECT_TRUE(alert->isDescendantOf(*root->presentedViewController()->view()));
              bool called = false;
              // While an alert is up, another `alertTitle` call returns `false`, leaves the first
              // alert current and never calls its handler.
              EXPECT_FALSE(CustomAlert::alertTitle("", "second", 2, nullptr, [&](bool) { called = true; }));
              EXPECT_EQ(CustomAlert::current(), alert);
              EXPECT_FALSE(called);
              EXPECT_TRUE(reports.empty()) << "no pay-end report for -1";
          }},
         {"alert-gone", [&] {
              EXPECT_FALSE(CustomAlert::current());
              EXPECT_TRUE(root->presentedViewController());
              EXPECT_TRUE(ThirdPartPayMgr::hasInstance());
              EXPECT_TRUE(simulator.findView("btnAlipay")) << "the rebuilt panel can be used again";
          }}});
}

// Pays with a game card of type 6. The server's own success message becomes both the reported
// message and the toast.
TEST_F(PaymentScenario, GameCardOfTheSecondTypePaysAndShowsTheServersMessage) {
    peer.setOrderReply(testsupport::PaymentServerPeer::successReply(6, "G1001"));
    peer.setCardReply(R"({"status":"success","msg":"充值成功，50元已到账"})");
    std::weak_ptr<PurchaseGameCard> cardScreen;
    run("payment-gamecard-paid.scenario",
        {{"card-sent",
          [&] {
              auto order = peer.lastOrderRequest();
              ASSERT_TRUE(order);
              // The channel id in the order body is the one `channelIdForPayType(6)` answers for
              // the pay type, not necessarily 6 itself.
              EXPECT_NE(order->body.find("channelid=" +
                                         std::to_string(ThirdPartPayMgr::channelIdForPayType(6))),
                        std::string::npos)
                  << order->body;
              auto cards = peer.cardRequests();
              ASSERT_EQ(cards.size(), 1u);
              // The decrypted card data lists the user, the order id from the reply, the chosen
              // detail id, the amount, and the card number and password typed in the scenario.
              EXPECT_EQ(cardPlainText(cards[0], "u1001"),
                        "userid=u1001&orderid=G1001&detailid=2&paymoney=50"
                        "&paycardno=1234567890123456&paycardpwd=123456789");
              cardScreen = PurchaseGameCard::getInstance();
              EXPECT_TRUE(reports.empty()) << "reported only after the dismissal";
          }},
         {"paid", [&] {
              expectEnded(kPAYEND_SUCCESS, "充值成功，50元已到账", "充值成功，50元已到账");
              EXPECT_FALSE(cardScreen.lock()) << "the card screen was freed";
          }}});
}

// A game card type with many amounts starts with its card number row out of view, and paying works
// only after scrolling to it.
TEST_F(PaymentScenario, GameCardWithManyAmountsIsScrolledToItsRowsAndPays) {
    peer.setOrderReply(testsupport::PaymentServerPeer::successReply(6, "G3003"));
    peer.setCardReply(R"({"status":"success"})");
    run("payment-gamecard-many-amounts.scenario",
        {{"rows-below",
          [&] {
              auto form = PurchaseGameCard::getInstance()->gameCardContent;
              ASSERT_TRUE(form);
              EXPECT_EQ(form->type(), 4);
              const ui::Rect shown = form->contentScroll->bounds();
              // The scroll view starts at the top, and the number row's centre lies below its
              // visible bounds. Typing into that row therefore fails until the scenario scrolls.
              EXPECT_EQ(shown.minY(), 0) << "not scrolled yet";
              const ui::Rect row = form->viewCardNum->convertRectToView(form->viewCardNum->bounds(),
                                                                        form->contentScroll.get());
              EXPECT_GT(row.center().y, shown.maxY()) << "the number row is out of reach";
              EXPECT_FALSE(simulator.type("cardNumField", "1")) << "so typing into it fails";
          }},
         {"card-sent",
          [&] {
              auto cards = peer.cardRequests();
              ASSERT_EQ(cards.size(), 1u);
              EXPECT_EQ(cardPlainText(cards[0], "u1001"),
                        "userid=u1001&orderid=G3003&detailid=4&paymoney=500"
                        "&paycardno=1234567890123456&paycardpwd=12345678");
          }},
         {"paid", [&] {
              const std::string text = ThirdPartPayMgr::defaultText(kPAYEND_SUCCESS);
              expectEnded(kPAYEND_SUCCESS, text, text);
          }}});
}

// Card numbers and passwords of the wrong lengths raise an error alert and send nothing to the
// server.
TEST_F(PaymentScenario, WrongCardLengthsGetTheLengthAlertAndSendNothing) {
    auto refused = [&](const char* number, const char* password) {
        // Each refusal leaves an error alert inside the centre. The fields keep the typed texts,
        // and no request or report has gone out.
        auto alert = CustomAlert::current();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->type(), CustomAlert::kALERT_ERROR);
        auto form = PurchaseMobileCard::getInstance()->gameCardContent;
        ASSERT_TRUE(form);
        EXPECT_TRUE(alert->isDescendantOf(*root->presentedViewController()->view()));
        EXPECT_EQ(form->cardNumField->text(), number) << "the fields keep their texts";
        EXPECT_EQ(form->cardSecField->text(), password);
        EXPECT_TRUE(peer.requests().empty()) << "nothing is sent";
        EXPECT_TRUE(reports.empty());
    };
    run("payment-card-length.scenario",
        {{"password-refused", [&] { refused("123456789012345", "123456789012345678"); }},
         {"number-refused", [&] { refused("123456789012345", "123456789012345678"); }}});
    // After both refusals the card screen stays presented, so the player can try again.
    EXPECT_TRUE(root->presentedViewController()) << "the card screen stays for another try";
}

// Pays with a phone card of type 5 and checks the decrypted card data before the ending is
// verified.
TEST_F(PaymentScenario, PhoneCardOfTheSecondTypePays) {
    peer.setOrderReply(testsupport::PaymentServerPeer::successReply(5, "M2002"));
    peer.setCardReply(R"({"status":"success"})");
    run("payment-phonecard-second-type.scenario",
        {{"paid", [&] {
              auto cards = peer.cardRequests();
              ASSERT_EQ(cards.size(), 1u);
              // The data carries detail id 3, amount 100, and the 17-digit number and 18-digit
              // password typed in the scenario.
              EXPECT_EQ(cardPlainText(cards[0], "u1001"),
                        "userid=u1001&orderid=M2002&detailid=3&paymoney=100"
                        "&paycardno=12345678901234567&paycardpwd=123456789012345678");
              const std::string text = ThirdPartPayMgr::defaultText(kPAYEND_SUCCESS);
              expectEnded(kPAYEND_SUCCESS, text, text);
          }}});
}

// Going back from the game card screen to the start screen and then choosing the card again finds
// the same screen. It still has the chosen type and selected row, and no report or request has
// been made.
TEST_F(PaymentScenario, BackFromACardScreenKeepsTheChosenType) {
    std::weak_ptr<PurchaseGameCard> cardScreen;
    run("payment-card-back.scenario",
        {{"back-on-start",
          [&] {
              cardScreen = PurchaseGameCard::getInstance();
              auto navigation = PurchaseStartCtrl::getInstance()->navigationController();
              ASSERT_TRUE(navigation);
              EXPECT_EQ(navigation->topViewController(), PurchaseStartCtrl::getInstance());
              EXPECT_TRUE(reports.empty());
              EXPECT_FALSE(ui::Toast::current());
          }},
         {"type-kept", [&] {
              // The weak handle taken at the first checkpoint still locks, so the screen was kept
              // rather than rebuilt.
              auto screen = cardScreen.lock();
              ASSERT_TRUE(screen) << "the same screen, not rebuilt";
              EXPECT_EQ(PurchaseGameCard::getInstance(), screen);
              EXPECT_EQ(screen->gameCardContent->type(), 10);
              EXPECT_EQ(screen->gameCardList->indexPathForSelectedRow(), ui::IndexPath::forRow(4));
              EXPECT_TRUE(reports.empty());
              EXPECT_TRUE(peer.requests().empty());
          }}});
}

// Weak handles to the card screen, the start screen, and the card screen's list and form let the
// final check see that closing frees them all.
TEST_F(PaymentScenario, CloseOnACardScreenReportsTheCancelAfterTheDismissalAndReleasesAll) {
    std::weak_ptr<PurchaseMobileCard> cardScreen;
    std::weak_ptr<PurchaseStartCtrl> startScreen;
    std::weak_ptr<ui::View> list, form;
    run("payment-card-close.scenario",
        {{"card-screen",
          [&] {
              auto screen = PurchaseMobileCard::getInstance();
              cardScreen = screen;
              startScreen = PurchaseStartCtrl::getInstance();
              list = screen->gameCardList;
              form = screen->gameCardContent;
          }},
         {"dismissing",
          [&] {
              EXPECT_TRUE(reports.empty()) << "only once the centre has gone";
              EXPECT_FALSE(ui::Toast::current());
              EXPECT_TRUE(ThirdPartPayMgr::hasInstance());
          }},
         {"closed", [&] {
              // The cancel is reported with an empty message, while the toast shows the cancel
              // text.
              expectEnded(kPAYEND_CANCEL, "", "用户取消支付。");
              EXPECT_FALSE(cardScreen.lock()) << "the card screen was freed";
              EXPECT_FALSE(startScreen.lock()) << "the start screen was freed";
              EXPECT_FALSE(list.lock()) << "with its list";
              EXPECT_FALSE(form.lock()) << "and its form";
              EXPECT_TRUE(peer.requests().empty());
          }}});
}

}  // namespace
