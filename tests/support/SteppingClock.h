#pragma once
// Time that moves as work is done, the same way on every run: each reading is one step later
// than the last, so a loop that keeps reading the clock sees time pass as a busy one would. Idle,
// it jumps to the next timer as the manual clock does, so a test never sleeps.

#include <atomic>

#include "platform/foundation/Clock.h"

namespace testsupport {

class SteppingClock final : public foundation::Clock {
public:
    explicit SteppingClock(foundation::Duration step) : step_(step) {}
    foundation::TimePoint now() const override {
        return foundation::Duration(now_.fetch_add(step_.count()) + step_.count());
    }
    bool isManual() const override { return true; }
    void advanceTo(foundation::TimePoint t) override {
        auto current = now_.load();
        while (t.count() > current && !now_.compare_exchange_weak(current, t.count())) {
        }
    }

private:
    foundation::Duration step_;
    mutable std::atomic<foundation::Duration::rep> now_{0};
};

}  // namespace testsupport
