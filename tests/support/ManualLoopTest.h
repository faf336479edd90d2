#pragma once
// Base fixture for tests on virtual time: the log silent and emptied, and a fresh main run loop
// on a manual clock that moves only when the test runs the loop.

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace testsupport {

class ManualLoopTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Runs the main loop for exactly that much virtual time.
    void advance(double seconds);

    std::shared_ptr<foundation::ManualClock> clock;
    std::shared_ptr<foundation::RunLoop> loop;
};

}  // namespace testsupport
