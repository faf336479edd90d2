/*
 * Exercises the Http client end to end against a local HttpTestServer, checking both what the
 * caller gets back and what the server actually received. Requests go through
 * Http::sendSynchronous, Http::perform or Http::sendAsynchronous. The synchronous call gives the
 * body as an optional: std::nullopt when the transfer fails or the request is refused, but the
 * body, even an empty one, whenever any status came back. Each test or case makes its own server,
 * so requestCount and requests() see only that traffic. The asynchronous tests install a RunLoop
 * driven by a ManualClock as the main loop and clear it at the end, because completions are
 * delivered through that loop.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/Http.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/HttpTestServer.h"

using namespace foundation;
using testsupport::HttpTestServer;
using testsupport::Reply;

namespace {

// Reply with a status and a literal body; tests that need headers or a delay set them on the
// returned copy before routing it.
Reply text(int status, std::string body) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Reply carrying only a redirect target; the redirect tests pass relative paths such as "/middle",
// absolute URLs and a non-http URL.
Reply redirect(int status, std::string to) {
    Reply r;
    r.status = status;
    r.redirectTo = std::move(to);
    return r;
}

// POST with a body and nothing else set, so timeout, cache policy, redirect limit and body limit
// keep their HttpRequest defaults unless a test changes them.
HttpRequest post(std::string url, std::string body) {
    HttpRequest req;
    req.method = "POST";
    req.url = std::move(url);
    req.body = std::move(body);
    return req;
}

}  // namespace

// The query stays in the URL the response reports and reaches the server as "x=1", and the header
// sent as "X-Order" is found under "x-order", so header lookup ignores case.
TEST(HttpTest, GetAnswersBodyStatusAndHeaders) {
    HttpTestServer server;
    Reply r = text(200, "{\"status\":\"success\"}");
    r.headers = {{"X-Order", "A1"}};
    server.route("GET", "/order", r);

    HttpRequest req;
    req.url = server.url("/order?x=1");
    HttpResponse resp;
    auto body = Http::sendSynchronous(req, &resp);
    EXPECT_EQ(body, "{\"status\":\"success\"}");
    EXPECT_TRUE(resp.transportOk);
    EXPECT_EQ(resp.status, 200);
    EXPECT_EQ(resp.header("x-order"), "A1");
    EXPECT_EQ(resp.url, server.url("/order?x=1"));
    EXPECT_TRUE(resp.error.empty());
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.lastRequest()->method, "GET");
    EXPECT_EQ(server.lastRequest()->query, "x=1");
}

// A POST without a Content-Type gets the form encoding, and one given by the caller is kept
// whatever the case of its name; a plain request carries neither Cache-Control nor Expect.
TEST(HttpTest, PostBodyGetsTheFormContentTypeUnlessOneIsGiven) {
    HttpTestServer server;
    server.route("POST", "/p", text(200, "ok"));

    auto plain = post(server.url("/p"), "admincode=106&userid=(null)&typeid=3&kindid=203");
    // A stale length from the caller must not cut or stall the body.
    plain.setHeader("Content-Length", "999");
    EXPECT_EQ(Http::sendSynchronous(plain), "ok");
    auto seen = *server.lastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "admincode=106&userid=(null)&typeid=3&kindid=203");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
    // The server sees the real body length, 47 bytes for this body, not the 999 the caller set.
    EXPECT_EQ(seen.header("Content-Length"), std::to_string(plain.body.size()));
    EXPECT_FALSE(seen.header("Cache-Control"));
    EXPECT_FALSE(seen.header("Expect"));

    auto json = post(server.url("/p"), "{}");
    // The lower-case name still counts as a caller-given Content-Type, so the form default is not
    // applied over it.
    json.setHeader("content-type", "application/json");
    EXPECT_EQ(Http::sendSynchronous(json), "ok");
    seen = *server.lastRequest();
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
}

TEST(HttpTest, ReloadIgnoringCacheAsksForAFreshReply) {
    HttpTestServer server;
    server.route("POST", "/index.php/PaySdk/Getsafeorder/getpayorder.php", text(200, "{}"));
    auto req = post(server.url("/index.php/PaySdk/Getsafeorder/getpayorder.php"), "userid=u1");
    req.cachePolicy = HttpRequest::CachePolicy::ReloadIgnoringLocalCache;
    req.timeout = 10.0;
    EXPECT_EQ(Http::sendSynchronous(req), "{}");
    auto seen = *server.lastRequest();
    EXPECT_EQ(seen.header("Cache-Control"), "no-cache");
    EXPECT_EQ(seen.header("Pragma"), "no-cache");
}

TEST(HttpTest, ErrorStatusWithABodyStillAnswersTheBody) {
    HttpTestServer server;
    // An empty method lets the route answer whatever method arrives: POST here, and GET or PUT in
    // the redirect tests.
    server.route("", "/fail", text(500, "{\"status\":\"success\",\"orderid\":\"X\"}"));
    server.route("", "/empty", text(404, ""));
    HttpResponse resp;
    // Status 500 is still a completed transfer: the body comes back and transportOk stays true;
    // only a failed or refused transfer gives nullopt.
    EXPECT_EQ(Http::sendSynchronous(post(server.url("/fail"), "a=1"), &resp),
              "{\"status\":\"success\",\"orderid\":\"X\"}");
    EXPECT_EQ(resp.status, 500);
    EXPECT_TRUE(resp.transportOk);
    // An error status with an empty body answers an empty string, not nullopt, so callers can tell
    // "no body" from "no reply".
    EXPECT_EQ(Http::sendSynchronous(post(server.url("/empty"), "a=1"), &resp), "");
    EXPECT_EQ(resp.status, 404);
}

TEST(HttpTest, ServerThatNeverAnswersTimesOut) {
    HttpTestServer server;
    // The server takes the request but never replies; the count of 1 below shows it was reached,
    // so the failure comes from the 1 second timeout and not from connecting.
    server.setNeverAnswer(true);
    auto req = post(server.url("/slow"), "a=1");
    req.timeout = 1.0;
    HttpResponse resp;
    EXPECT_EQ(Http::sendSynchronous(req, &resp), std::nullopt);
    EXPECT_FALSE(resp.transportOk);
    EXPECT_NE(resp.error.find("timed out"), std::string::npos) << resp.error;
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST(HttpTest, UnreachableServerIsATransportFailure) {
    std::string url;
    {
        // The server is destroyed at the end of this block, so its port no longer listens and the
        // URL points nowhere; the error text must name that URL.
        HttpTestServer gone;
        url = gone.url("/x");
    }
    HttpResponse resp;
    EXPECT_EQ(Http::sendSynchronous(post(url, "a=1"), &resp), std::nullopt);
    EXPECT_FALSE(resp.transportOk);
    EXPECT_NE(resp.error.find(url), std::string::npos) << resp.error;
}

TEST(HttpTest, RedirectsAreFollowedAsBrowsersDo) {
    // Each row gives the redirect status, the first method, the method the request to /middle must
    // arrive with, and whether the body and its Content-Type go along: 301, 302 and 303 turn a
    // POST into a bodiless GET, 307 and 308 keep it, and 302 leaves a PUT as it is.
    struct Case {
        int status;
        std::string method;
        std::string expectedMethod;
        bool bodyKept;
    } cases[] = {
        {301, "POST", "GET", false}, {302, "POST", "GET", false}, {303, "POST", "GET", false},
        {307, "POST", "POST", true}, {308, "POST", "POST", true}, {302, "PUT", "PUT", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.method);
        HttpTestServer server;
        // The relative target is resolved against the request's URL; the hook below hears it as
        // server.url("/middle").
        server.route("", "/start", redirect(c.status, "/middle"));
        server.route("", "/middle", redirect(302, server.url("/end")));  // absolute this time
        server.route("", "/end", text(200, "arrived"));
        auto req = post(server.url("/start"), "a=1");
        req.method = c.method;
        req.setHeader("X-Keep", "yes");
        std::vector<std::string> hops;
        // Records each hop and allows it; returning true is what lets the client go on.
        req.willRedirect = [&](const std::string& url) {
            hops.push_back(url);
            return true;
        };
        HttpResponse resp;
        EXPECT_EQ(Http::sendSynchronous(req, &resp), "arrived");
        EXPECT_EQ(resp.url, server.url("/end"));
        // The hook hears each hop as an absolute URL, in order, and resp.url reports the last one,
        // not the first.
        EXPECT_EQ(hops, (std::vector<std::string>{server.url("/middle"), server.url("/end")}));
        auto all = server.requests();
        // Three requests, to /start, /middle and /end; all[1] is the first redirected one, where
        // the change of method shows.
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[1].method, c.expectedMethod);
        EXPECT_EQ(all[1].body, c.bodyKept ? "a=1" : "");
        EXPECT_EQ(all[1].header("Content-Type").has_value(), c.bodyKept);
        // A header the caller set survives both hops.
        EXPECT_EQ(all[2].header("X-Keep"), "yes");
    }
}

// Three ways a redirect chain ends without a body, each giving nullopt and an error describing it.
TEST(HttpTest, RedirectStopsWhenRefusedUnsupportedOrEndless) {
    HttpTestServer server;
    server.route("", "/ask", redirect(302, "/target"));
    server.route("", "/target", text(200, "never"));
    server.route("", "/ftp", redirect(302, "ftp://127.0.0.1/file"));
    server.route("", "/loop", redirect(302, "/loop"));

    HttpRequest refused;
    refused.url = server.url("/ask");
    // A hook returning false stops the chain: the error names the refused target, and /target is
    // never fetched.
    refused.willRedirect = [](const std::string&) { return false; };
    HttpResponse resp;
    EXPECT_EQ(Http::sendSynchronous(refused, &resp), std::nullopt);
    EXPECT_NE(resp.error.find(server.url("/target")), std::string::npos) << resp.error;

    // The hop hook hears of a non-http hop too; even when it accepts, nothing is fetched.
    HttpRequest ftp;
    ftp.url = server.url("/ftp");
    std::vector<std::string> asked;
    ftp.willRedirect = [&](const std::string& url) {
        asked.push_back(url);
        return true;
    };
    EXPECT_EQ(Http::sendSynchronous(ftp, &resp), std::nullopt);
    EXPECT_NE(resp.error.find("unsupported URL \"ftp://127.0.0.1/file\""), std::string::npos)
        << resp.error;
    EXPECT_EQ(asked, std::vector<std::string>{"ftp://127.0.0.1/file"});

    HttpRequest endless;
    endless.url = server.url("/loop");
    // With maxRedirects 3 the client follows three hops and fails on the fourth redirect reply, so
    // /loop is requested four times: the first request plus three redirects.
    endless.maxRedirects = 3;
    EXPECT_EQ(Http::sendSynchronous(endless, &resp), std::nullopt);
    EXPECT_NE(resp.error.find("too many redirects"), std::string::npos) << resp.error;
    EXPECT_EQ(server.requestCount(), 2u + 4u);  // /ask, /ftp, then /loop four times
}

// Every case is refused before any connection, which the final count of zero server requests
// shows.
TEST(HttpTest, OnlyHttpAndHttpsAreFetchedAndRequestsCannotBeRewritten) {
    HttpTestServer server;
    server.route("", "/x", text(200, "ok"));
    // Non-http schemes, even ftp at the live server's port, an empty URL, a raw space in the path,
    // a header value with CR LF and a method holding a request line; the last two would put extra
    // lines into the request head if sent as given.
    struct Case {
        std::string url, method, headerValue;
    } cases[] = {
        {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/x", "GET", "v"},
        {"file:///etc/passwd", "GET", "v"},
        {"tel:4008123456", "GET", "v"},
        {"", "GET", "v"},
        {server.url("/a b"), "GET", "v"},
        {server.url("/x"), "GET", "v\r\nX-Injected: 1"},
        {server.url("/x"), "GET /x HTTP/1.1\r\n", "v"},
    };
    for (const auto& c : cases) {
        HttpRequest req;
        req.url = c.url;
        req.method = c.method;
        req.setHeader("X-Value", c.headerValue);
        HttpResponse resp;
        EXPECT_EQ(Http::sendSynchronous(req, &resp), std::nullopt) << c.url;
        EXPECT_FALSE(resp.transportOk);
        EXPECT_FALSE(resp.error.empty());
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(HttpTest, AsynchronousCompletionArrivesOnTheRunLoop) {
    auto clock = std::make_shared<ManualClock>();
    auto loop = std::make_shared<RunLoop>(clock);
    // Completions are posted to the main loop, so it must be set before sendAsynchronous; it is
    // cleared at the end so later tests start without it.
    RunLoop::setMain(loop);
    HttpTestServer server;
    Reply slow = text(200, "MMmMMMMMMMMMMMMMMMMMWWWWWWWWWWWWWWWWWWW");
    // The 0.2 s delay is real time on the server side, so the completion cannot be there before
    // the loop runs.
    slow.delaySeconds = 0.2;
    server.route("POST", "/UserInsurerecord/setinsurerecord", slow);

    std::optional<HttpResponse> got;
    std::thread::id completionThread;
    int timerFired = 0;
    // A timer 30 virtual seconds out, which would fire if waiting for the reply moved the
    // ManualClock forward.
    loop->schedule(seconds(30), [&] { ++timerFired; });
    Http::sendAsynchronous(post(server.url("/UserInsurerecord/setinsurerecord?"), "admincode=106"),
                           [&](const HttpResponse& r) {
                               got = r;
                               completionThread = std::this_thread::get_id();
                           });
    EXPECT_FALSE(got);  // returns at once
    // True means the completion ran while the loop was run, within the 60 second bound.
    EXPECT_TRUE(loop->runUntil([&] { return got.has_value(); }, seconds(60)));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, "MMmMMMMMMMMMMMMMMMMMWWWWWWWWWWWWWWWWWWW");
    // The callback ran on this thread, the one running the loop, not on the thread doing the
    // transfer.
    EXPECT_EQ(completionThread, std::this_thread::get_id());
    // Virtual time stood still while the request was out: the 30 s timer has not fired.
    EXPECT_EQ(clock->now(), Duration(0));
    EXPECT_EQ(timerFired, 0);

    // A request refused at once completes through the loop as well.
    std::optional<HttpResponse> refused;
    HttpRequest bad;
    bad.url = "ftp://x/";
    Http::sendAsynchronous(bad, [&](const HttpResponse& r) { refused = r; });
    EXPECT_TRUE(loop->runUntil([&] { return refused.has_value(); }, seconds(1)));
    EXPECT_FALSE(refused->transportOk);
    RunLoop::setMain(nullptr);
}

// A request body over its limit (a script's text in a notice form, say) is never sent and never
// handed to a worker that would keep it for the whole time-out: the failure is there at once.
TEST(HttpTest, RequestBodiesOverTheirLimitAreRefusedBeforeAnyTransfer) {
    auto clock = std::make_shared<ManualClock>();
    auto loop = std::make_shared<RunLoop>(clock);
    RunLoop::setMain(loop);
    HttpTestServer server;
    server.route("POST", "/form", text(200, "ok"));
    // The default body limit; each case also sets maxRequestBodyBytes on the request itself.
    const size_t limit = HttpRequest::kRequestBodyLimit;
    // Each row gives a body size, the limit put on the request and whether it goes out: a body
    // equal to its limit, 100 of 100, is sent, while 101 over 100 or the default limit plus one is
    // refused.
    const struct {
        const char* what;
        size_t bodyBytes;
        size_t requestLimit;
        bool sent;
    } cases[] = {
        {"at a limit of the request's own", 100, 100, true},
        {"one byte over the default limit", limit + 1, limit, false},
        {"far over the default limit", 64 * limit, limit, false},
        {"over a limit of the request's own", 101, 100, false},
    };
    for (const auto& c : cases) {
        for (bool async : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (async ? ", asynchronous" : ", synchronous"));
            // All passes share one server, so its record is cleared to make the count per case.
            server.clearRequests();
            HttpRequest request = post(server.url("/form"), std::string(c.bodyBytes, 'a'));
            request.maxRequestBodyBytes = c.requestLimit;
            std::optional<HttpResponse> got;
            // Capture is cleared so Log::contains sees only this case's message.
            Log::clearCapture();
            if (async) {
                Http::sendAsynchronous(std::move(request), [&](const HttpResponse& r) { got = r; });
                // For a refused body the completion is already queued when sendAsynchronous
                // returns, so running what is pending is enough; a sent body has to wait for the
                // server.
                if (!c.sent)
                    loop->runPending();  // refused before sendAsynchronous returned
                else
                    EXPECT_TRUE(loop->runUntil([&] { return got.has_value(); }, seconds(60)));
            } else {
                // Http::perform gives the HttpResponse itself, refused or not, so got is set on
                // this path too.
                got = Http::perform(request);
            }
            ASSERT_TRUE(got);
            EXPECT_EQ(got->transportOk, c.sent) << got->error;
            EXPECT_EQ(server.requestCount(), c.sent ? 1u : 0u);
            if (!c.sent) {
                // The error names the limit that applied, 100 or the default; the log names the
                // body's own size, such as 101 for the last row.
                EXPECT_NE(got->error.find("larger than its limit of " +
                                          std::to_string(c.requestLimit) + " bytes; not sent"),
                          std::string::npos)
                    << got->error;
                EXPECT_TRUE(Log::contains("http: the request body of " +
                                          std::to_string(c.bodyBytes) + " bytes is larger"));
            }
        }
    }
    RunLoop::setMain(nullptr);
}
