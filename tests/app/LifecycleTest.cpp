/*
 * Drives the launched app shell through lifecycle, URL-opening and orientation events, and checks
 * what reaches the director, the audio engine, the analytics recorder and the scripts' record
 * array. Each test calls launch() on the shared fixture first. It then works through the platform
 * singletons (ui::Application::shared(), the Director and SimpleAudioEngine instances) and the
 * fixture's eval(), advance() and loop helpers. The record array is read back through eval, so its
 * expected contents spell out which script callbacks ran and in what order. The URL and
 * script-call tests also require every store of recent requests to stay within its count and byte
 * limits while keeping the newest entry.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "app/AppController.h"
#include "app/RootViewController.h"
#include "engine/Director.h"
#include "engine/SimpleAudioEngine.h"
#include "engine/TextureCache.h"
#include "payment/ThirdPartPayMgr.h"
#include "payment/purchasesdk.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RecentUrls.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sdk/share/ShareAdapter.h"
#include "sdk/share/ShareClient.h"
#include "sdk/umeng/MobClickCpp.h"
#include "sdk/wallet/WalletClient.h"
#include "tests/app/AppShellFixture.h"

using apptest::AppShellFixture;
using CocosDenshion::SimpleAudioEngine;

namespace {

// Reduces each recorded analytics entry to its "call" field, oldest first, so a test can compare
// the tail of the sequence while ignoring the other fields of each entry.
std::vector<std::string> analyticsCalls() {
    std::vector<std::string> calls;
    for (const auto& entry : umeng::MobClickCpp::recorded())
        calls.push_back(entry["call"].stringValue());
    return calls;
}

}  // namespace

// Backgrounding must pause the animation, the music and a looping effect, and must stop frame
// counting even while simulated time advances. Foregrounding followed by becomeActive must undo
// all of it. The script record gains one entry per transition, and the last two analytics calls
// name the transitions in order.
TEST_F(AppShellFixture, LifecycleBackgroundThenForegroundReachesTheScriptsInOrder) {
    launch();
    auto* audio = SimpleAudioEngine::getInstance();
    audio->playBackgroundMusic("res/music.mp3", true);
    // The effect loops (second argument true), so it is still alive to be paused and resumed; its
    // handle is kept to query its state later.
    unsigned effect = audio->playEffect("res/click.wav", true);
    auto* director = cocos2d::Director::getInstance();
    auto& app = ui::Application::shared();

    app.enterBackground();
    EXPECT_EQ(eval("record.join(',')"), "game_on_hide");
    EXPECT_FALSE(director->isAnimationRunning());
    EXPECT_EQ(audio->backgroundMusicState(), SimpleAudioEngine::State::Paused);
    EXPECT_EQ(audio->effectState(effect), SimpleAudioEngine::State::Paused);
    // The frame count is sampled after the pause, so the one-second advance below must leave it
    // unchanged.
    uint64_t frames = director->getTotalFrames();
    advance(1.0);
    EXPECT_EQ(director->getTotalFrames(), frames) << "no frames in the background";

    app.enterForeground();
    // Every assertion below runs only after both calls, so the test does not pin which of the two
    // restarts each part.
    app.becomeActive();
    EXPECT_EQ(eval("record.join(',')"), "game_on_hide,game_on_show");
    EXPECT_TRUE(director->isAnimationRunning());
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(audio->backgroundMusicState(), SimpleAudioEngine::State::Playing);
    EXPECT_EQ(audio->effectState(effect), SimpleAudioEngine::State::Playing);
    advance(0.5);
    EXPECT_GT(director->getTotalFrames(), frames);

    auto calls = analyticsCalls();
    // This check guards the end() - 2 slice below. Only the last two calls are compared, so
    // earlier entries are free to be anything.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"background", "foreground"}));
}

// Focus changes while backgrounded must leave the application in the Background state, with no
// frames and no shake delivered. Only the later enterForeground lets a shake through to the
// still-armed burst flag.
TEST_F(AppShellFixture, LifecycleFocusAndShakesInTheBackgroundChangeNothingUntilTheForeground) {
    launch();
    auto* director = cocos2d::Director::getInstance();
    auto& app = ui::Application::shared();
    // The scripts want every shake.
    eval("jsb.reflection.callStaticMethod('RootViewController', 'setBurstAwardYaoYao:', 'YES')");
    app.enterBackground();
    const uint64_t frames = director->getTotalFrames();
    // After resignActive and then becomeActive while backgrounded, the state check below requires
    // becomeActive alone not to leave Background.
    app.resignActive();
    app.becomeActive();
    EXPECT_EQ(app.applicationState(), ui::ApplicationState::Background);
    EXPECT_FALSE(director->isAnimationRunning());
    // sendMotion reports whether any receiver took the motion. False here means the armed burst
    // flag gets no chance to reach the scripts.
    EXPECT_FALSE(app.sendMotion(ui::MotionType::Shake)) << "motion reaches nobody";
    advance(0.5);
    EXPECT_EQ(director->getTotalFrames(), frames) << "no frames in the background";
    EXPECT_EQ(eval("record.join(',')"), "game_on_hide");

    app.enterForeground();
    app.becomeActive();
    advance(0.5);
    EXPECT_GT(director->getTotalFrames(), frames);
    EXPECT_TRUE(app.sendMotion(ui::MotionType::Shake));
    // The burst flag armed before backgrounding is still armed, so the foreground shake appends
    // its callback after the hide and show entries.
    EXPECT_EQ(eval("record.join(',')"), "game_on_hide,game_on_show,burstAwardYaoYiYao")
        << "the shake reaches the scripts again";
}

// Losing focus pauses the director but keeps the animation loop running. It also adds nothing to
// the script record, unlike a trip to the background.
TEST_F(AppShellFixture, LifecycleFocusLossPausesTheDirectorWithoutTellingTheScripts) {
    launch();
    auto* director = cocos2d::Director::getInstance();
    auto& app = ui::Application::shared();
    app.resignActive();
    EXPECT_TRUE(director->isPaused());
    EXPECT_TRUE(director->isAnimationRunning()) << "an inactive application keeps drawing";
    app.becomeActive();
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(eval("record.length"), "0");
}

TEST_F(AppShellFixture, LifecycleMemoryWarningPurgesCachesAndTellsTheScriptsNothing) {
    // An upper-case extension is not de-scrambled, so the plain source decodes as stored.
    std::filesystem::create_directories(bundlePath() + "/res");
    // The asset is copied into the bundle before launch() so it is present when the scripts load
    // it. The width of 96 checked below belongs to this demo image.
    std::filesystem::copy_file(
        std::string(VELLIMOR_SOURCE_DIR) + "/tools/demo-assets/demo_card.png",
        bundleFile("res/card.PNG"));
    launch();
    auto* director = cocos2d::Director::getInstance();
    EXPECT_EQ(eval("cc.textureCache.addImage('res/card.PNG').width"), "96");
    // ASSERT stops the test unless the cache holds exactly this one texture, since the purge check
    // below would otherwise prove nothing.
    ASSERT_EQ(director->getTextureCache()->size(), 1u);
    ui::Application::shared().receiveMemoryWarning();
    EXPECT_EQ(director->getTextureCache()->size(), 0u);
    EXPECT_EQ(eval("record.length"), "0");
    EXPECT_TRUE(director->isAnimationRunning());
}

// terminate() must leave the animation running and the script record empty.
TEST_F(AppShellFixture, LifecycleTerminationDoesNothing) {
    launch();
    ui::Application::shared().terminate();
    EXPECT_TRUE(cocos2d::Director::getInstance()->isAnimationRunning());
    EXPECT_EQ(eval("record.length"), "0");
}

// --- URL routing ---

struct UrlCase {
    const char* name;
    const char* url;
    // Expected return of the URL handler, which is also whether the share client must have
    // recorded the URL.
    bool shareAnswer;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }

class LifecycleOpenUrl : public AppShellFixture, public ::testing::WithParamInterface<UrlCase> {};

// Each URL is sent through both app-delegate entry points. Before each pass the payment manager
// instance is freed and the share client is reset and reconfigured, so hasInstance() and
// handledUrls() reflect only that pass.
TEST_P(LifecycleOpenUrl, EveryUrlGoesToThePaymentCentreThenTheShareClientWhoseAnswerIsReturned) {
    launch();
    auto& app = ui::Application::shared();
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "handleOpenURL" : "openURL:sourceApplication:annotation:");
        ThirdPartPayMgr::freeInstance();
        share::ShareClient::getInstance().reset();
        share::ShareClient::getInstance().configure("wx1d5a8e6c0b7f2a93", "1104391552",
                                                    "2045436852");
        bool answer = older ? *controller->handleOpenURL(app, GetParam().url)
                            : *controller->openURL(app, GetParam().url, "com.example.source", {});
        EXPECT_EQ(answer, GetParam().shareAnswer);
        // The payment manager must exist again after every URL, including ones the share client
        // rejects.
        EXPECT_TRUE(ThirdPartPayMgr::hasInstance()) << "the payment centre saw the URL";
        EXPECT_EQ(share::ShareClient::getInstance().handledUrls().size(),
                  GetParam().shareAnswer ? 1u : 0u);
    }
}

// The share client must answer true only for the two URLs whose schemes carry the identifiers
// passed to configure(). The wallet return and the unrelated page answer false.
INSTANTIATE_TEST_SUITE_P(
    Urls, LifecycleOpenUrl,
    ::testing::Values(UrlCase{"WalletReturn", "com.kd.orvatvellimor://safepay/?result=%7B%7D",
                              false},
                      UrlCase{"MessengerPay", "wx1d5a8e6c0b7f2a93://pay/?returnKey=&ret=0", true},
                      UrlCase{"QqReturn", "tencent1104391552://response_from_qq?source=qq", true},
                      UrlCase{"Unrelated", "https://www.example.com/", false}),
    [](const auto& info) { return std::string(info.param.name); });

// deliverOpenURL from the platform must reach the same handlers. A URL for the configured first
// identifier returns true, the wallet return returns false, and the payment manager is created
// either way.
TEST_F(AppShellFixture, LifecycleOpenUrlThroughThePlatformUsesTheSameRoute) {
    launch();
    share::ShareClient::getInstance().configure("wx1d5a8e6c0b7f2a93", "", "");
    EXPECT_TRUE(ui::Application::shared().deliverOpenURL("wx1d5a8e6c0b7f2a93://platformId=wechat"));
    EXPECT_FALSE(ui::Application::shared().deliverOpenURL("com.kd.orvatvellimor://safepay/"));
    EXPECT_TRUE(ThirdPartPayMgr::hasInstance());
}

// Floods each store of recent URLs with many 200-byte and a few 256 KiB URLs. It then checks the
// count and byte limits, checks that each store's byte counter matches its kept URLs, and checks
// that the last URL sent survives.
TEST_F(AppShellFixture, LifecycleUrlsLeaveOnlyABoundedFewBehindWhateverArrives) {
    launch();
    auto& app = ui::Application::shared();
    share::ShareClient::getInstance().configure("wx1d5a8e6c0b7f2a93", "1104391552", "");
    auto& wallet = wallet::WalletClient::defaultService();
    const std::string walletReturn = foundation::Bundle::main().bundleIdentifier() + "://safepay/?";
    const std::string shareReturn = "tencent1104391552://response_from_qq?source=";
    const std::string messengerReturn = "wx1d5a8e6c0b7f2a93://pay/?ret=0&extra=";
    const std::string unhandled = "nobody://x?";
    const std::string page = "https://www.example.com/?";

    // Many small URLs and a few large ones of every kind, in and out.
    for (size_t size : {size_t{200}, size_t{256 * 1024}}) {
        // Small URLs come in 40 rounds to press on the count limit; large ones come in 3 rounds to
        // press on the byte limit.
        const int count = size < 1024 ? 40 : 3;
        for (int i = 0; i < count; ++i) {
            // The index leads the tail so URLs of the same size differ. For example, round 12 of
            // the small pass sends "12" followed by 200 'a's.
            const std::string tail = std::to_string(i) + std::string(size, 'a');
            for (const auto& prefix : {walletReturn, shareReturn, messengerReturn, unhandled})
                app.deliverOpenURL(prefix + tail);
            app.openURL(page + tail);
            // Pending loop work runs each round so any deferred handling finishes before the next
            // batch.
            loop->runPending();
        }
    }
    // The final URL uses 'b's so it cannot equal any earlier URL. It is sent last, so each store
    // must hold it at its back.
    const std::string lastSmall = "7" + std::string(200, 'b');
    app.deliverOpenURL(walletReturn + lastSmall);
    app.deliverOpenURL(shareReturn + lastSmall);
    app.openURL(page + lastSmall);
    loop->runPending();

    // Each row pairs a store's kept URLs with its own byte counter and with the URL it must end
    // with.
    const struct {
        const char* what;
        const std::vector<std::string>& kept;
        size_t bytes;
        std::string newest;
    } stores[] = {
        {"wallet returns", wallet.processedUrls(), wallet.processedBytes(),
         walletReturn + lastSmall},
        {"share returns", share::ShareClient::getInstance().handledUrls(),
         share::ShareClient::getInstance().handledBytes(), shareReturn + lastSmall},
        {"opened URLs", app.openedURLs(), app.openedBytes(), page + lastSmall},
    };
    for (const auto& store : stores) {
        SCOPED_TRACE(store.what);
        EXPECT_LE(store.kept.size(), foundation::RecentUrls::kMaxCount);
        size_t total = 0;
        for (const auto& url : store.kept) total += url.size();
        // The store's byte counter must equal the sum of the kept URL lengths, so eviction has to
        // keep both in step.
        EXPECT_EQ(total, store.bytes);
        EXPECT_LE(total, foundation::RecentUrls::kMaxBytes);
        // ASSERT because calling back() on an empty vector would be undefined.
        ASSERT_FALSE(store.kept.empty());
        EXPECT_EQ(store.kept.back(), store.newest) << "the latest stays to look back at";
    }
}

// What the scripts hand the share, link-share and analytics natives outlives the script's own
// values, which the script heap bounds: each record kept must be bounded too.
TEST_F(AppShellFixture, LifecycleScriptCallsLeaveOnlyABoundedFewBehindWhateverTheySend) {
    // Sends 300 small texts, 4 texts of 256 KiB and 16 of 32 KiB through each of the four
    // script-facing natives, then sends "newest". Each native's kept records are then checked
    // against its count and byte limits.
    launch();
    ASSERT_EQ(eval(R"(
        var surb = qd.AnimationSurb.create();
        var bridge = jsb.reflection;
        function send(text) {
            surb.qqZoneShare(text, "t", text + ".png");
            surb.weiXinShare("http://link", text, "shot.png");
            surb.countCustomEvent("ev", text, "");
            bridge.callStaticMethod("shangCheng", "weiXinFenXiangJieTu:andImageName:", text,
                                    "shot.png");
        }
        [[200, 300], [256 * 1024, 4], [32 * 1024, 16]].forEach(function (c) {
            var text = "a".repeat(c[0]);
            for (var i = 0; i < c[1]; i++) send(i + text);
        });
        send("newest");
        "sent";
    )"),
              "sent");
    // Runs any deferred native work so the stores are settled before they are read.
    loop->runPending();

    size_t shareCount = 0, shareBytes = 0;
    for (const auto& r : share::ShareAdapter::existing()->requests()) {
        ++shareCount;
        // Share bytes cover the text, image and target URL of each kept request.
        shareBytes += r.text.size() + r.image.size() + r.targetUrl.size();
    }
    size_t linkCount = 0, linkBytes = 0;
    for (const auto& r : controller->linkRequests()) {
        ++linkCount;
        linkBytes += r.content.size();
    }
    size_t eventCount = 0, eventBytes = 0;
    for (const auto& entry : umeng::MobClickCpp::recorded()) {
        ++eventCount;
        // Only the label of an analytics entry carries script text here, so only its size is
        // counted.
        eventBytes += entry["label"].stringValue().size();
    }
    const struct {
        const char* what;
        size_t count, bytes, maxCount, maxBytes;
        std::string newest;
    } stores[] = {
        {"shares", shareCount, shareBytes, share::ShareAdapter::kKeptRequests,
         share::ShareAdapter::kKeptRequestBytes,
         share::ShareAdapter::existing()->requests().back().text},
        {"link shares", linkCount, linkBytes, AppController::kKeptLinkRequests,
         AppController::kKeptLinkRequestBytes, controller->linkRequests().back().content},
        {"analytics", eventCount, eventBytes, umeng::MobClickCpp::kKeptEntries,
         umeng::MobClickCpp::kKeptEntryBytes,
         umeng::MobClickCpp::recorded().back()["label"].stringValue()},
    };
    for (const auto& store : stores) {
        SCOPED_TRACE(store.what);
        EXPECT_LE(store.count, store.maxCount);
        EXPECT_LE(store.bytes, store.maxBytes);
        // The last record in each store must come from the final send("newest") call.
        EXPECT_EQ(store.newest, "newest") << "the latest stays to look back at";
    }
}

// --- orientation answers ---

TEST_F(AppShellFixture, LifecycleOrientationAnswerIsThePaymentCentres) {
    // The game window's answer must match purchasesdk's answer. Going by the mask rule in the root
    // view tests, 24 sets bits 3 and 4. Other windows, a null window, and the game window while a
    // view controller is presented answer 26, which adds bit 1.
    launch();
    auto& app = ui::Application::shared();
    auto window = controller->window();
    auto other = ui::Window::create(ui::Rect(0, 0, 100, 100));

    auto answerFor = [&](ui::Window* w) {
        return *controller->supportedInterfaceOrientationsForWindow(app, w);
    };
    EXPECT_EQ(answerFor(window.get()), 24);
    EXPECT_EQ(answerFor(window.get()),
              static_cast<int>(purchasesdk::supportedInterfaceOrientationsForWindow(window.get(),
                                                                                    window.get())));
    EXPECT_EQ(answerFor(other.get()), 26);
    EXPECT_EQ(answerFor(nullptr), 26);

    controller->viewController()->presentViewController(std::make_shared<ui::ViewController>(),
                                                        false);
    // Advancing time lets the presentation settle before the answer is read.
    advance(0.5);
    EXPECT_EQ(answerFor(window.get()), 26) << "portrait is allowed while something is presented";
    // The Application-level query must give the same answer as the controller's.
    EXPECT_EQ(app.supportedInterfaceOrientationsForWindow(window.get()), 26);
}
