#pragma once
// The process's resident memory at its highest: the kernel's high-water mark, reset at a chosen
// moment and read after the work. Under AddressSanitizer every allocation carries shadow and
// freed memory is held in quarantine, so resident memory says nothing about the program there.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemorySanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMemorySanitized = true;
#else
inline constexpr bool kMemorySanitized = false;
#endif
#else
inline constexpr bool kMemorySanitized = false;
#endif

// A field of /proc/self/status in kilobytes (0 when absent).
inline size_t statusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stoul(line.substr(field.size()));
    }
    return 0;
}

// The peak starts again from now; false when the kernel does not let it be reset.
inline bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// The resident bytes at their highest since the last reset (or the start).
inline size_t peakMemoryBytes() { return statusKilobytes("VmHWM:") * 1024; }

// A figure for the test's report (peak or built bytes), named in words.
inline void recordFigure(std::string name, const std::string& value) {
    for (char& c : name)
        if (c == ' ' || c == '-') c = '_';
    ::testing::Test::RecordProperty(name, value);
}

// The most memory the process held while the meter was alive, beyond what it held when the meter
// started: every allocation, from the heap or mapped, on any thread, once its pages are touched.
// Large allocations are mapped and given back at once while a meter lives, so that memory freed
// before the meter cannot hide what is allocated under it.
class PeakMemoryMeter {
public:
    PeakMemoryMeter() {
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024);
        malloc_trim(0);
        resetPeakMemory();
        start_ = statusKilobytes("VmRSS:") * 1024;
    }
    PeakMemoryMeter(const PeakMemoryMeter&) = delete;
    PeakMemoryMeter& operator=(const PeakMemoryMeter&) = delete;

    // The highest resident memory since the meter started, less what was resident then.
    size_t bytes() const {
        const size_t peak = peakMemoryBytes();
        return peak > start_ ? peak - start_ : 0;
    }

private:
    size_t start_ = 0;
};

}  // namespace testsupport
