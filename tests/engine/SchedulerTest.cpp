/*
 * Checks that functions queued from other threads run once, on the thread driving updates, at the
 * next frame and without loss. It also checks that timers follow their interval, repeat count,
 * delay, pause and time scale, and that callbacks may change the schedule mid-update. Tests drive
 * either the Director through the fixture's loop or a standalone Scheduler stepped with
 * update(dt).
 */
#include <thread>
#include <vector>

#include "engine/Scheduler.h"
#include "tests/engine/EngineTestFixture.h"

using namespace cocos2d;

namespace {

class SchedulerTest : public EngineTestFixture {};

TEST_F(SchedulerTest, PerformFunctionFromAnotherThreadRunsAtTheNextUpdateOnly) {
    Director* director = Director::getInstance();
    director->setAnimationInterval(1.0 / 60.0);
    director->startAnimation();
    // Let animation get going before anything is queued.
    loop->runFor(foundation::seconds(0.05));

    std::thread::id ranOn;
    int runs = 0;
    std::thread worker([&] {
        director->getScheduler()->performFunctionInCocosThread([&] {
            ranOn = std::this_thread::get_id();
            ++runs;
        });
    });
    // Joining first means the queue already holds the function when the checks run.
    worker.join();
    EXPECT_EQ(runs, 0);  // queued, not run
    EXPECT_EQ(director->getScheduler()->pendingFunctionCount(), 1u);
    // Ready loop tasks run here, but the queued function waits for a frame's update.
    loop->runPending();  // no frame is due yet
    EXPECT_EQ(runs, 0);

    uint64_t frames = director->getTotalFrames();
    loop->runUntil([&] { return director->getTotalFrames() > frames; }, foundation::seconds(1));
    EXPECT_EQ(runs, 1);
    // It runs on the thread that drives the loop, not on the worker.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    loop->runFor(foundation::seconds(0.1));
    EXPECT_EQ(runs, 1);  // once only
}

TEST_F(SchedulerTest, ManyThreadsQueueWithoutLoss) {
    Scheduler scheduler;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Four threads queue 250 each at once, so one update must drain all 1000.
            for (int i = 0; i < 250; ++i) scheduler.performFunctionInCocosThread([&] { ++runs; });
        });
    for (auto& t : threads) t.join();
    scheduler.update(0.016f);
    EXPECT_EQ(runs.load(), 1000);
}

TEST_F(SchedulerTest, IntervalRepeatDelayAndPause) {
    Scheduler s;
    int target = 0;
    std::vector<std::string> calls;
    s.schedule([&](float) { calls.push_back("frame"); }, &target, 0.0f, false, "every");
    s.schedule(
        [&](float dt) {
            // Rounding to tenths keeps float noise out: 0.6 becomes "half:6".
            calls.push_back("half:" + std::to_string(static_cast<int>(dt * 10 + 0.5f)));
        },
        &target, 0.5f, 1, 0.0f, false, "twice");
    // Repeat 0 with a 0.3 s delay runs once, on the second 0.2 s update.
    s.schedule([&](float) { calls.push_back("delayed"); }, &target, 0.0f, 0, 0.3f, false, "once");
    for (int i = 0; i < 8; ++i) s.update(0.2f);
    // every frame 8 times; "twice" at 0.6 s and 1.2 s (dt 0.6 each); "once" at 0.4 s.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "frame"), 8);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "half:6"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "delayed"), 1);
    // Timers whose repeats are used up are removed from the schedule.
    EXPECT_FALSE(s.isScheduled("twice", &target));
    EXPECT_FALSE(s.isScheduled("once", &target));
    EXPECT_TRUE(s.isScheduled("every", &target));

    calls.clear();
    s.pauseTarget(&target);
    s.update(0.2f);
    EXPECT_TRUE(calls.empty());
    s.resumeTarget(&target);
    s.update(0.2f);
    // Only "every" is left, so resuming gives a single call.
    EXPECT_EQ(calls.size(), 1u);
}

// The times each callback sees, for frames of the given lengths (every value exact in float):
// a timer runs on the update where it becomes exactly due, and the time scale changes the time
// that passes for the timers.
TEST_F(SchedulerTest, TimersRunWhenDueWithTheScaledTime) {
    struct Case {
        const char* name;
        float interval;
        float delay;
        float scale;
        std::vector<float> frames;
        std::vector<float> seen;
    } cases[] = {
        {"every frame", 0.0f, 0.0f, 1.0f, {0.25f, 0.5f}, {0.25f, 0.5f}},
        {"interval exactly due", 0.5f, 0.0f, 1.0f, {0.25f, 0.25f, 0.25f}, {0.5f}},
        {"delay exactly due", 0.0f, 0.5f, 1.0f, {0.25f, 0.25f, 0.125f}, {0.5f, 0.125f}},
        {"double speed", 0.0f, 0.0f, 2.0f, {0.25f, 0.125f}, {0.5f, 0.25f}},
        {"half speed", 0.5f, 0.0f, 0.5f, {0.5f, 0.5f, 0.5f}, {0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler s;
        int target = 0;
        std::vector<float> seen;
        // Each frame is multiplied by the scale: for "half speed", a 0.5 frame counts 0.25, so the
        // 0.5 interval is reached after two frames and fires with 0.5.
        s.setTimeScale(c.scale);
        s.schedule([&](float dt) { seen.push_back(dt); }, &target, c.interval,
                   Scheduler::kRepeatForever, c.delay, false, "timer");
        for (float frame : c.frames) s.update(frame);
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleAndScheduleDuringUpdate) {
    Scheduler s;
    int a = 0, b = 0;
    int aRuns = 0, bRuns = 0, lateRuns = 0;
    s.schedule(
        [&](float) {
            ++aRuns;
            // "a" was scheduled before "b", so "b" is removed before its turn in this update.
            s.unschedule("b", &b);
            s.schedule([&](float) { ++lateRuns; }, &a, 0.0f, false, "late");
        },
        &a, 0.0f, false, "a");
    s.schedule([&](float) { ++bRuns; }, &b, 0.0f, false, "b");
    s.update(0.1f);
    EXPECT_EQ(aRuns, 1);
    EXPECT_EQ(bRuns, 0);     // removed by an earlier callback of the same update
    EXPECT_EQ(lateRuns, 0);  // added during the update: from the next one
    // Removing "a" leaves "late" in place, since it has its own key.
    s.unschedule("a", &a);
    s.update(0.1f);
    EXPECT_EQ(lateRuns, 1);
    // "late" was scheduled under &a, so this removes it too.
    s.unscheduleAllForTarget(&a);
    s.update(0.1f);
    EXPECT_EQ(lateRuns, 1);
}

}  // namespace
