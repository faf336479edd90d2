#include "platform/foundation/RunLoop.h"

namespace foundation {

namespace {
std::mutex g_mainMutex;
// Never destroyed: work done by destructors at process exit may still post to it.
std::shared_ptr<RunLoop>& mainSlot() {
    static auto* slot = new std::shared_ptr<RunLoop>;
    return *slot;
}
}  // namespace

RunLoop::RunLoop(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), loopThread_(std::this_thread::get_id()) {}

RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() { return *mainShared(); }

std::shared_ptr<RunLoop> RunLoop::mainShared() {
    std::lock_guard lock(g_mainMutex);
    if (!mainSlot()) mainSlot() = std::make_shared<RunLoop>();
    return mainSlot();
}

void RunLoop::setMain(std::shared_ptr<RunLoop> loop) {
    std::lock_guard lock(g_mainMutex);
    mainSlot() = std::move(loop);
}

void RunLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
    }
    cv_.notify_all();
}

RunLoop::TimerId RunLoop::schedule(Duration delay, Task task) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        id = nextTimerId_++;
        TimePoint due = clock_->now() + std::max(delay, Duration(0));
        timers_[id] = Timer{due, Duration(0), std::move(task)};
        queue_.insert({due, id});
    }
    cv_.notify_all();
    return id;
}

RunLoop::TimerId RunLoop::scheduleRepeating(Duration interval, Task task) {
    if (interval <= Duration(0)) interval = Duration(1);
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        id = nextTimerId_++;
        TimePoint due = clock_->now() + interval;
        timers_[id] = Timer{due, interval, std::move(task)};
        queue_.insert({due, id});
    }
    cv_.notify_all();
    return id;
}

void RunLoop::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    queue_.erase({it->second.due, id});
    timers_.erase(it);
}

bool RunLoop::isScheduled(TimerId id) const {
    std::lock_guard lock(mutex_);
    return timers_.count(id) != 0;
}

RunLoop::ObserverId RunLoop::addObserver(Task observer) {
    std::lock_guard lock(mutex_);
    ObserverId id = nextObserverId_++;
    observers_[id] = std::move(observer);
    return id;
}

void RunLoop::removeObserver(ObserverId id) {
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

void RunLoop::beginExternalWork() {
    std::lock_guard lock(mutex_);
    ++externalWork_;
}

void RunLoop::endExternalWork() {
    {
        std::lock_guard lock(mutex_);
        --externalWork_;
    }
    cv_.notify_all();
}

std::optional<TimePoint> RunLoop::nextDue() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.begin()->first;
}

bool RunLoop::runDue(TimePoint horizon) {
    bool ran = false;
    // Posted tasks first, in order; tasks posted meanwhile wait for the next batch.
    std::vector<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(posted_);
    }
    for (auto& t : batch) {
        t();
        ran = true;
    }
    // Then the timers due by the pass's start, one at a time so a timer may cancel a later one.
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty() || queue_.begin()->first > horizon) break;
            TimerId id = queue_.begin()->second;
            queue_.erase(queue_.begin());
            auto it = timers_.find(id);
            if (it == timers_.end()) continue;
            if (it->second.interval > Duration(0)) {
                it->second.due += it->second.interval;
                // A late repeating timer skips the ticks it missed instead of bursting, and runs
                // once a pass at most, however short its interval: the pass goes on to the
                // observers and the loop to its other sources.
                if (it->second.due <= horizon) it->second.due = horizon + it->second.interval;
                queue_.insert({it->second.due, id});
                task = it->second.task;
            } else {
                task = std::move(it->second.task);
                timers_.erase(it);
            }
        }
        task();
        ran = true;
    }
    return ran;
}

void RunLoop::notifyObservers() {
    std::vector<Task> obs;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, o] : observers_) obs.push_back(o);
    }
    for (auto& o : obs) o();
}

void RunLoop::waitForWork(std::optional<TimePoint> until) {
    std::unique_lock lock(mutex_);
    if (!posted_.empty() || stopRequested_) return;
    auto due = nextDue();
    if (due && (!until || *due < *until)) until = due;
    if (clock_->isManual()) {
        if (externalWork_ > 0) {
            // Virtual time stands still while a worker is busy; wait for its post for real.
            cv_.wait_for(lock, std::chrono::milliseconds(50));
            return;
        }
        if (until) {
            lock.unlock();
            clock_->advanceTo(*until);
            return;
        }
        cv_.wait(lock, [&] {
            return !posted_.empty() || stopRequested_ || nextDue().has_value() || externalWork_ > 0;
        });
        return;
    }
    if (!until) {
        cv_.wait(lock, [&] { return !posted_.empty() || stopRequested_ || nextDue().has_value(); });
        return;
    }
    Duration wait = *until - clock_->now();
    if (wait > Duration(0)) cv_.wait_for(lock, wait);
}

void RunLoop::runPending() {
    loopThread_ = std::this_thread::get_id();
    // Timers fall due by the time the pass starts: one that is due again as soon as it has run
    // waits for the next pass, so every pass ends.
    const TimePoint horizon = clock_->now();
    while (runDue(horizon)) {
    }
    notifyObservers();
    // Observers may post work of their own (a layout pass that schedules), run it too.
    while (runDue(horizon)) {
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, Duration timeout) {
    loopThread_ = std::this_thread::get_id();
    TimePoint deadline = clock_->now() + timeout;
    for (;;) {
        runPending();
        if (done && done()) return true;
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) {
                stopRequested_ = false;
                return done ? done() : false;
            }
        }
        if (clock_->now() >= deadline) return done ? done() : false;
        waitForWork(deadline);
    }
}

void RunLoop::runFor(Duration d) { runUntil(nullptr, d); }

void RunLoop::run() {
    loopThread_ = std::this_thread::get_id();
    for (;;) {
        runPending();
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) {
                stopRequested_ = false;
                return;
            }
        }
        waitForWork(std::nullopt);
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    cv_.notify_all();
}

bool RunLoop::isLoopThread() const { return std::this_thread::get_id() == loopThread_; }

}  // namespace foundation
