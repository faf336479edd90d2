#pragma once
// The process's peak resident memory from a chosen moment on: the kernel's high-water mark is
// reset, the work done, the mark read. Under AddressSanitizer every allocation carries shadow
// and freed memory is held in quarantine, so resident memory says nothing about the program;
// tests of it skip there.

#include <cstddef>
#include <fstream>
#include <string>

namespace peakmemory {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// The peak from now on; false when the kernel does not let it be reset.
inline bool reset() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// The resident bytes at their highest since the last reset (or the start).
inline size_t peakBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
        std::getline(status, key);
    }
    return 0;
}

}  // namespace peakmemory
