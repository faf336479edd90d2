/*
 * Replaces the global operator new and delete so that every allocation passes through allocate,
 * which adds the requested size to a per-thread count while that thread's meter is on. Starting an
 * AllocationMeter zeroes the count and turns counting on, bytes() reads the count, and its end
 * turns counting off. Because both variables are thread_local, only the meter's own thread is
 * counted.
 */
#include "AllocationMeter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool tMetering = false;
thread_local size_t tBytes = 0;

void* allocate(std::size_t size) {
    // Counts the requested size, not what malloc actually reserves.
    if (tMetering) tBytes += size;
    // A zero-byte request becomes one byte, so a successful new returns a distinct non-null
    // pointer; failure throws as the plain new must.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// The replaced allocation functions keep malloc and free paired, as the defaults do.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The library's temporary buffers use these and free with the plain delete.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // The nothrow forms turn a failure into a null result instead of throwing.
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace testsupport {

// Any meter zeroes the shared count, and the end of any meter stops counting for the whole thread,
// so meters should not overlap on one thread.
AllocationMeter::AllocationMeter() {
    tBytes = 0;
    tMetering = true;
}

AllocationMeter::~AllocationMeter() { tMetering = false; }

size_t AllocationMeter::bytes() const { return tBytes; }

}  // namespace testsupport
