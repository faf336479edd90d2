/*
 * Drives PurchaseWeb, the web screen pushed onto the start screen's navigation, against an
 * HttpTestServer. SetUp presents the start screen with a bag and gives the core the same bag, so
 * closing from the web screen has a payment to end. Tests push with push(), run the loop until
 * loading stops, then step past the push animation before checking the overlay, page, failure
 * flag, log and pay-end callback.
 */
#include <gtest/gtest.h>

#include "payment/ThirdPartPayMgr.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "payment/screens/PurchaseWeb.h"
#include "payment/widgets/V_loading.h"
#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "tests/payment_ui/PayUiFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ReplyGate.h"

namespace {

class WebScreen : public payuitest::PayUiFixture {
protected:
    void SetUp() override {
        PayUiFixture::SetUp();
        root = showRoot();
        testsupport::Reply page;
        page.body = "<html><body>收银台</body></html>";
        page.contentType = "text/html; charset=utf-8";
        server.route("GET", "/pay", page);
        start = PurchaseStartCtrl::getInstance();
        navigation = ui::NavigationController::create(start);
        navigation->setNavigationBarHidden(true);
        auto bag = makePayBag();
        (*bag)[kPARAM_VIEWCTRL] = controllerValue(navigation);
        start->setParamInfo(bag);
        root->presentViewController(navigation, false);
        ThirdPartPayMgr::getInstance()->payWithParam(bag, 0);  // the core holds the start bag
    }
    // Looks only at direct subviews for a V_loading, not deeper descendants.
    bool overlayOn(ui::View& view) {
        for (auto& sub : view.subviews())
            if (std::dynamic_pointer_cast<V_loading>(sub)) return true;
        return false;
    }
    void waitForLoad(ui::WebView& webView) {
        // Stops when loading ends or after five seconds; a timeout is not reported here, so the
        // checks that follow catch it.
        loop->runUntil([&] { return !webView.isLoading(); }, foundation::seconds(5));
    }
    // As the web channels do: the URL, then an animated push.
    std::shared_ptr<PurchaseWeb> push(const std::string& url) {
        auto web = PurchaseWeb::getInstance();
        web->setUrl(url);
        navigation->pushViewController(web, true);
        return web;
    }
    void finishPush() { advance(0.4); }

    testsupport::HttpTestServer server;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<PurchaseStartCtrl> start;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(WebScreen, LoadsThePageBehindTheOverlayAndLogsEachNavigation) {
    testsupport::Reply page;
    page.body = "<html><body>收银台</body></html>";
    page.contentType = "text/html; charset=utf-8";
    // The gate holds the reply so the overlay can be checked while the load is still running;
    // gate.open releases it.
    testsupport::ReplyGate gate;
    server.handle("GET", "/pay", gate.holding(page));

    auto web = push(server.url("/pay"));
    ASSERT_TRUE(web->webView);
    EXPECT_FALSE(web->webView->isHidden());
    // Runs the queued work so the navigation has started and logged before the checks.
    loop->runPending();
    EXPECT_TRUE(overlayOn(*web->webView)) << "the navigation shows the overlay";
    EXPECT_TRUE(foundation::Log::contains(server.url("/pay") + " 5"));
    gate.open();
    waitForLoad(*web->webView);
    finishPush();
    EXPECT_FALSE(overlayOn(*web->webView));
    EXPECT_EQ(web->webView->pageText(), "收银台");
    EXPECT_FALSE(web->lastFaile());
    ASSERT_EQ(server.requestCount(), 1u);
}

// A failed load sets lastFaile and clears the overlay; pushing the screen again reloads the page,
// and the flag stays set afterwards.
TEST_F(WebScreen, FailedLoadIsRememberedAndEveryLaterAppearanceReloads) {
    testsupport::HttpTestServer dead;
    std::string url = dead.url("/pay");
    // Stopping the server after taking its URL leaves an address where nothing answers, so the
    // load fails.
    dead.stop();
    auto web = push(url);
    loop->runPending();
    waitForLoad(*web->webView);
    finishPush();
    EXPECT_TRUE(web->lastFaile());
    EXPECT_FALSE(overlayOn(*web->webView));

    foundation::Log::clearCapture();
    web->back();  // two controllers: pops back to the start screen
    advance(0.5);
    EXPECT_EQ(navigation->topViewController(), start);
    navigation->pushViewController(web, true);
    finishPush();
    loop->runPending();
    EXPECT_TRUE(foundation::Log::contains(url + " 3")) << "a reload";
    waitForLoad(*web->webView);
    EXPECT_TRUE(web->lastFaile()) << "nothing clears it";
}

// Popping, setting a new URL and pushing the same instance again loads the new page rather than
// showing the old one.
TEST_F(WebScreen, NewUrlOnAReusedScreenLoadsAfresh) {
    testsupport::Reply other;
    other.body = "<html><body>第二页</body></html>";
    other.contentType = "text/html";
    server.route("GET", "/other", other);
    auto web = push(server.url("/pay"));
    loop->runPending();
    waitForLoad(*web->webView);
    finishPush();
    navigation->popViewControllerAnimated(false);
    web->setUrl(server.url("/other"));
    navigation->pushViewController(web, true);
    finishPush();
    loop->runPending();
    waitForLoad(*web->webView);
    EXPECT_EQ(web->webView->pageText(), "第二页");
}

// Alone in its stack the screen has nothing to pop back to, so back leaves one controller.
TEST_F(WebScreen, BackAloneInTheStackDoesNothing) {
    auto web = PurchaseWeb::getInstance();
    auto alone = ui::NavigationController::create(web);
    web->back();
    advance(0.5);
    EXPECT_EQ(alone->viewControllers().size(), 1u);
}

// Close ends the payment with kPAYEND_CLOSED reported once, a toast with the core's default text
// for that code, and the core instance gone.
TEST_F(WebScreen, CloseWithoutOrderIdEndsThePaymentAsClosed) {
    std::vector<int> codes;
    ThirdPartPayMgr::setPayEndCallback([&](int code, const std::string&) { codes.push_back(code); });
    auto web = push(server.url("/pay"));
    loop->runPending();
    waitForLoad(*web->webView);
    finishPush();
    web->closeBtnClicked(nullptr);
    // 0.31 carries the clock past the dismissal before the callback and toast are checked.
    advance(0.31);
    EXPECT_EQ(codes, std::vector<int>{kPAYEND_CLOSED});
    ASSERT_TRUE(ui::Toast::current());
    EXPECT_EQ(ui::Toast::current()->text(), ThirdPartPayMgr::defaultText(kPAYEND_CLOSED));
    EXPECT_FALSE(ThirdPartPayMgr::hasInstance());
}

}  // namespace
