#pragma once
// Stands for the platform's monotonic time source; the manual clock lets tests step time exactly.

#include <atomic>
#include <chrono>

namespace foundation {

using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::nanoseconds;  // time since the clock's own start

inline constexpr Duration seconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}
inline constexpr double toSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // A manual clock does not move by itself: the run loop moves it to the next due timer.
    virtual bool isManual() const { return false; }
    virtual void advanceTo(TimePoint) {}
};

class SteadyClock final : public Clock {
public:
    SteadyClock() : start_(std::chrono::steady_clock::now()) {}
    TimePoint now() const override {
        return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start_);
    }

private:
    std::chrono::steady_clock::time_point start_;
};

class ManualClock final : public Clock {
public:
    TimePoint now() const override { return Duration(now_.load()); }
    bool isManual() const override { return true; }
    void advanceTo(TimePoint t) override {
        if (t.count() > now_.load()) now_.store(t.count());
    }
    void advance(Duration d) { now_.fetch_add(d.count()); }

private:
    std::atomic<Duration::rep> now_{0};
};

}  // namespace foundation
