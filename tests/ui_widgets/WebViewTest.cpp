/*
 * Tests WebView loading against a local HTTP test server. PageDelegate records each callback as a
 * string: "should", the URL and the navigation type as an integer; "start"; "finish" with the page
 * text; or "fail" with the error. The fixture loads with the cache ignored and runs the loop until
 * the delegate has recorded a finish or fail, or ten seconds pass. The tests cover redirects,
 * custom and telephone schemes, link taps, and a view released before its reply.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/WebView.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ReplyGate.h"
#include "tests/ui_widgets/WidgetFixture.h"

namespace {

using namespace ui;

struct PageDelegate : WebViewDelegate {
    std::vector<std::string> events;
    std::string refuse;  // a URL to refuse
    bool shouldStartLoadWithRequest(WebView&, const foundation::HttpRequest& request,
                                    WebViewNavigationType type) override {
        events.push_back("should " + request.url + " " + std::to_string(static_cast<int>(type)));
        // Only the exact URL in refuse is declined; every other one is allowed.
        return request.url != refuse;
    }
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView& w) override { events.push_back("finish " + w.pageText()); }
    void didFailLoadWithError(WebView&, const std::string& error) override {
        events.push_back("fail " + error);
    }
    bool ended() const {
        // rfind with position 0 matches only at the start, so this is a prefix test on the last
        // event.
        return !events.empty() &&
               (events.back().rfind("finish", 0) == 0 || events.back().rfind("fail", 0) == 0);
    }
};

testsupport::Reply page(const std::string& html) {
    testsupport::Reply reply;
    reply.body = html;
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

testsupport::Reply redirect(const std::string& to) {
    testsupport::Reply reply;
    // Only the redirect target is set; the body stays empty.
    reply.redirectTo = to;
    return reply;
}

class WebViewTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        web = WebView::create({0, 0, 334, 195});
        delegate = std::make_shared<PageDelegate>();
        web->setDelegate(delegate);
    }
    void load(const std::string& url) {
        foundation::HttpRequest request;
        request.url = url;
        // This policy is what makes the server see Cache-Control: no-cache, as the first test
        // checks.
        request.cachePolicy = foundation::HttpRequest::CachePolicy::ReloadIgnoringLocalCache;
        request.timeout = 10;
        web->loadRequest(request);
    }
    bool runUntilEnded() {
        // Returns whether the delegate ended before the ten-second limit.
        return loop->runUntil([this] { return delegate->ended(); }, foundation::seconds(10));
    }
    testsupport::HttpTestServer server;
    std::shared_ptr<WebView> web;
    std::shared_ptr<PageDelegate> delegate;
};

TEST_F(WebViewTest, LoadsAPageAndReportsStartAndFinishOnTheMainLoop) {
    server.route("GET", "/mall",
                 page("<html><head><title>t</title><style>p{}</style></head>"
                      "<body><h1>商城</h1>\n<p>欢迎 &amp; 再见</p><script>x()</script>"
                      "</body></html>"));
    load(server.url("/mall"));
    // loadRequest only queues work, and every delegate call happens on the main loop.
    EXPECT_TRUE(delegate->events.empty());  // nothing before the run loop turns
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"should " + server.url("/mall") + " 5",
                                                          "start", "finish 商城 欢迎 & 再见"}));
    ASSERT_TRUE(web->request());
    EXPECT_EQ(web->request()->url, server.url("/mall"));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->displayText(), "商城 欢迎 & 再见");
    ASSERT_TRUE(server.lastRequest());
    EXPECT_EQ(server.lastRequest()->header("Cache-Control"), "no-cache");

    // Reload asks again with the reload type.
    delegate->events.clear();
    web->reload();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(delegate->events.front(), "should " + server.url("/mall") + " 3");
}

TEST_F(WebViewTest, EveryRedirectHopAsksTheDelegate) {
    server.route("GET", "/a", redirect(server.url("/b")));
    server.route("GET", "/b", page("<body>done</body>"));
    load(server.url("/a"));
    ASSERT_TRUE(runUntilEnded());
    // start comes once, before the second hop is asked about, and finish follows the last hop.
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"should " + server.url("/a") + " 5", "start",
                                        "should " + server.url("/b") + " 5", "finish done"}));
    // request() ends at the URL the redirects led to.
    EXPECT_EQ(web->request()->url, server.url("/b"));
}

TEST_F(WebViewTest, RedirectToACustomSchemeRefusedByTheDelegateIsNotFollowed) {
    server.route("GET", "/pay", redirect("item:back"));
    delegate->refuse = "item:back";
    load(server.url("/pay"));
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"should " + server.url("/pay") + " 5", "start",
                                        "should item:back 5", "fail Frame load interrupted"}));
    // A refused custom-scheme redirect is neither followed nor handed to the application.
    EXPECT_TRUE(Application::shared().openedURLs().empty());
}

TEST_F(WebViewTest, RedirectToACustomSchemeAllowedFailsAsUnsupported) {
    server.route("GET", "/pay", redirect("myapp://result?code=0"));
    load(server.url("/pay"));
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(delegate->events.back(), "fail unsupported URL");
}

TEST_F(WebViewTest, FailureOnAClosedPort) {
    std::string url;
    {
        // The server is destroyed at the end of this block, so its URL points at a port with no
        // listener.
        testsupport::HttpTestServer closed;
        url = closed.url("/gone");
    }
    load(url);
    ASSERT_TRUE(runUntilEnded());
    // should, start, then fail with a non-empty error text.
    ASSERT_EQ(delegate->events.size(), 3u);
    EXPECT_EQ(delegate->events[1], "start");
    EXPECT_EQ(delegate->events[2].rfind("fail ", 0), 0u);
    EXPECT_GT(delegate->events[2].size(), 5u);  // an error text
}

TEST_F(WebViewTest, TelephoneUrlsGoToTheApplicationAndOtherSchemesFail) {
    struct Case {
        std::string url;
        std::vector<std::string> events;
        bool opened;
    } cases[] = {
        {"tel:4008001234", {"should tel:4008001234 5"}, true},
        {"telprompt://4008001234", {"should telprompt://4008001234 5"}, true},
        {"ftp://example.com/x", {"should ftp://example.com/x 5", "fail unsupported URL"}, false},
        {"item:back", {"should item:back 5", "fail unsupported URL"}, false},
    };
    for (const auto& c : cases) {
        // Each case starts with a fresh application, so openedURLs holds only that case's URL.
        Application::reset();
        delegate->events.clear();
        load(c.url);
        // Pending work is enough here: no case reaches the network.
        loop->runPending();
        // Telephone URLs are asked about and then handed to the application, with no start or
        // fail.
        EXPECT_EQ(delegate->events, c.events) << c.url;
        auto opened = Application::shared().openedURLs();
        EXPECT_EQ(!opened.empty() && opened.back() == c.url, c.opened) << c.url;
    }
    // A request without a URL does nothing at all.
    delegate->events.clear();
    // Not even the delegate is asked about a request without a URL.
    load("");
    loop->runPending();
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(WebViewTest, LinkTapNavigatesWithTheLinkType) {
    delegate->refuse = "item:back";
    web->simulateLinkTap("item:back");
    loop->runPending();
    // A link tap is asked about with its own navigation type. Refused, it never starts, and no
    // request is recorded.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"should item:back 0"}));
    EXPECT_FALSE(web->request());
}

TEST_F(WebViewTest, AWebViewGoneBeforeTheReplyHearsNothing) {
    testsupport::ReplyGate gate;
    // The gate holds the reply until open() is called.
    server.handle("GET", "/slow", gate.holding(page("<body>late</body>")));
    load(server.url("/slow"));
    loop->runPending();
    // should and start have already arrived while the reply is held.
    ASSERT_EQ(delegate->events.size(), 2u);
    web.reset();
    gate.open();
    // The predicate is never true, so the loop runs the full second to let the late reply arrive.
    loop->runUntil([] { return false; }, foundation::seconds(1));
    // The fixture still owns the delegate, so its events stay readable, and none were added after
    // the view went.
    EXPECT_EQ(delegate->events.size(), 2u);
}

}  // namespace
