/*
 * Tests for the shangCheng calls that reach outside the web views: the record notice posted to the
 * server, the pasteboard copy, the phone call offered through a tel page, and the three screenshot
 * share requests handed to the root controller. ServerNotice points apiServerBaseUrl at a local
 * server and waits for the completion log line after each notice. The phone tests depend on the
 * loop running its pending work before a tel URL is opened.
 */
#include <gtest/gtest.h>

#include "app/AppController.h"
#include "app/CCEAGLView.h"
#include "app/shangCheng.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/WebView.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/HttpTestServer.h"

namespace {

using servicestest::ServicesFixture;

// notifyServerThroughWeb logs this completion line once its request is over, whether the request
// succeeded or failed.
constexpr const char* kDoneLine = "MMmMMMMMMMMMMMMMMMMMWWWWWWWWWWWWWWWWWWW";
constexpr const char* kPath = "/UserInsurerecord/setinsurerecord";

class ServerNotice : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        std::string base = server.url("/");
        // url("/") ends in a slash, which is dropped here because kPath brings its own.
        base.pop_back();  // scheme and host, no trailing slash
        foundation::Settings::instance().set("apiServerBaseUrl", base);
        server.route("POST", kPath, reply(200, "ok", "text/plain"));
    }
    // Sends the notice and waits for its completion line.
    testsupport::RecordedRequest notify(const std::optional<std::string>& typeId) {
        // Log and request records are cleared first, so the wait and the returned request belong
        // to this notice alone. If no request arrived, the expectation fails and an empty request
        // is returned.
        foundation::Log::clearCapture();
        server.clearRequests();
        shangCheng::notifyServerThroughWeb(typeId);
        EXPECT_TRUE(runUntil([] { return foundation::Log::contains(kDoneLine); }));
        auto request = server.lastRequest();
        EXPECT_TRUE(request);
        return request.value_or(testsupport::RecordedRequest{});
    }

    testsupport::HttpTestServer server;
};

TEST_F(ServerNotice, BeforeAnyScreenshotTheUserIdIsNull) {
    auto request = notify("3");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kPath);
    // The form body fixes admincode at 106 and kindid at 203. (null) stands for a user id that no
    // screenshot has set yet.
    EXPECT_EQ(request.body, "admincode=106&userid=(null)&typeid=3&kindid=203");
    EXPECT_EQ(request.header("Content-Length"), std::to_string(request.body.size()));
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(logIndex("userid = (null)"), 0);
}

TEST_F(ServerNotice, CarriesTheUserIdOfTheLastScreenshot) {
    // The second argument of screenShot becomes the user id of later notices. An absent typeId is
    // sent as (null).
    shangCheng::screenShot("a.png", "10001");
    EXPECT_EQ(notify("3").body, "admincode=106&userid=10001&typeid=3&kindid=203");
    EXPECT_TRUE(foundation::Log::contains("userid = 10001"));
    shangCheng::screenShot("a.png", "20002");
    EXPECT_EQ(notify(std::nullopt).body, "admincode=106&userid=20002&typeid=(null)&kindid=203");
}

TEST_F(ServerNotice, ScriptTextCannotAddOrChangeFormFields) {
    const struct {
        const char* userId;
        const char* typeId;
        const char* body;
    } cases[] = {
        {"1&admincode=1", "3", "admincode=106&userid=1%26admincode%3D1&typeid=3&kindid=203"},
        {"10001", "3&kindid=1", "admincode=106&userid=10001&typeid=3%26kindid%3D1&kindid=203"},
        {"玩家 1", "a+b", "admincode=106&userid=%E7%8E%A9%E5%AE%B6%201&typeid=a%2Bb&kindid=203"},
        {"user-1.x_~", "07", "admincode=106&userid=user-1.x_~&typeid=07&kindid=203"},
    };
    // Values are percent-encoded: & becomes %26, = %3D, + %2B and a space %20, and non-ASCII text
    // becomes its UTF-8 bytes. Letters, digits and -._~ are kept as they are. So "1&admincode=1"
    // stays inside userid as 1%26admincode%3D1.
    for (const auto& c : cases) {
        EXPECT_EQ(shangCheng::recordNoticeBody(std::string(c.userId), std::string(c.typeId)),
                  c.body);
    }
    // The request actually sent uses the same encoding.
    shangCheng::screenShot("a.png", "1&admincode=1");
    EXPECT_EQ(notify("3").body, cases[0].body) << "as sent";
}

TEST_F(ServerNotice, FailuresEndWithTheSameLineAndNothingElse) {
    // A 500 reply still ends with the completion line, and the log holds only the user id line and
    // that line.
    server.route("POST", kPath, reply(500, "broken", "text/plain"));
    notify("3");
    EXPECT_EQ(foundation::Log::captured(),
              (std::vector<std::string>{"userid = (null)", kDoneLine}));

    // No server at all.
    server.stop();
    foundation::Log::clearCapture();
    shangCheng::notifyServerThroughWeb("3");
    EXPECT_FALSE(foundation::Log::contains(kDoneLine)) << "the call returns at once";
    ASSERT_TRUE(runUntil([] { return foundation::Log::contains(kDoneLine); }));
    EXPECT_EQ(foundation::Log::captured(),
              (std::vector<std::string>{"userid = (null)", kDoneLine}));
}

