/*
 * Creates the per-frame delegate and registers it on the Director's scheduler, where each tick
 * passes the frame time to MobClickCpp::onFrame.
 */
#include "sdk/umeng/MobClickCppDelegate.h"

#include "engine/Director.h"
#include "sdk/umeng/MobClickCpp.h"

namespace umeng {

std::shared_ptr<MobClickCppDelegate> MobClickCppDelegate::create() {
    return std::make_shared<MobClickCppDelegate>();
}

std::shared_ptr<MobClickCppDelegate> MobClickCppDelegate::scheduleOnDirector() {
    auto delegate = create();
    // Target is the delegate's pointer; interval 0 means every frame, then repeat forever, no
    // delay, not paused.
    cocos2d::Director::getInstance()->getScheduler()->schedule(
        [delegate](float dt) { delegate->update(dt); }, delegate.get(), 0.0f,
        cocos2d::Scheduler::kRepeatForever, 0.0f, false, "MobClickCppDelegate::update");
    return delegate;
}

void MobClickCppDelegate::update(float dt) { MobClickCpp::onFrame(dt); }

}  // namespace umeng
