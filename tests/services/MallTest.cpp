/*
 * Tests for the shangCheng mall and notice web views, which open over the engine view through the
 * fixture's mall object, with every page served by a local HTTP test server. WebViewsFixture
 * routes three pages and adds helpers. openMall goes through CreatShangChengWebViewWithURL and
 * returns the view the mall object now holds. hitAt and tapAt look up or send a tap in the engine
 * view's coordinates. Most tests open a view and drive the run loop with runUntil until a page or
 * log line arrives. They then check frames, superviews, the one shared activity indicator and the
 * mall's background image view.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/CCEAGLView.h"
#include "app/shangCheng.h"
#include "platform/foundation/Budgets.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ReplyGate.h"

namespace {

using servicestest::ServicesFixture;

// The heading and the text of this body come back from pageText as "Mall Gold coins", joined by
// one space, as the later tests check.
const char* kPage = "<html><body><h1>Mall</h1>Gold coins</body></html>";

class WebViewsFixture : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        server.route("GET", "/mall", reply(200, kPage));
        server.route("GET", "/notice", reply(200, "<p>Maintenance at noon</p>"));
        // /leave answers with a 302 redirect, which the close-address test uses to show that a
        // redirected main document closes the mall the same way a link does.
        server.route("GET", "/leave", reply(302, "", "text/html", "item:back"));
    }

    // Each coordinate is compared within 1e-9 rather than with ==, because scaled frames such as
    // 213.18309859154928 come from divisions and need not match a literal exactly. The actual rect
    // is printed with every failure.
    static void expectNear(const ui::Rect& actual, const ui::Rect& expected) {
        EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9) << actual.description();
        EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9) << actual.description();
        EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << actual.description();
        EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << actual.description();
    }
    // True only when the view is non-null and sits directly on the engine view. A removed view, or
    // one placed inside another view, gives false.
    bool onEngineView(const std::shared_ptr<ui::View>& view) const {
        return view && view->superview() == std::static_pointer_cast<ui::View>(engineView);
    }
    // Opens the mall and waits until its first page has come (or failed).
    std::shared_ptr<ui::WebView> openMall(const std::string& url) {
        // The result of the create call is only checked, not returned. The caller gets whatever
        // MyWebView holds afterwards, which is the view just opened.
        EXPECT_TRUE(shangCheng::CreatShangChengWebViewWithURL(url));
        return mall->MyWebView();
    }
    // What a tap at the point of the engine view would reach.
    std::shared_ptr<ui::View> hitAt(ui::Point point) { return engineView->hitTest(point); }
    // A tap at the point of the engine view, through the window; answers what took it.
    std::shared_ptr<ui::View> tapAt(ui::Point point) {
        // The point is converted from engine-view coordinates to window coordinates first, because
        // the tap is sent through the window.
        return window->sendTap(engineView->convertPointToView(point, window.get()));
    }

    testsupport::HttpTestServer server;
};

class Mall : public WebViewsFixture {};
class Notice : public WebViewsFixture {};

// The notice is 668 by 390 at (236.5, 141.5) for 1136 by 640 bounds. x and width scale with the
// width ratio, and y and height with the height ratio. For 1024 by 768 bounds, x = 236.5 × 1024 /
// 1136 ≈ 213.18 and height = 390 × 768 / 640 = 468. The 568 by 320 case is exactly half of the
// first.
TEST_F(Notice, FrameIsTheFixedRectangleScaledToTheEngineView) {
    const struct {
        ui::Rect bounds;
        ui::Rect frame;
    } cases[] = {
        {{0, 0, 1136, 640}, {236.5, 141.5, 668, 390}},
        {{0, 0, 568, 320}, {118.25, 70.75, 334, 195}},
        {{0, 0, 1024, 768}, {213.18309859154928, 169.8, 602.1408450704225, 468}},
    };
    for (const auto& c : cases) {
        expectNear(shangCheng::noticeFrame(c.bounds), c.frame);
    }
}

TEST_F(Notice, OpensOverTheEngineViewWithTheIndicatorInItsMiddle) {
    engineView->setFrame({0, 0, 1136, 640});
    ASSERT_TRUE(shangCheng::CreatGongGaoWebviewWithURL(server.url("/notice")));
    auto notice = mall->noticeWebView();
    ASSERT_TRUE(onEngineView(notice));
    // Opening a notice logs the engine view's bounds in this exact form, with six decimals per
    // value.
    EXPECT_TRUE(
        foundation::Log::contains("egvl.bounds = 0.000000,0.000000,1136.000000,640.000000"));
    expectNear(notice->frame(), {236.5, 141.5, 668, 390});
    EXPECT_EQ(notice->delegate(), mall);
    auto activity = mall->MyActivity();
    EXPECT_EQ(activity->superview(), notice);
    // 334 and 195 are half of the notice's 668 by 390, so the indicator sits in the middle of the
    // notice, in the notice's own coordinates.
    EXPECT_NEAR(activity->center().x, 334, 1e-9);
    EXPECT_NEAR(activity->center().y, 195, 1e-9);
    EXPECT_EQ(activity->style(), ui::ActivityIndicatorStyle::Gray);
    EXPECT_EQ(activity->color(), ui::Color::red());

    // The test waits on the page text rather than a fixed delay. The single request shows the
    // notice was loaded once.
    ASSERT_TRUE(runUntil([&] { return notice->pageText() == "Maintenance at noon"; }));
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_FALSE(activity->isAnimating()) << "a finished load stops the indicator";
    EXPECT_TRUE(onEngineView(notice)) << "a notice stays until the scripts close it";
}

TEST_F(Notice, RemoveClosesOnlyTheLatestAndIsHarmlessWhenRepeated) {
    // Removing with no notice open still answers true and leaves the engine view empty.
    EXPECT_TRUE(shangCheng::removeGongGaoWebView()) << "before any notice";
    EXPECT_EQ(engineView->subviews().size(), 0u);

    shangCheng::CreatGongGaoWebviewWithURL(server.url("/notice"));
    auto first = mall->noticeWebView();
    shangCheng::CreatGongGaoWebviewWithURL(server.url("/notice"));
    auto second = mall->noticeWebView();
    ASSERT_NE(first, second);

    // Only the notice the mall object last recorded is taken off. The earlier one stays on the
    // engine view, and a second remove finds nothing more to close.
    EXPECT_TRUE(shangCheng::removeGongGaoWebView());
    EXPECT_FALSE(second->superview());
    EXPECT_TRUE(onEngineView(first)) << "the earlier notice stays on the engine view";
    EXPECT_EQ(mall->noticeWebView(), second) << "the property still refers to the closed view";
    EXPECT_TRUE(shangCheng::removeGongGaoWebView());
    EXPECT_TRUE(onEngineView(first));
    EXPECT_EQ(engineView->subviews().size(), 1u);
}

TEST_F(Notice, OpeningANoticeForgetsTheMallBackground) {
    auto page = openMall(server.url("/mall"));
    auto background = mall->imageView();
    ASSERT_TRUE(background);
    shangCheng::CreatGongGaoWebviewWithURL(server.url("/notice"));
    // Opening a notice clears the mall's imageView reference. When the mall page then finishes
    // loading, it has no background to hide, so the old background stays visible.
    EXPECT_FALSE(mall->imageView());
    ASSERT_TRUE(runUntil([&] { return !page->pageText().empty(); }));
    EXPECT_FALSE(background->isHidden())
        << "that mall's background is no longer the one a finished load hides";
}

TEST_F(Mall, OpensFullSizeWithBackgroundBackButtonAndIndicator) {
    std::string url = server.url("/mall");
    auto page = openMall(url);
    ASSERT_TRUE(onEngineView(page));
    EXPECT_EQ(page->frame(), engineView->bounds());
    EXPECT_EQ(page->delegate(), mall);
    // The first log line is the URL with an "ios" prefix, and the engine view's 568 by 320 bounds
    // are logged as well.
    EXPECT_EQ(logIndex("ios" + url), 0);
    EXPECT_TRUE(foundation::Log::contains("0.000000,0.000000,568.000000,320.000000"));

    auto background = mall->imageView();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->superview(), page);
    EXPECT_EQ(background->frame(), engineView->bounds());
    ASSERT_TRUE(background->image()) << "the background is a plain bundle image";
    EXPECT_EQ(background->image()->name(), "res/tov/webView/webViewBg_ios");

    ASSERT_EQ(background->subviews().size(), 1u);
    auto back = std::dynamic_pointer_cast<ui::Button>(background->subviews()[0]);
    ASSERT_TRUE(back);
    // The back button is a 40 by 37.5 rect at the top-left corner of the background, raised to z
    // position 3.
    EXPECT_EQ(back->frame(), (ui::Rect{0, 0, 40, 37.5}));
    EXPECT_EQ(back->zPosition(), 3);
    ASSERT_TRUE(back->backgroundImage(ui::ControlStateNormal));
    EXPECT_EQ(back->backgroundImage(ui::ControlStateNormal)->name(),
              "res/tov/webView/webViewBack_ios");

    auto activity = mall->MyActivity();
    EXPECT_EQ(activity->superview(), page);
    // 284 and 160 are half of the 568 by 320 bounds the engine view has here.
    EXPECT_EQ(activity->center(), (ui::Point{284, 160})) << "the middle of the main screen";

    // The background takes the touches that fall on it, so the page under it gets none.
    EXPECT_EQ(hitAt({300, 200}), background);
    EXPECT_EQ(hitAt({20, 20}), back);
}

TEST_F(Mall, BackButtonClosesTheMallWhileTheBackgroundShows) {
    auto page = openMall(server.url("/mall"));
    // (10, 10) falls inside the back button's 40 by 37.5 rect. While the background is shown, a
    // tap there closes the mall page.
    auto taker = tapAt({10, 10});
    ASSERT_TRUE(taker);
    EXPECT_EQ(taker->identifier(), shangCheng::kBackButtonIdentifier);
    EXPECT_FALSE(page->superview());
    EXPECT_TRUE(foundation::Log::contains("1234567890-"));
}

TEST_F(Mall, FirstLoadedPageHidesTheBackgroundAndStopsTheIndicator) {
    // The reply is held so the running indicator can be seen before the page comes.
    testsupport::ReplyGate gate;
    // ReplyGate holds the response until open() is called, so the running indicator can be seen
    // while the navigation is still pending.
    server.handle("GET", "/held-mall", gate.holding(reply(200, kPage)));
    auto page = openMall(server.url("/held-mall"));
    auto activity = mall->MyActivity();
    ASSERT_TRUE(runUntil([&] { return activity->isAnimating(); }))
        << "an allowed navigation starts the indicator";
    gate.open();
    ASSERT_TRUE(runUntil([&] { return !page->isLoading() && !page->pageText().empty(); }));
    EXPECT_EQ(page->pageText(), "Mall Gold coins");
    EXPECT_TRUE(mall->imageView()->isHidden());
    EXPECT_FALSE(activity->isAnimating());
    // Once the background is hidden, a tap at the corner passes the back button and reaches the
    // page beneath.
    EXPECT_NE(hitAt({10, 10}), mall->imageView()->subviews()[0])
        << "the hidden back button takes no taps";
    EXPECT_EQ(hitAt({10, 10}), page);
}

TEST_F(Mall, PageLeavingForTheCloseAddressClosesTheMallInsteadOfNavigating) {
    auto page = openMall(server.url("/mall"));
    ASSERT_TRUE(runUntil([&] { return !page->pageText().empty(); }));

    // A link on the page.
    page->simulateLinkTap(shangCheng::kCloseAddress);
    // Tapping the close address takes the page off the engine view. Its request and text stay
    // those of /mall, which shows the navigation was cancelled, not followed.
    ASSERT_TRUE(runUntil([&] { return !page->superview(); }));
    EXPECT_EQ(page->request()->url, server.url("/mall")) << "the navigation did not happen";
    EXPECT_EQ(page->pageText(), "Mall Gold coins");

    // A redirect of the main document does the same.
    auto second = openMall(server.url("/leave"));
    ASSERT_TRUE(onEngineView(second));
    ASSERT_TRUE(runUntil([&] { return !second->superview(); }));
    // Only /mall and /leave reached the server; the redirect target was never requested from it.
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(Mall, FailedLoadKeepsTheBackgroundSoThePlayerCanLeave) {
    // The URL outlives the server made in the inner block, so by the time the mall opens it, no
    // server is behind it.
    std::string unreachable;
    {
        testsupport::HttpTestServer gone;
        unreachable = gone.url("/mall");
    }
    auto page = openMall(unreachable);
    // The mall's load-failure log line marks the end of the failed load. After it, the background
    // and its back button remain, so a tap can still close the mall.
    ASSERT_TRUE(runUntil([&] { return foundation::Log::contains("webView错误信息"); }));
    EXPECT_FALSE(mall->imageView()->isHidden());
    EXPECT_TRUE(mall->MyActivity()->isAnimating()) << "the indicator keeps turning";
    EXPECT_TRUE(onEngineView(page));
    auto taker = tapAt({10, 10});
    ASSERT_TRUE(taker);
    EXPECT_EQ(taker->identifier(), shangCheng::kBackButtonIdentifier);
    EXPECT_FALSE(page->superview());
}

TEST_F(Mall, ClosingRemovesOnlyTheLatestMall) {
    auto first = openMall(server.url("/mall"));
    auto second = openMall(server.url("/mall"));
    ASSERT_NE(first, second);
    // webViewBack with a null sender closes only the mall view opened last. The single indicator
    // has already moved into that second view.
    shangCheng::webViewBack(nullptr);
    EXPECT_FALSE(second->superview());
    EXPECT_TRUE(onEngineView(first));
    EXPECT_EQ(mall->MyActivity()->superview(), second)
        << "the one indicator lives in the most recently opened web view";
}

// A script that opens view after view without closing them: each kind keeps at most its budget
// open, the newest ones, and the oldest are closed with a line.
TEST_F(Mall, ViewsOpenedWithoutClosingStayWithinTheirBudget) {
    // Each kind opens ten times its budget, and afterwards exactly the newest budget views must
    // remain. With a budget of 3, 30 views are opened and only indices 27, 28 and 29 stay on the
    // engine view.
    const size_t budget = foundation::budget::kOpenWebViewsOfAKind;
    struct Kind {
        const char* name;
        std::function<std::shared_ptr<ui::WebView>()> open;
    } kinds[] = {
        {"mall",
         [&] {
             shangCheng::CreatShangChengWebViewWithURL(server.url("/mall"));
             return mall->MyWebView();
         }},
        {"notice",
         [&] {
             shangCheng::CreatGongGaoWebviewWithURL(server.url("/notice"));
             return mall->noticeWebView();
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // The subview list is copied before looping, because removeFromSuperview changes the list
        // being walked. This clears the views left by the previous kind.
        for (const auto& view : std::vector(engineView->subviews())) view->removeFromSuperview();
        foundation::Log::clearCapture();
        std::vector<std::shared_ptr<ui::WebView>> opened;
        for (size_t i = 0; i < 10 * budget; ++i) opened.push_back(kind.open());
        size_t open = 0;
        for (const auto& view : engineView->subviews())
            open += std::dynamic_pointer_cast<ui::WebView>(view) != nullptr;
        EXPECT_EQ(open, budget);
        for (size_t i = 0; i < opened.size(); ++i)
            EXPECT_EQ(onEngineView(opened[i]), i >= opened.size() - budget) << i;
        // The overflow must be reported by a line that names both the budget and the kind.
        EXPECT_TRUE(foundation::Log::contains(std::string("more than ") + std::to_string(budget) +
                                              " " + kind.name + " views are open"));
    }
    // Within the budget every one stays, the earlier ones under the latest.
    for (const auto& view : std::vector(engineView->subviews())) view->removeFromSuperview();
    auto first = openMall(server.url("/mall"));
    // Exactly budget malls are opened, so none is closed and the first is still on the engine
    // view.
    for (size_t i = 1; i < budget; ++i) openMall(server.url("/mall"));
    EXPECT_TRUE(onEngineView(first));
}

TEST_F(Mall, TextThatMakesNoUrlLoadsNothing) {
    // Spaces in the host and path keep this text from forming a URL.
    auto page = openMall("http://exa mple.com/ mall");
    ASSERT_TRUE(onEngineView(page)) << "the view is shown all the same";
    // The loop gets time to act before the checks that no request was made and the background
    // stays shown.
    advance(0.5);
    EXPECT_FALSE(page->request());
    EXPECT_FALSE(page->isLoading());
    EXPECT_FALSE(mall->imageView()->isHidden());
}

}  // namespace
