/*
 * Gives each test a silent, emptied log, then a new manual clock with a run loop on it installed
 * as the main loop. advance() runs that loop for the given virtual seconds.
 */
#include "tests/support/ManualLoopTest.h"

#include "platform/foundation/Log.h"

namespace testsupport {

void ManualLoopTest::SetUp() {
    foundation::Log::setEcho(false);
    foundation::Log::clearCapture();
    clock = std::make_shared<foundation::ManualClock>();
    loop = std::make_shared<foundation::RunLoop>(clock);
    foundation::RunLoop::setMain(loop);
}

void ManualLoopTest::advance(double seconds) { loop->runFor(foundation::seconds(seconds)); }

}  // namespace testsupport
