#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Http.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "tests/foundation/AllocationMeter.h"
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

// Every worker of the requests' lane held by a server that answers only when the gate opens.
class HeldWorkers : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::setMain(loop);
        Log::setEcho(false);
        Log::clearCapture();
        server.handle("POST", "/held", gate.holding(answer("held")));
        server.route("GET", "/page", answer("page"));
        for (size_t i = 0; i < Http::kWorkers; ++i) send(post(0), keep());
        ASSERT_TRUE(
            loop->runUntil([&] { return server.requestCount() == Http::kWorkers; }, seconds(60)));
    }
    void TearDown() override {
        gate.open();
        server.stop();
        RunLoop::setMain(nullptr);
    }

    static testsupport::Reply answer(std::string body) {
        testsupport::Reply reply;
        reply.body = std::move(body);
        return reply;
    }
    // The waiting budget in requests whose bodies stay well within what may be sent.
    static constexpr size_t kParts =
        2 * Http::kWaitingBytes / foundation::budget::kRequestBodyBytes;
    // A request to the held path whose waiting cost is `cost` (or its least, for 0).
    HttpRequest post(size_t cost) const {
        HttpRequest request;
        request.method = "POST";
        request.url = server.url("/held");
        request.setHeader("Content-Type", "application/octet-stream");  // not a form: any size
        const size_t least = Http::waitingCost(request);
        request.body.assign(cost > least ? cost - least : 0, 'b');
        return request;
    }
    Http::Completion keep() {
        const size_t i = got.size();
        got.emplace_back();
        return [this, i](const HttpResponse& r) { got[i] = r; };
    }
    static void send(HttpRequest request, Http::Completion completion) {
        Http::sendAsynchronous(std::move(request), std::move(completion));
    }
    bool allAnswered() {
        return loop->runUntil(
            [&] {
                return std::all_of(got.begin(), got.end(),
                                   [](const auto& r) { return r.has_value(); });
            },
            seconds(60));
    }
    static size_t refusedLines() {
        auto lines = Log::captured();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const auto& l) {
            return l.find("http: the requests waiting for a worker hold") == 0;
        }));
    }

    std::shared_ptr<RunLoop> loop = std::make_shared<RunLoop>(std::make_shared<ManualClock>());
    HttpTestServer server;
    testsupport::ReplyGate gate;
    std::vector<std::optional<HttpResponse>> got;
};

// The waiting requests are held within a byte budget: a request that fills it exactly waits, one
// byte more fails at once with its log line, and each waiting one is sent in its turn.
TEST_F(HeldWorkers, WaitingRequestsFillTheirByteBudgetToTheByte) {
    const size_t parts = kParts;
    const size_t part = Http::kWaitingBytes / parts;
    for (size_t i = 0; i + 1 < parts; ++i) send(post(part), keep());
    const size_t room = Http::kWaitingBytes - (parts - 1) * part;
    size_t refusedAt = got.size();
    send(post(room + 1), keep());
    loop->runPending();
    ASSERT_TRUE(got[refusedAt]) << "refused at once";
    EXPECT_FALSE(got[refusedAt]->transportOk);
    EXPECT_NE(got[refusedAt]->error.find("not sent"), std::string::npos) << got[refusedAt]->error;
    EXPECT_EQ(refusedLines(), 1u);
    send(post(room), keep());
    const size_t full = got.size();
    send(post(0), keep());
    loop->runPending();
    EXPECT_TRUE(got[full]) << "nothing more fits once the budget is full";
    EXPECT_EQ(refusedLines(), 2u);

    gate.open();
    ASSERT_TRUE(allAnswered());
    const size_t sent = Http::kWorkers + parts;
    EXPECT_EQ(server.requestCount(), sent) << "every request that fitted was sent";
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i]->transportOk, i != refusedAt && i != full) << i;
        if (got[i]->transportOk) EXPECT_EQ(got[i]->body, "held") << got[i]->status;
    }
}

// Ten times the budget of large requests: what fits waits, every other one fails at once, and the
// memory they hold follows the budget. Pages have their own workers and budget, so they load while
// the requests' lane is full.
TEST_F(HeldWorkers, TenTimesTheBudgetIsRefusedAndPagesStillLoad) {
    const size_t cost = Http::kWaitingBytes / kParts;
    const size_t sent = 10 * kParts;
    for (size_t i = 0; i < sent; ++i) send(post(cost), keep());
    loop->runPending();
    EXPECT_EQ(refusedLines(), sent - kParts);
    EXPECT_EQ(std::count_if(got.begin(), got.end(), [](const auto& r) { return r.has_value(); }),
              static_cast<long>(sent - kParts))
        << "the refused ones end at once";

    std::optional<HttpResponse> page;
    HttpRequest load;
    load.url = server.url("/page");
    load.lane = HttpRequest::Lane::Pages;
    send(load, [&](const HttpResponse& r) { page = r; });
    ASSERT_TRUE(loop->runUntil([&] { return page.has_value(); }, seconds(60)));
    EXPECT_TRUE(page->transportOk) << page->error;
    EXPECT_EQ(page->body, "page");
    EXPECT_EQ(server.requestCount(), Http::kWorkers + 1) << "the held requests are still out";

    gate.open();
    ASSERT_TRUE(allAnswered());
    EXPECT_EQ(server.requestCount(), Http::kWorkers + 1 + kParts);
}

// What a waiting request is counted as covers every byte its sending allocates.
TEST_F(HeldWorkers, AWaitingRequestHoldsNoMoreThanItsCost) {
    constexpr size_t kCount = 200;
    std::vector<HttpRequest> requests(kCount, post(0));
    const size_t cost = Http::waitingCost(requests.front());
    size_t allocated = 0;
    {
        testsupport::AllocationMeter meter;
        for (auto& request : requests)
            Http::sendAsynchronous(std::move(request), [this](const HttpResponse&) { got.size(); });
        allocated = meter.bytes();
    }
    EXPECT_EQ(refusedLines(), 0u);
    EXPECT_LE(allocated, kCount * cost) << allocated / kCount << " bytes each";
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
            for (size_t i = 0; i < Http::kWorkers + 64; ++i) {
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
