/*
 * Native side of a script-facing object: the three share methods configure the process-wide share
 * adapter and send one direct share each, while the count methods forward usage figures to the
 * analytics library. Every share reports back through umShareCallback, which on success calls the
 * script function share_callback on the engine thread. g_live is raised and lowered by the
 * constructor and destructor so liveCount can reveal leaked objects.
 */
#include "frameworks/runtime-src/Classes/AnimationSurb.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "engine/Console.h"
#include "engine/Director.h"
#include "engine/scripting/ScriptingCore.h"
#include "platform/foundation/Settings.h"
#include "sdk/share/ShareAdapter.h"
#include "sdk/umeng/MobClickCpp.h"

namespace qd {

namespace {

// Fetched on every call with the analytics app key; settings made on it, such as the target URL
// and app credentials, persist between shares.
share::ShareAdapter* adapter() {
    return share::ShareAdapter::getInstance(
        foundation::Settings::instance().string("analyticsAppKey"));
}

void shareTo(share::ShareAdapter* to, int platform, const std::string& text,
             const std::string& image) {
    // Limits the adapter to the one platform before sharing to it.
    to->setPlatforms(std::make_unique<std::vector<int>>(std::vector<int>{platform}));
    to->directShare(platform, text, image, umShareCallback);
}

// Atomic so objects made and freed on different threads keep the count exact.
std::atomic<size_t> g_live{0};

}  // namespace

AnimationSurb* AnimationSurb::create() { return new AnimationSurb(); }

AnimationSurb::AnimationSurb() { ++g_live; }

AnimationSurb::~AnimationSurb() { --g_live; }

size_t AnimationSurb::liveCount() { return g_live; }

void AnimationSurb::weiXinShare(std::string shareUrl, std::string shareTxt,
                                std::string shareImage) {
    auto& settings = foundation::Settings::instance();
    share::ShareAdapter* to = adapter();
    // The secret stays in memory: it goes to the adapter and nowhere else.
    to->setMessengerAppInfo(settings.string("messengerAppId"),
                            settings.secret("messengerAppSecret").value_or(""));
    to->setTargetUrl(shareUrl);
    shareTo(to, share::ShareAdapter::kWeixinTimeline, shareTxt, shareImage);
}

void AnimationSurb::qqZoneShare(std::string shareUrl, std::string shareTxt,
                                std::string shareImage) {
    auto& settings = foundation::Settings::instance();
    share::ShareAdapter* to = adapter();
    to->setQQAppIdAndAppKey(settings.string("qqAppId"), settings.string("qqAppKey"));
    to->setTargetUrl(shareUrl);
    shareTo(to, share::ShareAdapter::kQzone, shareTxt, shareImage);
}

void AnimationSurb::SinaWeiboShare(std::string, std::string shareTxt, std::string shareImage) {
    // Sets no target URL, so the one left by an earlier share applies.
    shareTo(adapter(), share::ShareAdapter::kSinaWeibo, shareTxt, shareImage);
}

void AnimationSurb::countUserLevel(int level) { umeng::MobClickCpp::setUserLevel(level); }

void AnimationSurb::countEnterRoom(const char* roomLevel) {
    umeng::MobClickCpp::startLevel(roomLevel);
}

void AnimationSurb::countPay(double cash, int source, double coin) {
    umeng::MobClickCpp::pay(cash, source, coin);
}

void AnimationSurb::countCustomEvent(const char* eventId, const char* arg0, const char* arg1) {
    // A null or empty arg1 sends a plain event with arg0 as its label, passed as given.
    if (arg1 == nullptr || *arg1 == '\0') {
        umeng::MobClickCpp::event(eventId, arg0);
        return;
    }
    // Example: countCustomEvent("buy", "gem", "3") sends type=gem and quantity=3 with the counter
    // 0; a null arg0 becomes an empty type.
    umeng::MobClickCpp::EventAttributes attributes{{"type", arg0 ? arg0 : ""}, {"quantity", arg1}};
    umeng::MobClickCpp::event(eventId, attributes, 0);
}

}  // namespace qd

void umShareCallback(int platform, int code, const std::string& message) {
    // 200 is success, 100 a started share; any other code is logged as a failure.
    if (code == 200) {
        cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(
            [platform, code, message] {
                // 48 bytes hold the call text with any int, the longest being
                // "share_callback(-2147483648)".
                char script[48];
                std::snprintf(script, sizeof script, "share_callback(%d)", platform);
                cocos2d::ScriptingCore::getInstance()->evalString(script);
                cocos2d::log("#### share succeeded: %d %d %s", platform, code, message.c_str());
            });
    } else if (code == 100) {
        cocos2d::log("#### share started: %d %d %s", platform, code, message.c_str());
    } else {
        cocos2d::log("#### HelloWorld 分享出错");
    }
}
