#pragma once
// Stands for the analytics kit's per-frame delegate, an engine Ref whose update runs every frame
// on the Director's scheduler; leaves out everything but the session clock.

#include <memory>

#include "engine/Ref.h"

namespace umeng {

class MobClickCppDelegate : public cocos2d::Ref {
public:
    static std::shared_ptr<MobClickCppDelegate> create();
    // Makes a delegate and schedules its update on the Director's scheduler (every frame,
    // repeat forever, not paused). The scheduler entry keeps the delegate alive.
    static std::shared_ptr<MobClickCppDelegate> scheduleOnDirector();

    void update(float dt);
};

}  // namespace umeng
