#include "engine-ext/DescrambleCursor.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>

namespace engine_ext {

namespace {

// Stored resources were made with a 16-bit word counter: files of 256 KiB and more only get the
// remainder, so the count must wrap the same way here.
size_t wordCount(size_t size) { return static_cast<uint16_t>(size / 4); }

inline uint32_t loadLE(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void storeLE(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The next keystream state, computed from the scrambled word.
inline uint32_t nextState(uint32_t scrambled, const DescrambleKey& key) {
    uint32_t a = (scrambled & 0xFFFFu) * key.multiplier + key.addend;
    uint32_t b = (scrambled >> 16) * key.multiplier + key.addend;
    return ((b & 0xFFFF0000u) | (a >> 16)) ^ key.stateConstant;
}

void substituteScalar(unsigned char* buffer, size_t size, const uint8_t* table) {
    size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        buffer[i] = table[buffer[i]];
        buffer[i + 1] = table[buffer[i + 1]];
        buffer[i + 2] = table[buffer[i + 2]];
        buffer[i + 3] = table[buffer[i + 3]];
    }
    for (; i < size; ++i) buffer[i] = table[buffer[i]];
}

#if defined(__x86_64__) && defined(__GNUC__)
// 64 bytes per step: two 128-entry byte permutations, chosen by each byte's top bit.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void substituteVbmi(unsigned char* buffer,
                                                                           size_t size,
                                                                           const uint8_t* table) {
    const __m512i t0 = _mm512_loadu_si512(table);
    const __m512i t1 = _mm512_loadu_si512(table + 64);
    const __m512i t2 = _mm512_loadu_si512(table + 128);
    const __m512i t3 = _mm512_loadu_si512(table + 192);
    size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const __m512i x = _mm512_loadu_si512(buffer + i);
        const __m512i low = _mm512_permutex2var_epi8(t0, x, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, x, t3);
        _mm512_storeu_si512(buffer + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high));
    }
    substituteScalar(buffer + i, size - i, table);
}

bool hasVbmi() {
    static const bool supported =
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return supported;
}
#endif

void substitute(unsigned char* buffer, size_t size, const uint8_t* table) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (size >= 64 && hasVbmi()) return substituteVbmi(buffer, size, table);
#endif
    substituteScalar(buffer, size, table);
}

}  // namespace

DescrambleCursor::DescrambleCursor(const DescrambleKey& key, size_t size)
    : key_(key), size_(size), words_(wordCount(size)), state_(key.stateConstant) {}

void DescrambleCursor::apply(unsigned char* buffer, size_t end) {
    if (buffer == nullptr) return;
    if (end > size_) end = size_;
    if (end < size_) end &= ~size_t(3);  // whole words only until the last range
    if (end <= done_) return;
    const size_t firstWord = done_ / 4;
    const size_t lastWord = std::min(end / 4, words_);
    for (size_t k = firstWord; k < lastWord; ++k) {
        unsigned char* p = buffer + 4 * k;
        const uint32_t stored = loadLE(p);
        storeLE(p, stored ^ state_);
        state_ = nextState(stored, key_);
    }
    substitute(buffer + done_, end - done_, key_.table.data());
    done_ = end;
}

}  // namespace engine_ext
