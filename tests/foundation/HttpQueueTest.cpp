#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Http.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ReplyGate.h"

namespace {

using namespace foundation;
using testsupport::HttpTestServer;

// Asynchronous requests wait for a few workers. The waiting counts toward a request's time-out,
// and what a request asks of its exchange (redirect hook, body limit) holds as before.
TEST(HttpQueueTest, WaitingCountsTowardTheTimeOutAndRequestsKeepTheirRules) {
    auto loop = std::make_shared<RunLoop>(std::make_shared<ManualClock>());
    RunLoop::setMain(loop);
    HttpTestServer server;
    testsupport::ReplyGate gate;
    testsupport::Reply held;
    held.body = "late";
    server.handle("GET", "/held", gate.holding(held));
    testsupport::Reply big;
    big.body = std::string(2048, 'x');
    server.route("GET", "/big", big);
    testsupport::Reply hop;
    hop.redirectTo = server.url("/big");
    server.route("GET", "/hop", hop);

    auto get = [&](const std::string& path, double timeout) {
        HttpRequest request;
        request.url = server.url(path);
        request.timeout = timeout;
        return request;
    };
    std::vector<std::optional<HttpResponse>> got(Http::kWorkers + 3);
    auto keep = [&](size_t i) { return [&got, i](const HttpResponse& r) { got[i] = r; }; };
    // Every worker waits for a reply that comes only when the gate opens.
    for (size_t i = 0; i < Http::kWorkers; ++i) Http::sendAsynchronous(get("/held", 60), keep(i));
    const size_t timedOut = Http::kWorkers, hooked = Http::kWorkers + 1, plain = Http::kWorkers + 2;
    Http::sendAsynchronous(get("/held", 0.2), keep(timedOut));
    std::vector<std::string> hops;
    HttpRequest redirected = get("/hop", 60);
    redirected.willRedirect = [&hops](const std::string& url) {
        hops.push_back(url);
        return true;
    };
    redirected.maxBodyBytes = 1024;
    Http::sendAsynchronous(std::move(redirected), keep(hooked));
    Http::sendAsynchronous(get("/big", 60), keep(plain));

    // Wait for the held ones to reach the server, then for the short time-out to pass.
    ASSERT_TRUE(
        loop->runUntil([&] { return server.requestCount() == Http::kWorkers; }, seconds(60)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    gate.open();
    ASSERT_TRUE(loop->runUntil(
        [&] {
            for (const auto& r : got)
                if (!r) return false;
            return true;
        },
        seconds(60)));

    for (size_t i = 0; i < Http::kWorkers; ++i) EXPECT_EQ(got[i]->body, "late");
    EXPECT_FALSE(got[timedOut]->transportOk);
    EXPECT_NE(got[timedOut]->error.find("timed out"), std::string::npos) << got[timedOut]->error;
    EXPECT_FALSE(got[hooked]->transportOk);
    EXPECT_NE(got[hooked]->error.find("larger than its limit of 1024 bytes"), std::string::npos)
        << got[hooked]->error;
    EXPECT_EQ(hops, std::vector<std::string>{server.url("/big")});
    EXPECT_TRUE(got[plain]->transportOk);
    EXPECT_EQ(got[plain]->body.size(), 2048u);

    std::vector<std::string> paths;
    for (const auto& r : server.requests()) paths.push_back(r.path);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/held"), static_cast<long>(Http::kWorkers))
        << "the request whose time ran out while it waited was never sent";
    RunLoop::setMain(nullptr);
}

// Workers in a transfer that may never end do not hold the process at exit, and what they hold
// is not reported as leaked.
TEST(HttpQueueTest, TheProcessExitsWithRequestsOutAndWaiting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto loop = std::make_shared<RunLoop>(std::make_shared<ManualClock>());
            RunLoop::setMain(loop);
            static auto* server = new HttpTestServer;  // still holding its requests at exit
            server->setNeverAnswer(true);
            for (size_t i = 0; i < Http::kWorkers + Http::kWaitingRequests; ++i) {
                HttpRequest request;
                request.url = server->url("/never");
                Http::sendAsynchronous(std::move(request), [](const HttpResponse&) {});
            }
            while (server->requestCount() < Http::kWorkers)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
