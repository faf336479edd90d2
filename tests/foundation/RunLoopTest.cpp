/*
 * Exercises RunLoop mostly against a ManualClock, so timers fire by virtual time and a test can
 * check exactly where the clock stands after a run. The cases cover the order of posts and timers,
 * cancellation, repeating intervals, posts from another thread, and a stop issued from another
 * thread. They also check that observers run after a batch, and that a timer due on every pass
 * leaves posted work, observers and stop still served. The last two cases use a steady clock and a
 * SteppingClock instead of the manual one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "tests/foundation/BoundedCall.h"
#include "tests/support/SteppingClock.h"

using namespace foundation;

namespace {
// The clock is declared before the loop because members are built in declaration order, and
// loop{clock} needs it already made; the test keeps a pointer to read now() after running.
struct ManualLoop {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RunLoop loop{clock};
};

}  // namespace

TEST(RunLoopTest, TimersFireInDueOrderAndTiesKeepSchedulingOrder) {
    ManualLoop m;
    std::vector<std::string> order;
    m.loop.schedule(seconds(0.3), [&] { order.push_back("c"); });
    m.loop.schedule(seconds(0.1), [&] { order.push_back("a1"); });
    m.loop.schedule(seconds(0.1), [&] { order.push_back("a2"); });
    m.loop.post([&] { order.push_back("post"); });
    // A run of 0.2 s reaches both 0.1 s timers but not the 0.3 s one. The post runs first even
    // though it was queued last, and timers due at the same moment keep the order they were
    // scheduled in.
    m.loop.runFor(seconds(0.2));
    EXPECT_EQ(order, (std::vector<std::string>{"post", "a1", "a2"}));
    // The clock ends at the end of the span asked for, not at the last timer's due time of 0.1 s.
    EXPECT_EQ(m.clock->now(), seconds(0.2));
    m.loop.runFor(seconds(1));
    EXPECT_EQ(order.back(), "c");
}

TEST(RunLoopTest, CancelledTimerNeverRunsAndTimerFiresNotBeforeItsTime) {
    ManualLoop m;
    int fired = 0;
    auto id = m.loop.schedule(seconds(0.1), [&] { ++fired; });
    m.loop.schedule(seconds(0.1), [&] { fired += 10; });
    m.loop.cancel(id);
    // The two runs add up to exactly 0.1 s. The first shows the timer does not fire before its
    // time, and the second shows it fires once its time is reached; only the uncancelled timer's
    // +10 counts.
    m.loop.runFor(seconds(0.099));
    EXPECT_EQ(fired, 0);
    m.loop.runFor(seconds(0.001));
    EXPECT_EQ(fired, 10);
    EXPECT_FALSE(m.loop.isScheduled(id));
}

TEST(RunLoopTest, RepeatingTimerTicksAtItsInterval) {
    ManualLoop m;
    int ticks = 0;
    auto id = m.loop.scheduleRepeating(seconds(1.0 / 60), [&] { ++ticks; });
    // At an interval of 1/60 s, one second must give exactly 60 ticks, so the repeating timer must
    // not lose or gain a tick to rounding.
    m.loop.runFor(seconds(1));
    EXPECT_EQ(ticks, 60);
    m.loop.cancel(id);
    m.loop.runFor(seconds(1));
    EXPECT_EQ(ticks, 60);
}

TEST(RunLoopTest, PostsFromAnotherThreadRunOnTheLoopInOrder) {
    ManualLoop m;
    std::vector<int> seen;
    std::thread::id loopThread = std::this_thread::get_id();
    bool allOnLoop = true;
    // While external work is open, virtual time may not jump ahead, which the last expectation
    // checks; the worker closes it only after its 100th post.
    m.loop.beginExternalWork();
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            m.loop.post([&, i] {
                seen.push_back(i);
                allOnLoop = allOnLoop && std::this_thread::get_id() == loopThread;
            });
        }
        m.loop.endExternalWork();
    });
    // The predicate ends the run once all 100 posts are seen. The 5 s bound only keeps a broken
    // loop from hanging, and done reports which of the two happened.
    bool done = m.loop.runUntil([&] { return seen.size() == 100; }, seconds(5));
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_TRUE(allOnLoop);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
    // Virtual time does not jump while a worker is busy.
    EXPECT_EQ(m.clock->now(), Duration(0));
}

TEST(RunLoopTest, StopEndsRunFromAnotherThreadAndSteadyLoopSleepsUntilTimer) {
    // With the steady clock the loop must really sleep until the timer is due, and stop() must
    // wake it from another thread.
    RunLoop loop;  // steady clock
    std::atomic<bool> timerRan{false};
    auto start = loop.now();  // before scheduling: the timer is due 0.02 s after this at the latest
    loop.schedule(seconds(0.02), [&] { timerRan = true; });
    std::thread stopper([&] {
        while (!timerRan) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        loop.stop();
    });
    loop.run();
    stopper.join();
    EXPECT_TRUE(timerRan);
    // At least 0.02 s of real time has passed, so the timer did not run early.
    EXPECT_GE(loop.now() - start, seconds(0.02));
}

TEST(RunLoopTest, ObserversRunAfterEachBatch) {
    ManualLoop m;
    std::vector<std::string> order;
    m.loop.addObserver([&] { order.push_back("layout"); });
    m.loop.post([&] { order.push_back("task"); });
    // One runPending handles the posted task first and then the observer.
    m.loop.runPending();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "task");
    EXPECT_EQ(order[1], "layout");
}

// A frame timer whose interval is shorter than a frame's work is due again as soon as it has
// run; the loop still ends each pass and serves posted work, the observers and its stop.
TEST(RunLoopTest, ATimerDueOnEveryPassStarvesNoOtherSource) {
    // Interval 0 and very short intervals make the frame timer due again right after it runs.
    const Duration intervals[] = {Duration(0), Duration(1), Duration(100), Duration(1000)};
    for (Duration interval : intervals) {
        SCOPED_TRACE(interval.count());
        // The lambda returns false at the first broken expectation, so the only pass is a run that
        // answers every source and comes back true.
        EXPECT_TRUE(bounded::answersTrueWithin(5, [interval] {
            RunLoop loop(
                std::make_shared<testsupport::SteppingClock>(std::chrono::microseconds(1)));
            int frames = 0, layouts = 0;
            loop.scheduleRepeating(interval, [&] { ++frames; });
            loop.addObserver([&] { ++layouts; });
            bool answered = false;
            loop.post([&] { answered = true; });
            loop.runPending();  // what the simulator does after each command
            // A single pass serves the post, runs the observer once, and runs the frame timer no
            // more than once, even though the timer is due again at once.
            if (!answered || layouts != 1 || frames > 1) return false;
            // Run by the loop itself: a task posted from another thread is answered, and so is
            // a stop.
            bool second = false;
            std::thread poster([&] { loop.post([&] { second = true; }); });
            // The hour is only an upper bound; the run should end as soon as the task posted from
            // the other thread has run.
            const bool done = loop.runUntil([&] { return second; }, std::chrono::hours(1));
            poster.join();
            std::thread stopper([&] { loop.stop(); });
            loop.run();
            stopper.join();
            // More than one frame means the timer kept firing across passes while the other
            // sources were served.
            return done && frames > 1;
        }));
    }
}
