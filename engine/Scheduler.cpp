/*
 * Runs timed callbacks keyed by target and key, plus functions handed over from other threads.
 * Entries are never erased while update walks them. Unscheduling only flags an entry, and entries
 * scheduled during the walk wait in added_ until it ends; the removed ones are then swept, and the
 * waiting ones join entries_ for the next frame. Pausing a target flags its entries and is
 * remembered, so entries scheduled later for that target start paused.
 */
#include "engine/Scheduler.h"

#include <algorithm>

namespace cocos2d {

Scheduler::Entry* Scheduler::find(const std::string& key, void* target) {
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (!e.removed && e.target == target && e.key == key) return &e;
    return nullptr;
}

const Scheduler::Entry* Scheduler::find(const std::string& key, void* target) const {
    return const_cast<Scheduler*>(this)->find(key, target);
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    if (!callback) return;
    if (Entry* existing = find(key, target)) {
        // Same target and key: only the timing changes.
        existing->interval = interval;
        existing->repeat = repeat;
        existing->delay = delay;
        return;
    }
    Entry e;
    e.callback = callback;
    e.target = target;
    e.key = key;
    e.interval = std::max(interval, 0.0f);
    e.repeat = repeat;
    e.delay = std::max(delay, 0.0f);
    e.paused = paused || isTargetPaused(target);
    (updating_ ? added_ : entries_).push_back(std::move(e));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Entry* e = find(key, target)) e->removed = true;
}

void Scheduler::unscheduleAllForTarget(void* target) {
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.target == target) e.removed = true;
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list) e.removed = true;
}

bool Scheduler::isScheduled(const std::string& key, void* target) const { return find(key, target) != nullptr; }

void Scheduler::pauseTarget(void* target) {
    pausedTargets_.insert(target);
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.target == target) e.paused = true;
}

void Scheduler::resumeTarget(void* target) {
    pausedTargets_.erase(target);
    for (auto* list : {&entries_, &added_})
        for (auto& e : *list)
            if (e.target == target) e.paused = false;
}

bool Scheduler::isTargetPaused(void* target) const { return pausedTargets_.count(target) != 0; }

void Scheduler::tick(Entry& e, float dt) {
    e.elapsed += dt;
    // The first run waits for the delay when there is one, every later run for the interval;
    // interval 0 runs every frame with the frame's time.
    float due = (e.timesExecuted == 0 && e.delay > 0) ? e.delay : e.interval;
    if (e.elapsed < due) return;
    // The callback gets all the time gathered since its last run. With no delay, an interval of
    // 0.5 and frames of 0.3, nothing runs on the first frame and the callback gets 0.6 on the
    // second.
    float passed = e.elapsed;
    e.elapsed = 0;
    ++e.timesExecuted;
    // repeat counts the runs after the first: with repeat 2 the callback runs three times, and the
    // third run marks the entry removed just before calling it.
    if (e.repeat != kRepeatForever && e.timesExecuted > e.repeat) e.removed = true;
    e.callback(passed);
}

void Scheduler::update(float dt) {
    // timeScale_ scales the time for every entry, so 0.5 runs them all at half speed.
    if (timeScale_ != 1.0f) dt *= timeScale_;
    updating_ = true;
    // Index loop: callbacks may schedule (into added_) or mark entries removed.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].removed || entries_[i].paused) continue;
        Entry& e = entries_[i];
        tick(e, dt);
    }
    updating_ = false;
    // Sweeping only after the walk keeps indices valid for callbacks that unschedule entries,
    // including their own.
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    for (auto& e : added_)
        if (!e.removed) entries_.push_back(std::move(e));
    added_.clear();

    // Functions handed over from other threads run last, outside the lock.
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard lock(performMutex_);
        // Swapping out the queue lets the functions queue more functions, which then run on the
        // next update rather than this one.
        functions.swap(functionsToPerform_);
    }
    for (auto& f : functions) f();
}

void Scheduler::performFunctionInCocosThread(std::function<void()> function) {
    if (!function) return;
    std::lock_guard lock(performMutex_);
    functionsToPerform_.push_back(std::move(function));
}

void Scheduler::removeAllFunctionsToBePerformedInCocosThread() {
    std::lock_guard lock(performMutex_);
    functionsToPerform_.clear();
}

size_t Scheduler::pendingFunctionCount() {
    std::lock_guard lock(performMutex_);
    return functionsToPerform_.size();
}

}  // namespace cocos2d
