#pragma once
// Stands for the engine's scheduler (cocos2d::Scheduler): per-target timers driven by the frame
// function, and the queue of functions handed over from other threads. Leaves out priorities
// of update selectors and script-bound schedule entries.

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace cocos2d {

using ccSchedulerFunc = std::function<void(float)>;

class Scheduler {
public:
    static constexpr unsigned int kRepeatForever = 0xfffffffe;

    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs callback every `interval` seconds (0: every frame), `repeat` more times after the
    // first (kRepeatForever: until unscheduled), the first time after `delay`. A target and key
    // name the entry; scheduling the same target and key again replaces its timing.
    void schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key) {
        schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
    }
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, void* target) const;

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // Called by the Director once per frame with the seconds since the last frame.
    void update(float dt);

    // Thread-safe: queues function to run on the engine's thread at the next update.
    void performFunctionInCocosThread(std::function<void()> function);
    // Drops functions that are queued but have not run yet.
    void removeAllFunctionsToBePerformedInCocosThread();
    size_t pendingFunctionCount();

private:
    struct Entry {
        ccSchedulerFunc callback;
        void* target = nullptr;
        std::string key;
        float interval = 0;
        unsigned int repeat = kRepeatForever;
        float delay = 0;
        float elapsed = 0;
        unsigned int timesExecuted = 0;
        bool paused = false;
        bool removed = false;
    };
    Entry* find(const std::string& key, void* target);
    const Entry* find(const std::string& key, void* target) const;
    void tick(Entry& entry, float dt);

    std::vector<Entry> entries_;
    std::vector<Entry> added_;  // scheduled while an update runs
    std::set<void*> pausedTargets_;
    bool updating_ = false;
    float timeScale_ = 1.0f;

    std::mutex performMutex_;
    std::vector<std::function<void()>> functionsToPerform_;
};

}  // namespace cocos2d
