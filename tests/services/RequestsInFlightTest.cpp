#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/CCEAGLView.h"
#include "app/shangCheng.h"
#include "platform/foundation/Http.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/WebView.h"
#include "tests/app/AppShellFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ReplyGate.h"

namespace {

using foundation::Http;

constexpr const char* kDoneLine = "MMmMMMMMMMMMMMMMMMMMWWWWWWWWWWWWWWWWWWW";
constexpr const char* kNoticePath = "/UserInsurerecord/setinsurerecord";
constexpr const char* kMallPath = "/mall.html";
constexpr const char* kRefusedLine = "http: the requests waiting for a worker hold";
// A burst of record notices far beyond what a screen sends, all from one script turn.
constexpr size_t kBurst = 3000;

size_t threadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

size_t logLinesContaining(const std::string& fragment) {
    auto lines = foundation::Log::captured();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
        return line.find(fragment) != std::string::npos;
    }));
}

// Scripts start asynchronous requests through the bridge, to a server that holds every reply
// until the test lets it go.
class RequestsInFlight : public apptest::AppShellFixture {
protected:
    void SetUp() override {
        AppShellFixture::SetUp();
        launch();
        std::string base = server.url("/");
        base.pop_back();  // scheme and host, no trailing slash
        foundation::Settings::instance().set("apiServerBaseUrl", base);
        server.handle("POST", kNoticePath, gate.holding(reply("ok")));
        server.route("GET", kMallPath, reply("<body>mall text</body>"));
        // The script engine's own threads are up before the count starts.
        eval(
            "for (var i = 0; i < 1000; ++i) jsb.reflection.callStaticMethod('shangCheng', "
            "'iosFuZhiJianTieBan:', 'warm ' + i);");
        loop->runPending();
        foundation::Log::clearCapture();
        threadsBefore = threadCount();
    }
    void TearDown() override {
        gate.open();
        server.stop();
        AppShellFixture::TearDown();
    }

    static testsupport::Reply reply(std::string body) {
        testsupport::Reply r;
        r.body = std::move(body);
        r.contentType = "text/html";
        return r;
    }

    // Calls a class method of shangCheng `count` times from one script loop, its argument the
    // script expression `argument` of the loop's index i.
    void callFromScript(const std::string& method, const std::string& argument, size_t count) {
        EXPECT_NE(eval("for (var i = 0; i < " + std::to_string(count) +
                       "; ++i) jsb.reflection.callStaticMethod('shangCheng', '" + method + "', " +
                       argument + "); 'sent'"),
                  "<error>");
    }

    bool runUntil(const std::function<bool()>& done) {
        return loop->runUntil(done, foundation::seconds(60));
    }

    testsupport::HttpTestServer server;
    testsupport::ReplyGate gate;
    size_t threadsBefore = 0;
};

// The waiting notices are held within bytes, not a count: a burst of thousands of small ones to a
// server that holds them all waits on a few workers, and every one is sent.
TEST_F(RequestsInFlight, ABurstOfThousandsOfRecordNoticesIsSentWhole) {
    callFromScript("notifyServerThroughWeb:", "'' + i", kBurst);
    EXPECT_LE(threadCount(), threadsBefore + Http::kWorkers) << "a few workers, not one each";
    loop->runPending();
    EXPECT_EQ(logLinesContaining(kRefusedLine), 0u);
    EXPECT_EQ(logLinesContaining(kDoneLine), 0u) << "none failed at once";

    gate.open();
    ASSERT_TRUE(runUntil([] { return logLinesContaining(kDoneLine) == kBurst; }))
        << logLinesContaining(kDoneLine);
    EXPECT_EQ(server.requestCount(), kBurst);
    EXPECT_EQ(logLinesContaining(kRefusedLine), 0u);
    EXPECT_LE(threadCount(), threadsBefore + Http::kWorkers + Http::kPageWorkers);
}

// Record notices to a server that never answers hold every request worker and wait behind them;
// a mall page opened then loads on the pages' own workers while all of them are still out.
TEST_F(RequestsInFlight, NoticesToASilentServerStarveNoPage) {
    callFromScript("notifyServerThroughWeb:", "'' + i", 2 * Http::kWorkers);
    ASSERT_TRUE(runUntil([&] { return server.requestCount() == Http::kWorkers; }));

    callFromScript("CreatShangChengWebViewWithURL:", "'" + server.url(kMallPath) + "'", 1);
    auto mall = shangCheng::deDaoEaglView(nullptr)->MyWebView();
    ASSERT_TRUE(mall);
    // The held notices keep the manual clock still, so the wait is bounded in real time: a local
    // page takes milliseconds, a page behind the notices their whole time-out (60 s).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (mall->pageText() != "mall text" && std::chrono::steady_clock::now() < end) {
        loop->runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(mall->pageText(), "mall text");
    EXPECT_EQ(logLinesContaining(kDoneLine), 0u) << "every notice is still out";
    EXPECT_EQ(server.requestCount(), Http::kWorkers + 1);

    gate.open();
    ASSERT_TRUE(runUntil([] { return logLinesContaining(kDoneLine) == 2 * Http::kWorkers; }));
    EXPECT_EQ(server.requestCount(), 2 * Http::kWorkers + 1);
}

}  // namespace
