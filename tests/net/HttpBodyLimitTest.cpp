/*
 * Checks that HTTP reply bodies are cut off at a per-request limit while they stream in, through
 * the synchronous call, the asynchronous call and a web view page load. Each case routes a canned
 * Reply on a local HttpTestServer, sends a request with maxBodyBytes set, and reads back the
 * HttpResponse: transportOk, error text, bodyOverLimit, receivedBodyBytes and body. The helpers
 * build replies with a declared Content-Length, chunked transfer, or both, and failedOverLimit
 * recognises the over-limit failure by its error text. Requests that set no limit are held to
 * HttpRequest::kReplyBodyLimit, and web pages to kPageBodyLimit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Http.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/WebView.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ManualLoopTest.h"

namespace {

using foundation::Http;
using foundation::HttpRequest;
using foundation::HttpResponse;
using testsupport::Reply;

// 64 × 1024 = 65536 bytes, which is exactly 16 pieces of 4096, so the chunk cases below land on
// the limit (16 pieces) or one piece past it (17).
constexpr size_t kLimit = 64 * 1024;

// Fills a Reply that serves piece; declared becomes the Content-Length when present, chunked
// selects chunked transfer, and chunks is the piece count, where the cases named endless pass 0
// with chunked set.
Reply streamed(std::string piece, std::optional<size_t> declared, bool chunked, size_t chunks) {
    Reply reply;
    reply.body = std::move(piece);
    reply.declaredLength = declared;
    reply.chunked = chunked;
    reply.chunks = chunks;
    return reply;
}

// A reply whose Content-Length is past any integer a client could hold.
Reply declaringBeyondAnyNumber(std::string body) {
    Reply reply;
    reply.body = std::move(body);
    reply.headers = {{"Content-Length", "184467440737095516160000"}};
    return reply;
}

// Each request carries a small form body and a 10-second timeout, which bounds every case; limit
// becomes maxBodyBytes.
HttpRequest post(const std::string& url, size_t limit) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = "a=1";
    request.timeout = 10;
    request.maxBodyBytes = limit;
    return request;
}

// Both a failed transport and the phrase in error are needed, so a failure with any other message
// does not match.
bool failedOverLimit(const HttpResponse& r) {
    return !r.transportOk && r.error.find("larger than its limit") != std::string::npos;
}

// Whatever a reply declares or streams, no more than kLimit bytes may be taken in. Over-limit
// cases expect no body at all, not a truncated one; fitting cases expect the exact size, e.g. 16
// chunks of 4096 give 65536, which equals kLimit and still fits.
TEST(HttpBodyLimit, BodiesStopAtTheirLimitWhileTheyArrive) {
    const std::string piece(4096, 'x');
    struct Case {
        const char* name;
        Reply reply;
        bool overLimit;
        size_t bodySize;  // when the body fits
    } cases[] = {
        {"declared one byte over", streamed(piece, kLimit + 1, false, 0), true, 0},
        {"declared a terabyte", streamed(piece, size_t{1} << 40, false, 0), true, 0},
        {"declared beyond any number", declaringBeyondAnyNumber(piece), true, 0},
        {"chunks past the limit", streamed(piece, std::nullopt, true, kLimit / 4096 + 1), true, 0},
        {"endless chunks", streamed(piece, std::nullopt, true, 0), true, 0},
        {"declared exactly the limit", streamed(piece, kLimit, false, 0), false, kLimit},
        {"chunks up to exactly the limit", streamed(piece, std::nullopt, true, kLimit / 4096),
         false, kLimit},
        {"a small plain reply", streamed("{}", std::nullopt, false, 0), false, 2},
    };
    testsupport::HttpTestServer server;
    // One server serves every case; each case routes /reply again before sending, so each request
    // sees that case's reply.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("POST", "/reply", c.reply);
        HttpResponse response;
        auto body = Http::sendSynchronous(post(server.url("/reply"), kLimit), &response);
        // Checked for every case, the endless ones included: reading stops by kLimit.
        EXPECT_LE(response.receivedBodyBytes, kLimit);
        EXPECT_EQ(response.bodyOverLimit, c.overLimit);
        if (c.overLimit) {
            EXPECT_EQ(body, std::nullopt);
            EXPECT_TRUE(failedOverLimit(response)) << response.error;
            EXPECT_TRUE(response.body.empty());
        } else {
            ASSERT_TRUE(body.has_value()) << response.error;
            EXPECT_EQ(body->size(), c.bodySize);
            EXPECT_EQ(response.receivedBodyBytes, c.bodySize);
            EXPECT_EQ(response.body, *body) << "the response handed back keeps the body too";
        }
    }
    // A declared length is refused before any of the body is taken in.
    server.route("POST", "/reply", streamed(piece, kLimit * 4, false, 0));
    HttpResponse declared;
    Http::sendSynchronous(post(server.url("/reply"), kLimit), &declared);
    EXPECT_TRUE(failedOverLimit(declared));
    // Zero bytes received shows the refusal came from the header alone: 4 × 65536 = 262144 is
    // declared and nothing of the body is read.
    EXPECT_EQ(declared.receivedBodyBytes, 0u);
}

// A request that never sets maxBodyBytes starts at kReplyBodyLimit, and an endless chunked reply
// of 16384-byte pieces is cut off within it. receivedBodyBytes above zero shows the body was being
// read rather than refused from a header.
TEST(HttpBodyLimit, EveryRequestHasTheReplyLimitUnlessItAsksForAnother) {
    testsupport::HttpTestServer server;
    server.route("", "/endless", streamed(std::string(16384, 'y'), std::nullopt, true, 0));
    HttpRequest plain;
    plain.url = server.url("/endless");
    plain.timeout = 10;
    EXPECT_EQ(plain.maxBodyBytes, HttpRequest::kReplyBodyLimit);
    HttpResponse response;
    EXPECT_EQ(Http::sendSynchronous(plain, &response), std::nullopt);
    EXPECT_TRUE(failedOverLimit(response)) << response.error;
    EXPECT_LE(response.receivedBodyBytes, HttpRequest::kReplyBodyLimit);
    EXPECT_GT(response.receivedBodyBytes, 0u);

    // A HEAD reply declares the length of a body it does not send.
    server.route("HEAD", "/big", streamed("z", HttpRequest::kReplyBodyLimit * 2, false, 0));
    // head copies plain, so it keeps the default limit; the expected empty string shows that a
    // declared length of twice that limit does not fail a HEAD request.
    HttpRequest head = plain;
    head.method = "HEAD";
    head.url = server.url("/big");
    EXPECT_EQ(Http::sendSynchronous(head, &response), "");
}

// ManualLoopTest supplies loop, which these tests pump by hand until a callback arrives.
class AsyncBodyLimit : public testsupport::ManualLoopTest {};

TEST_F(AsyncBodyLimit, AnAsynchronousReplyOverItsLimitCompletesAsAFailure) {
    testsupport::HttpTestServer server;
    server.route("POST", "/notice", streamed(std::string(4096, 'n'), std::nullopt, true, 0));
    std::optional<HttpResponse> done;
    // The completion writes into done by reference; runUntil pumps the loop until done is set or
    // 10 seconds pass, and the ASSERT stops the test if it never came.
    Http::sendAsynchronous(post(server.url("/notice"), kLimit),
                           [&](const HttpResponse& r) { done = r; });
    ASSERT_TRUE(loop->runUntil([&] { return done.has_value(); }, foundation::seconds(10)));
    EXPECT_TRUE(failedOverLimit(*done)) << done->error;
    EXPECT_LE(done->receivedBodyBytes, kLimit);
}

// Records each delegate callback in order so a test can require exactly one outcome per load.
struct PageEvents : ui::WebViewDelegate {
    std::vector<std::string> events;
    void webViewDidFinishLoad(ui::WebView&) override { events.push_back("finish"); }
    void didFailLoadWithError(ui::WebView&, const std::string& error) override {
        events.push_back("fail " + error);
    }
};

class WebPageLimit : public testsupport::ManualLoopTest {};

// A page may be larger than a server reply, but never endless.
TEST_F(WebPageLimit, PagesHaveTheLargerLimitAndAnEndlessPageFailsToLoad) {
    testsupport::HttpTestServer server;
    const std::string piece = "<p>" + std::string(65530, 'w') + "</p>";
    // Each piece is 3 + 65530 + 4 = 65537 bytes; two pieces more than fit in kReplyBodyLimit make
    // /big larger than a reply may be, so it loading shows pages use a larger limit.
    const size_t bigPieces = HttpRequest::kReplyBodyLimit / piece.size() + 2;
    server.route("GET", "/big", streamed(piece, std::nullopt, true, bigPieces));
    server.route("GET", "/endless", streamed(piece, std::nullopt, true, 0));
    struct Case {
        const char* path;
        bool loads;
    } cases[] = {{"/big", true}, {"/endless", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh web view and delegate per case keep one load's events out of the other's.
        auto web = ui::WebView::create({0, 0, 334, 195});
        auto delegate = std::make_shared<PageEvents>();
        web->setDelegate(delegate);
        HttpRequest request;
        request.url = server.url(c.path);
        request.timeout = 30;
        web->loadRequest(request);
        ASSERT_TRUE(
            loop->runUntil([&] { return !delegate->events.empty(); }, foundation::seconds(30)));
        // Exactly one event: a load must not both finish and fail.
        ASSERT_EQ(delegate->events.size(), 1u);
        if (c.loads) {
            EXPECT_EQ(delegate->events[0], "finish");
        } else {
            // The failure names kPageBodyLimit, not kReplyBodyLimit, which shows the page limit is
            // the one applied.
            EXPECT_NE(delegate->events[0].find("fail the reply body is larger than its limit of " +
                                               std::to_string(HttpRequest::kPageBodyLimit)),
                      std::string::npos)
                << delegate->events[0];
        }
    }
}

}  // namespace
