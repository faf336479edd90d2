#pragma once
// Measures the most memory the process held while a meter was alive, beyond what it held when the
// meter started: every allocation, from the heap or mapped, on any thread, once its pages are
// touched. Large allocations are mapped and given back at once while a meter lives, so that
// memory freed before the meter cannot hide what is allocated under it.

#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace testsupport {

class PeakMemoryMeter {
public:
    PeakMemoryMeter() {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024);
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
        start_ = kilobytes("VmRSS:");
    }
    PeakMemoryMeter(const PeakMemoryMeter&) = delete;
    PeakMemoryMeter& operator=(const PeakMemoryMeter&) = delete;

    // The highest resident memory since the meter started, less what was resident then.
    size_t bytes() const {
        const size_t peak = kilobytes("VmHWM:");
        return peak > start_ ? (peak - start_) * 1024 : 0;
    }

private:
    static size_t kilobytes(const std::string& field) {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind(field, 0) == 0) return std::stoul(line.substr(field.size()));
        }
        return 0;
    }

    size_t start_ = 0;
};

}  // namespace testsupport
