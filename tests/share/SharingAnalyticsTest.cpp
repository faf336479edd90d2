/*
 * Tests how AnimationSurb's share and analytics calls pass through the share adapter and the
 * analytics kit, on the engine and script context of QdFixture. A share answer first arrives on
 * the run loop, where umShareCallback only queues a task on the Director's scheduler. The script's
 * share_callback then runs with the platform number at the next drawScene, and only for code 200.
 * Other codes log a line and queue nothing, and unanswered shares stay pending in the adapter. The
 * request tests check which keys each platform registers, and the analytics tests check what each
 * count call records in the kit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "frameworks/runtime-src/Classes/AnimationSurb.h"
#include "tests/qd/QdFixture.h"

using cocos2d::Director;
using cocos2d::ScriptingCore;
using foundation::Log;
using share::ShareAdapter;

namespace {

// Starts the engine with startWithQd and defines a share_callback that appends each platform it
// gets to shared; the capture is cleared so each test sees only its own log lines.
class ShareResult : public QdFixture {
protected:
    void SetUp() override {
        QdFixture::SetUp();
        startWithQd();
        ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
            "var shared = []; function share_callback(p) { shared.push(p); }"));
        Log::clearCapture();
    }

    // The number of functions waiting on the scheduler for the next frame.
    static size_t queued() {
        return Director::getInstance()->getScheduler()->pendingFunctionCount();
    }
    // One engine frame, which runs the functions queued on the scheduler.
    static void frame() { Director::getInstance()->drawScene(); }

    qd::AnimationSurb object;
    // A pointer to the member object, so the table's member-function pointers can be applied with
    // ->*.
    qd::AnimationSurb* surb = &object;
};

TEST_F(ShareResult, ASuccessfulShareCallsTheScriptAtTheNextEngineUpdateWithItsPlatform) {
    struct Case {
        const char* name;
        // Each share method takes the link, the text and the image, in that order.
        void (qd::AnimationSurb::*share)(std::string, std::string, std::string);
        int platform;
    };
    const Case cases[] = {
        {"weiXinShare", &qd::AnimationSurb::weiXinShare, 2},
        {"qqZoneShare", &qd::AnimationSurb::qqZoneShare, 4},
        {"SinaWeiboShare", &qd::AnimationSurb::SinaWeiboShare, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ScriptingCore::getInstance()->evalString("shared = [];"));
        (surb->*c.share)("http://example.com/room", "come and play", "icon.png");
        // The adapter answers on the run loop; the answer only queues the script call.
        loop->runPending();
        EXPECT_EQ(eval("shared.length"), "0") << c.name;
        EXPECT_EQ(queued(), 1u) << c.name;
        EXPECT_TRUE(Log::contains("#### share started: " + std::to_string(c.platform) + " 100 "))
            << c.name;

        // The frame runs the queued task: the script receives the platform, and the success line
        // is logged with code 200.
        frame();
        EXPECT_EQ(eval("shared.join()"), std::to_string(c.platform)) << c.name;
        EXPECT_EQ(queued(), 0u) << c.name;
        EXPECT_TRUE(Log::contains("#### share succeeded: " + std::to_string(c.platform) + " 200 "))
            << c.name;
        // A second frame adds nothing, which shows the task ran once and was removed.
        frame();
        EXPECT_EQ(eval("shared.length"), "1") << c.name;  // once only
    }
}

// umShareCallback is called directly with each code. 100 logs the start line with its message and
// queues nothing, and 200 queues one task. Every other code here (0, 201, -1, 510) logs the error
// line alone. Only the 200 case reaches the script, so shared ends as 4.
TEST_F(ShareResult, EachCodeIsHandledByItself) {
    struct Case {
        int code;
        size_t queuedTasks;
        const char* line;
    };
    const Case cases[] = {
        {100, 0, "#### share started: 4 100 begun"}, {200, 1, nullptr},
        {0, 0, "#### HelloWorld 分享出错"},          {201, 0, "#### HelloWorld 分享出错"},
        {-1, 0, "#### HelloWorld 分享出错"},         {510, 0, "#### HelloWorld 分享出错"},
    };
    for (const Case& c : cases) {
        Log::clearCapture();
        umShareCallback(4, c.code, "begun");
        EXPECT_EQ(queued(), c.queuedTasks) << c.code;
        if (c.line) {
            const auto lines = Log::captured();
            // Log::captured is read at its back, so an empty capture must stop this case before
            // back() is called.
            ASSERT_FALSE(lines.empty()) << c.code;  // fail the case, not the test binary
            EXPECT_EQ(lines.back(), c.line) << c.code;
        }
        // The frame runs any task from a 200 case, so the next case counts only its own queued
        // tasks.
        frame();
    }
    EXPECT_EQ(eval("shared.join()"), "4");
}

// A result from another thread still only queues; share_callback runs when this thread draws the
// next frame.
TEST_F(ShareResult, AResultFromAnotherThreadReachesTheScriptOnlyOnTheEngineThread) {
    std::thread client([] { umShareCallback(2, 200, "from the client"); });
    client.join();
    EXPECT_EQ(eval("shared.length"), "0");
    frame();
    EXPECT_EQ(eval("shared.join()"), "2");
    EXPECT_TRUE(Log::contains("#### share succeeded: 2 200 from the client"));
}

// While the Director is paused, drawScene leaves the queued task in place, and the task runs on
// the first frame after resume.
TEST_F(ShareResult, APausedEngineKeepsTheResultUntilItResumes) {
    umShareCallback(0, 200, "");
    Director::getInstance()->pause();
    frame();
    EXPECT_EQ(eval("shared.length"), "0");
    Director::getInstance()->resume();
    frame();
    EXPECT_EQ(eval("shared.join()"), "0");
}

// With share_callback gone, the queued call raises a TypeError that is logged. The success line is
// still logged, and the script context keeps evaluating afterwards.
TEST_F(ShareResult, WithoutAShareCallbackTheScriptErrorIsLoggedAndNothingElseHappens) {
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString("share_callback = undefined;"));
    umShareCallback(2, 200, "");
    frame();
    EXPECT_TRUE(Log::contains("TypeError"));
    EXPECT_TRUE(Log::contains("#### share succeeded: 2 200 "));
    EXPECT_EQ(eval("1 + 1"), "2");
}

// The cancelled qqZoneShare logs the error line and tells the script nothing. The weiXinShare with
// no outcome gets only its start and stays pending, so pendingCount is 1.
TEST_F(ShareResult, AFailedOrPendingShareTellsTheScriptsNothing) {
    adapter()->setOutcome(ShareAdapter::Outcome{ShareAdapter::kCodeCancelled, "user cancelled"});
    surb->qqZoneShare("u", "t", "i");
    adapter()->setOutcome(std::nullopt);
    surb->weiXinShare("u", "t", "i");
    loop->runPending();
    frame();
    EXPECT_EQ(eval("shared.length"), "0");
    EXPECT_TRUE(Log::contains("#### HelloWorld 分享出错"));
    EXPECT_EQ(adapter()->pendingCount(), 1u);
}

// A null outcome leaves every share pending, so the recorded requests can be read without answers
// arriving.
class ShareRequests : public QdFixture {
protected:
    void SetUp() override {
        QdFixture::SetUp();
        adapter()->setOutcome(std::nullopt);
    }
    qd::AnimationSurb object;
    qd::AnimationSurb* surb = &object;
};

// Each share sets the app key, registers only the keys its own platform needs, and replaces the
// platforms list with a single entry of its own platform.
TEST_F(ShareRequests, EachPlatformRegistersWhatItNeedsAndSharesToItselfAlone) {
    surb->weiXinShare("http://example.com/w", "wx text", "http://cdn.example.com/w.png");
    EXPECT_EQ(adapter()->appKey(), "0123456789abcdef01234567");
    EXPECT_EQ(adapter()->messengerAppId(), "wx-test-app");
    EXPECT_EQ(adapter()->messengerAppSecret(), messengerSecret);
    EXPECT_EQ(adapter()->qqAppId(), "");
    ASSERT_NE(adapter()->platforms(), nullptr);
    EXPECT_EQ(*adapter()->platforms(), std::vector<int>{2});

    surb->qqZoneShare("http://example.com/q", "qq text", "anim.gif");
    EXPECT_EQ(adapter()->qqAppId(), "100200300");
    EXPECT_EQ(adapter()->qqAppKey(), "TestQqKey1234567");
    EXPECT_EQ(*adapter()->platforms(), std::vector<int>{4});

    surb->SinaWeiboShare("http://example.com/ignored", "weibo text", "shots/s.png");
    EXPECT_EQ(*adapter()->platforms(), std::vector<int>{0});
    // Weibo takes no link: the one the QQ share set stays.
    EXPECT_EQ(adapter()->targetUrl(), "http://example.com/q");

    // Requests are kept in call order. Their image kinds follow imageKindOf: an address, a gif
    // resource name, and a path with a slash.
    const auto& r = adapter()->requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].platform, 2);
    EXPECT_EQ(r[0].text, "wx text");
    EXPECT_EQ(r[0].targetUrl, "http://example.com/w");
    EXPECT_EQ(r[0].imageKind, ShareAdapter::ImageKind::Address);
    EXPECT_EQ(r[1].platform, 4);
    EXPECT_EQ(r[1].targetUrl, "http://example.com/q");
    EXPECT_EQ(r[1].imageKind, ShareAdapter::ImageKind::BundleGif);
    EXPECT_EQ(r[2].platform, 0);
    EXPECT_EQ(r[2].text, "weibo text");
    EXPECT_EQ(r[2].targetUrl, "http://example.com/q");
    EXPECT_EQ(r[2].imageKind, ShareAdapter::ImageKind::File);

    // A second share before the first completes goes to the client all the same.
    EXPECT_EQ(adapter()->pendingCount(), 3u);
    // The secret is handed over, never logged.
    EXPECT_FALSE(Log::contains(messengerSecret));
}

// A SinaWeiboShare never sets the link, so with no share before it the adapter's link and the
// request's targetUrl are both empty.
TEST_F(ShareRequests, AWeiboShareFirstLeavesTheLinkEmpty) {
    surb->SinaWeiboShare("http://example.com/ignored", "t", "i");
    EXPECT_EQ(adapter()->targetUrl(), "");
    EXPECT_EQ(adapter()->requests().at(0).targetUrl, "");
}

class AnalyticsCalls : public QdFixture {
protected:
    void SetUp() override { QdFixture::SetUp(); }
    qd::AnimationSurb object;
    qd::AnimationSurb* surb = &object;
};

// countCustomEvent(id, a, b) sends a plain event with a as its label when b is empty. Otherwise it
// sends eventWithAttributes with the text quantity,b|type,a and counter 0. Values are joined as
// given with nothing escaped, so a,b and x|y give quantity,x|y|type,a,b.
TEST_F(AnalyticsCalls, CustomEventsCarryALabelOrTheTwoAttributes) {
    struct Case {
        const char* arg0;
        const char* arg1;
        const char* call;
        const char* detail;  // the label or the attributes text
    };
    const Case cases[] = {
        {"gold", "", "event", "gold"},
        {"gold", "5", "eventWithAttributes", "quantity,5|type,gold"},
        {"", "5", "eventWithAttributes", "quantity,5|type,"},
        {"a,b", "x|y", "eventWithAttributes", "quantity,x|y|type,a,b"},
        {"", "", "event", ""},
    };
    for (const Case& c : cases) {
        // The kit is reset and started again so each case sees only its own call; calls made
        // before a start are dropped.
        umeng::MobClickCpp::reset();
        umeng::MobClickCpp::startWithAppkey("analytics-test-key", "test-channel");
        surb->countCustomEvent("buy", c.arg0, c.arg1);
        std::vector<foundation::Value> calls = analytics();
        ASSERT_EQ(calls.size(), 1u) << c.arg0 << "/" << c.arg1;
        EXPECT_EQ(calls[0]["call"].stringValue(), c.call);
        EXPECT_EQ(calls[0]["eventId"].stringValue(), "buy");
        if (std::string(c.call) == "event") {
            EXPECT_EQ(calls[0]["label"].stringValue(), c.detail);
        } else {
            EXPECT_EQ(calls[0]["attributes"].stringValue(), c.detail);
            EXPECT_EQ(calls[0]["counter"].integerValue(), 0);
        }
    }
}

// Values pass through unchanged: the level as an integer, the room name as startLevel's level, and
// the payment as cash 6, source 1 and coin 60000.
TEST_F(AnalyticsCalls, LevelRoomAndPaymentReachTheKitAsGiven) {
    surb->countUserLevel(12);
    surb->countEnterRoom("vip room");
    surb->countPay(6, 1, 60000);
    std::vector<foundation::Value> calls = analytics();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0]["call"].stringValue(), "setUserLevel");
    EXPECT_EQ(calls[0]["level"].integerValue(), 12);
    EXPECT_EQ(calls[1]["call"].stringValue(), "startLevel");
    EXPECT_EQ(calls[1]["level"].stringValue(), "vip room");
    EXPECT_EQ(calls[2]["call"].stringValue(), "pay");
    EXPECT_DOUBLE_EQ(calls[2]["cash"].doubleValue(), 6.0);
    EXPECT_EQ(calls[2]["source"].integerValue(), 1);
    EXPECT_DOUBLE_EQ(calls[2]["coin"].doubleValue(), 60000.0);
}

// Without startWithAppkey the kit records nothing, and it logs a line naming the missing start
// call.
TEST_F(AnalyticsCalls, CallsBeforeTheKitStartsAreDroppedWithTheKitsLine) {
    umeng::MobClickCpp::reset();
    surb->countUserLevel(3);
    surb->countCustomEvent("buy", "gold", "5");
    EXPECT_TRUE(umeng::MobClickCpp::recorded().empty());
    EXPECT_TRUE(Log::contains("MOBCLICKCPP_START_WITH_APPKEY_AND_CHANNEL"));
}

}  // namespace
