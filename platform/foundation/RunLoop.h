#pragma once
// Stands for the platform's main run loop: posted tasks, timers and observers on one thread.
// Leaves out run-loop modes and ports.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"

namespace foundation {

class RunLoop {
public:
    using Task = std::function<void()>;
    using TimerId = uint64_t;

    explicit RunLoop(std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>());
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The application's main run loop. Tests install one on a manual clock with setMain.
    static RunLoop& main();
    static void setMain(std::shared_ptr<RunLoop> loop);
    static std::shared_ptr<RunLoop> mainShared();

    Clock& clock() const { return *clock_; }
    TimePoint now() const { return clock_->now(); }

    // Thread-safe; the task runs on the loop's thread in posting order.
    void post(Task task);
    // Thread-safe; a one-shot timer, or a repeating one when interval is given.
    TimerId schedule(Duration delay, Task task);
    TimerId scheduleRepeating(Duration interval, Task task);
    void cancel(TimerId id);
    bool isScheduled(TimerId id) const;

    // Observers run after each batch of work, before the loop sleeps (the layout pass).
    using ObserverId = uint64_t;
    ObserverId addObserver(Task observer);
    void removeObserver(ObserverId id);

    // Work outside the loop (a request on a worker) whose completion will be posted. While any
    // is outstanding a manual clock does not jump ahead: the loop waits for the post instead.
    void beginExternalWork();
    void endExternalWork();

    // Runs due work until `done` answers true or `timeout` has passed on the clock.
    // Answers the last value of `done`.
    bool runUntil(const std::function<bool()>& done, Duration timeout);
    void runFor(Duration d);
    // Runs until stop() is called.
    void run();
    // Runs whatever is due now without waiting: posted tasks, each timer due at the start at most
    // once, then the observers.
    void runPending();
    // Thread-safe.
    void stop();

    bool isLoopThread() const;

private:
    struct Timer {
        TimePoint due;
        Duration interval{0};
        Task task;
    };
    // Posted tasks, then the timers due by horizon; answers whether anything ran.
    bool runDue(TimePoint horizon);
    void notifyObservers();
    std::optional<TimePoint> nextDue() const;  // caller holds mutex_
    void waitForWork(std::optional<TimePoint> until);

    std::shared_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Task> posted_;
    std::map<TimerId, Timer> timers_;
    std::set<std::pair<TimePoint, TimerId>> queue_;  // due order; ties keep scheduling order
    TimerId nextTimerId_ = 1;
    std::map<ObserverId, Task> observers_;
    ObserverId nextObserverId_ = 1;
    int externalWork_ = 0;
    bool stopRequested_ = false;
    std::thread::id loopThread_;
};

}  // namespace foundation
