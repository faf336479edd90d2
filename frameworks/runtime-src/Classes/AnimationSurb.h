#pragma once
// The native class behind the script class qd.AnimationSurb: sharing to the WeChat timeline,
// QQ Zone and Sina Weibo through the share adapter, and usage analytics through MobClickCpp.

#include <cstddef>
#include <string>

namespace qd {

// Final: the script object that owns one frees it as this type.
class AnimationSurb final {
public:
    // A new object; the script object paired with it frees it once no script reaches it.
    static AnimationSurb* create();

    AnimationSurb();
    ~AnimationSurb();
    AnimationSurb(const AnimationSurb&) = delete;
    AnimationSurb& operator=(const AnimationSurb&) = delete;
    // How many objects exist now, so a leak of them shows.
    static size_t liveCount();

    virtual void weiXinShare(std::string shareUrl, std::string shareTxt, std::string shareImage);
    virtual void qqZoneShare(std::string shareUrl, std::string shareTxt, std::string shareImage);
    // shareUrl is not used: the target link an earlier share set stays in the adapter.
    virtual void SinaWeiboShare(std::string shareUrl, std::string shareTxt, std::string shareImage);

    virtual void countUserLevel(int level);
    virtual void countEnterRoom(const char* roomLevel);
    virtual void countPay(double cash, int source, double coin);
    // With an empty arg1 the event carries arg0 as its label; otherwise the attributes
    // "type" = arg0 and "quantity" = arg1 with the counter 0.
    virtual void countCustomEvent(const char* eventId, const char* arg0, const char* arg1);
};

}  // namespace qd

// Completion of every share: a success reaches the scripts as "share_callback(%d)" at the next
// scheduler update; a start or a failure is only logged.
void umShareCallback(int platform, int code, const std::string& message);