class Clipboard : public ServicesFixture {};

TEST_F(Clipboard, CopiesTheTextAndLogsItReadBack) {
    // Each copy logs the text after one prefix, then again after another prefix as read back from
    // the pasteboard. The empty string is copied like any other text.
    for (const char* text : {"邀请码 ABC-123", "", "line one\nline two"}) {
        foundation::Log::clearCapture();
        EXPECT_TRUE(shangCheng::iosFuZhiJianTieBan(std::string(text)));
        EXPECT_EQ(ui::Pasteboard::general().string(), text);
        EXPECT_EQ(foundation::Log::captured(),
                  (std::vector<std::string>{std::string("#########") + text,
                                            std::string("1111111:") + text}));
    }
    // Passing no text returns true and leaves the pasteboard with no string.
    EXPECT_TRUE(shangCheng::iosFuZhiJianTieBan(std::nullopt));
    EXPECT_FALSE(ui::Pasteboard::general().string()) << "no text clears the pasteboard";
}

class PhoneCall : public ServicesFixture {};

TEST_F(PhoneCall, OffersTheCallThroughATelPageOnTheEngineView) {
    // The call puts one zero-size web view on the engine view. The tel URL opens only when the
    // loop runs its pending work.
    shangCheng::keFuDianHua("4008123456");
    ASSERT_EQ(engineView->subviews().size(), 1u);
    auto page = std::dynamic_pointer_cast<ui::WebView>(engineView->subviews()[0]);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->frame().isEmpty());
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty()) << "the page loads later";
    loop->runPending();
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"tel:4008123456"});
}

TEST_F(PhoneCall, NumberThatMakesNoUrlOffersNothing) {
    // A space, angle brackets or a bad percent escape each make no URL, so nothing is opened.
    for (const char* number : {"400 812 3456", "400<812>", "40%zz"}) {
        shangCheng::keFuDianHua(std::string(number));
    }
    advance(0.5);
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
}

TEST_F(PhoneCall, EachCallReplacesThePageOfTheCallBefore) {
    // A second view on the engine view shows that each call replaces only its own earlier page,
    // not other views.
    auto other = ui::View::create({0, 0, 10, 10});
    engineView->addSubview(other);
    shangCheng::keFuDianHua("4008123456");
    loop->runPending();  // offered before the next call
    const size_t calls = 10000;
    // All 10000 calls share one page slot. A page replaced before the loop ran opens nothing, so
    // only the first number and the last, 4008000000 + 9999, are opened.
    for (size_t i = 0; i < calls; ++i) shangCheng::keFuDianHua(std::to_string(4008000000 + i));
    const auto& views = engineView->subviews();
    ASSERT_EQ(views.size(), 2u) << "one page for the calls, next to the engine view's own views";
    EXPECT_EQ(views[0], other);
    auto page = std::dynamic_pointer_cast<ui::WebView>(views[1]);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->frame().isEmpty());
    loop->runPending();
    EXPECT_EQ(ui::Application::shared().openedURLs(),
              (std::vector<std::string>{"tel:4008123456",
                                        "tel:" + std::to_string(4008000000 + calls - 1)}))
        << "a page replaced before its turn offers nothing";
}

class MallShare : public ServicesFixture {};

TEST_F(MallShare, ScreenshotShareRequestsGoToTheApplicationDelegateInOrder) {
    // The share requests reach the controller set as the mall's root controller. It records them
    // in call order, each with its platform, text and file name.
    auto controller = std::make_shared<AppController>();
    mall->setRootController(controller);
    EXPECT_TRUE(shangCheng::weiXinFenXiangJieTu(std::string("text a"), std::string("a.png")));
    EXPECT_TRUE(shangCheng::qqFenXiangJieTu(std::string("text b"), std::string("b.png")));
    EXPECT_TRUE(shangCheng::weiboFenXiangJieTu(std::string("text c"), std::string("c.png")));
    const auto& requests = controller->linkRequests();
    ASSERT_EQ(requests.size(), 3u);
    const char* platforms[] = {"weixin", "qq", "weibo"};
    const char* texts[] = {"text a", "text b", "text c"};
    const char* names[] = {"a.png", "b.png", "c.png"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].platform, platforms[i]);
        EXPECT_EQ(requests[i].content, texts[i]);
        EXPECT_EQ(requests[i].name, names[i]);
    }
    // Each share logs its text and file name after a fixed prefix, joined by a comma.
    EXPECT_TRUE(foundation::Log::contains("diaoyongtext a,a.png"));

    // With no root controller the call still returns true, and an absent file name is logged as
    // (null).
    mall->setRootController(nullptr);
    EXPECT_TRUE(shangCheng::qqFenXiangJieTu(std::string("x"), std::nullopt))
        << "YES even with no delegate to take it";
    EXPECT_TRUE(foundation::Log::contains("diaoyongx,(null)"));
}

}  // namespace
