#pragma once
// Counts the bytes this thread asks the heap for while a meter is alive, so a test can bound
// what a call builds by size, whatever the input it was given.

#include <cstddef>

namespace testsupport {

class AllocationMeter {
public:
    AllocationMeter();
    ~AllocationMeter();
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;

    // Every byte allocated with operator new on this thread since the meter started.
    size_t bytes() const;
};

}  // namespace testsupport
