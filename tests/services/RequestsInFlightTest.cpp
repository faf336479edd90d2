#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/CCEAGLView.h"
#include "app/shangCheng.h"
#include "platform/foundation/Budgets.h"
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
constexpr const char* kPagePath = "/notice.html";
constexpr const char* kRefusedLine = "http: too many requests are out or waiting";
constexpr const char* kRefusedError = "too many requests are out or waiting";
constexpr size_t kAccepted = Http::kWorkers + Http::kWaitingRequests;
// Ten times what may wait, all sent in one script turn.
constexpr size_t kSent = 10 * Http::kWaitingRequests;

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
        server.handle("GET", kPagePath, gate.holding(reply("<body>notice text</body>")));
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

TEST_F(RequestsInFlight, RecordNoticesBeyondTheQueueFailAtOnceAndTheRestAreAnswered) {
    callFromScript("notifyServerThroughWeb:", "'' + i", kSent);
    EXPECT_LE(threadCount(), threadsBefore + Http::kWorkers) << "a few workers, not one each";
    EXPECT_EQ(logLinesContaining(kRefusedLine), kSent - kAccepted) << "logged when sent";

    // The refused ones end through their completion, as a failed transport does.
    loop->runPending();
    EXPECT_EQ(logLinesContaining(kDoneLine), kSent - kAccepted);
    EXPECT_LE(threadCount(), threadsBefore + Http::kWorkers);

    gate.open();
    ASSERT_TRUE(runUntil([] { return logLinesContaining(kDoneLine) == kSent; }))
        << logLinesContaining(kDoneLine);
    EXPECT_EQ(server.requestCount(), kAccepted) << "only the accepted ones reached the server";
    EXPECT_LE(threadCount(), threadsBefore + Http::kWorkers);

    // The queue is free again once they are answered.
    foundation::Log::clearCapture();
    callFromScript("notifyServerThroughWeb:", "'again'", 1);
    ASSERT_TRUE(runUntil([] { return logLinesContaining(kDoneLine) == 1; }));
    EXPECT_EQ(logLinesContaining(kRefusedLine), 0u);
    EXPECT_EQ(server.requestCount(), kAccepted + 1);
}

TEST_F(RequestsInFlight, NoticePagesBeyondTheQueueFailAtOnceAndTheRestLoad) {
    auto pages = [&] {
        std::vector<std::shared_ptr<ui::WebView>> found;
        for (const auto& view : shangCheng::deDaoEaglView(nullptr)->MyEaglView()->subviews()) {
            auto page = std::dynamic_pointer_cast<ui::WebView>(view);
            if (page && page->identifier() == shangCheng::kNoticeIdentifier) found.push_back(page);
        }
        return found;
    };
    auto shown = [&] {
        auto all = pages();
        return static_cast<size_t>(std::count_if(all.begin(), all.end(), [](const auto& page) {
            return page->pageText() == "notice text";
        }));
    };
    const size_t open = foundation::budget::kOpenWebViewsOfAKind;
    const std::string url = "'" + server.url(kPagePath) + "?n=' + i";
    // With the queue full of record notices that the server holds, ten times the queue of notices
    // from one script loop: only the newest of them stay open, and their pages fail at once
    // through their delegate, as a transport failure would.
    callFromScript("notifyServerThroughWeb:", "'' + i", kAccepted);
    foundation::Log::clearCapture();
    callFromScript("CreatGongGaoWebviewWithURL:", url, kSent);
    loop->runPending();  // the pages start loading on the next turn
    EXPECT_LE(threadCount(), threadsBefore + Http::kWorkers) << "a few workers, not one each";
    ASSERT_EQ(pages().size(), open);
    EXPECT_EQ(logLinesContaining(kRefusedLine), open) << "only the open ones asked";
    loop->runPending();
    EXPECT_EQ(logLinesContaining(std::string("webView错误信息") + kRefusedError), open)
        << "the page's load fails as a transport failure would";
    gate.open();
    ASSERT_TRUE(runUntil([] { return logLinesContaining(kDoneLine) == kAccepted; }));

    // Once the queue is free, the open ones' pages load.
    callFromScript("CreatGongGaoWebviewWithURL:", url, kSent);
    ASSERT_TRUE(runUntil([&] { return shown() == open; })) << shown();
    EXPECT_EQ(pages().size(), open);
    EXPECT_EQ(server.requestCount(), kAccepted + open);
    EXPECT_LE(threadCount(), threadsBefore + Http::kWorkers);
    auto all = pages();
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const auto& p) { return p->isLoading(); }),
              0);
}

}  // namespace
