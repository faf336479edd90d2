#include "engine-ext/DescrambleKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VELLIMOR_X86_KERNELS 1
#endif

namespace engine_ext {

namespace {

inline uint32_t loadLE(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void storeLE(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

void tablePortable(unsigned char* buffer, size_t size, const uint8_t* table) {
    size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        buffer[i] = table[buffer[i]];
        buffer[i + 1] = table[buffer[i + 1]];
        buffer[i + 2] = table[buffer[i + 2]];
        buffer[i + 3] = table[buffer[i + 3]];
    }
    for (; i < size; ++i) buffer[i] = table[buffer[i]];
}

// Words 1..n-1 take their state from the stored word before them. Walking backwards, that word
// is still as stored when it is read, and no two steps depend on each other.
void wordsTail(unsigned char* p, size_t from, size_t to, const DescrambleKey& key) {
    for (size_t k = to; k-- > from;) {
        unsigned char* w = p + 4 * k;
        storeLE(w, loadLE(w) ^ kernels::nextState(loadLE(w - 4), key));
    }
}

uint32_t wordsPortable(unsigned char* p, size_t words, uint32_t state, const DescrambleKey& key) {
    const uint32_t after = kernels::nextState(loadLE(p + 4 * (words - 1)), key);
    wordsTail(p, 1, words, key);
    storeLE(p, loadLE(p) ^ state);
    tablePortable(p, 4 * words, key.table.data());
    return after;
}

#ifdef VELLIMOR_X86_KERNELS

// 256-entry lookup with 16-entry shuffles. Shuffle i looks at x - 16 i: its low nibble is the
// index and it gives zero when the top bit is set. For bytes below 0x80 shuffles 0..7 fire exactly
// while i <= high nibble, so XOR-ing row differences telescopes to the wanted row; bytes from 0x80
// do the same with x - 16 i flipped in the top bit, and the byte's own top bit picks the sum.
struct Avx2Table {
    __m256i low[8];
    __m256i high[8];
};

__attribute__((target("avx2"))) void prepareAvx2(const uint8_t* table, Avx2Table& t) {
    __m128i previousLow = _mm_setzero_si128();
    __m128i previousHigh = _mm_setzero_si128();
    for (int i = 0; i < 8; ++i) {
        const __m128i rowLow =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * i));
        const __m128i rowHigh =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 128 + 16 * i));
        t.low[i] = _mm256_broadcastsi128_si256(_mm_xor_si128(rowLow, previousLow));
        t.high[i] = _mm256_broadcastsi128_si256(_mm_xor_si128(rowHigh, previousHigh));
        previousLow = rowLow;
        previousHigh = rowHigh;
    }
}

__attribute__((target("avx2"), always_inline)) inline __m256i lookupAvx2(__m256i x,
                                                                         const Avx2Table& t) {
    const __m256i step = _mm256_set1_epi8(16);
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
    __m256i index = x;
    __m256i low = _mm256_shuffle_epi8(t.low[0], index);
    __m256i high = _mm256_shuffle_epi8(t.high[0], _mm256_xor_si256(index, top));
#pragma GCC unroll 8
    for (int i = 1; i < 8; ++i) {
        index = _mm256_sub_epi8(index, step);
        low = _mm256_xor_si256(low, _mm256_shuffle_epi8(t.low[i], index));
        high = _mm256_xor_si256(high, _mm256_shuffle_epi8(t.high[i], _mm256_xor_si256(index, top)));
    }
    return _mm256_blendv_epi8(low, high, x);
}

__attribute__((target("avx2"))) void tableAvx2(unsigned char* p, size_t size,
                                               const uint8_t* table) {
    Avx2Table t;
    prepareAvx2(table, t);
    size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), lookupAvx2(x, t));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i + 32), lookupAvx2(y, t));
    }
    for (; i + 32 <= size; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), lookupAvx2(x, t));
    }
    tablePortable(p + i, size - i, table);
}

struct Avx2Words {
    __m256i multiplier, addend, constant, lowHalf, highHalf;
};

__attribute__((target("avx2"), always_inline)) inline __m256i statesAvx2(__m256i stored,
                                                                         const Avx2Words& w) {
    const __m256i a = _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_and_si256(stored, w.lowHalf), w.multiplier), w.addend);
    const __m256i b =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(stored, 16), w.multiplier), w.addend);
    return _mm256_xor_si256(
        _mm256_or_si256(_mm256_and_si256(b, w.highHalf), _mm256_srli_epi32(a, 16)), w.constant);
}

__attribute__((target("avx2"))) uint32_t wordsAvx2(unsigned char* p, size_t words,
                                                   uint32_t state, const DescrambleKey& key) {
    const uint32_t after = kernels::nextState(loadLE(p + 4 * (words - 1)), key);
    Avx2Table t;
    prepareAvx2(key.table.data(), t);
    const Avx2Words w{_mm256_set1_epi32(static_cast<int>(key.multiplier)),
                      _mm256_set1_epi32(static_cast<int>(key.addend)),
                      _mm256_set1_epi32(static_cast<int>(key.stateConstant)),
                      _mm256_set1_epi32(0xFFFF), _mm256_set1_epi32(static_cast<int>(0xFFFF0000u))};
    // Blocks of 8 words from the end; each needs the stored word before it, so word 0 is left.
    size_t k = words;
    while (k >= 9) {
        k -= 8;
        unsigned char* block = p + 4 * k;
        const __m256i stored = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block - 4));
        const __m256i plain = _mm256_xor_si256(stored, statesAvx2(before, w));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(block), lookupAvx2(plain, t));
    }
    wordsTail(p, 1, k, key);
    storeLE(p, loadLE(p) ^ state);
    tablePortable(p, 4 * k, key.table.data());
    return after;
}

// 64 bytes per step: two 128-entry byte permutations, chosen by each byte's top bit.
struct VbmiTable {
    __m512i t0, t1, t2, t3;
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline __m512i lookupVbmi(
    __m512i x, const VbmiTable& t) {
    const __m512i low = _mm512_permutex2var_epi8(t.t0, x, t.t1);
    const __m512i high = _mm512_permutex2var_epi8(t.t2, x, t.t3);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) VbmiTable prepareVbmi(
    const uint8_t* table) {
    return {_mm512_loadu_si512(table), _mm512_loadu_si512(table + 64),
            _mm512_loadu_si512(table + 128), _mm512_loadu_si512(table + 192)};
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void tableVbmi(unsigned char* p,
                                                                      size_t size,
                                                                      const uint8_t* table) {
    const VbmiTable t = prepareVbmi(table);
    size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        _mm512_storeu_si512(p + i, lookupVbmi(_mm512_loadu_si512(p + i), t));
    }
    if (i < size) {
        // The tail as one masked step instead of byte by byte.
        const __mmask64 m = _cvtu64_mask64(~0ULL >> (64 - (size - i)));
        _mm512_mask_storeu_epi8(p + i, m, lookupVbmi(_mm512_maskz_loadu_epi8(m, p + i), t));
    }
}

// The unmasked shift trips GCC's uninitialised-value warning on its placeholder operand.
__attribute__((target("avx512f"), always_inline)) inline __m512i shiftRight16(__m512i x) {
    return _mm512_maskz_srli_epi32(static_cast<__mmask16>(0xFFFF), x, 16);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) uint32_t wordsVbmi(
    unsigned char* p, size_t words, uint32_t state, const DescrambleKey& key) {
    const uint32_t after = kernels::nextState(loadLE(p + 4 * (words - 1)), key);
    const VbmiTable t = prepareVbmi(key.table.data());
    const __m512i multiplier = _mm512_set1_epi32(static_cast<int>(key.multiplier));
    const __m512i addend = _mm512_set1_epi32(static_cast<int>(key.addend));
    const __m512i constant = _mm512_set1_epi32(static_cast<int>(key.stateConstant));
    const __m512i lowHalf = _mm512_set1_epi32(0xFFFF);
    const __m512i highHalf = _mm512_set1_epi32(static_cast<int>(0xFFFF0000u));
    size_t k = words;
    while (k >= 17) {
        k -= 16;
        unsigned char* block = p + 4 * k;
        const __m512i stored = _mm512_loadu_si512(block);
        const __m512i before = _mm512_loadu_si512(block - 4);
        const __m512i a = _mm512_add_epi32(
            _mm512_mullo_epi32(_mm512_and_si512(before, lowHalf), multiplier), addend);
        const __m512i b =
            _mm512_add_epi32(_mm512_mullo_epi32(shiftRight16(before), multiplier), addend);
        // stored ^ constant ^ ((b & highHalf) | (a >> 16))
        const __m512i mixed = _mm512_ternarylogic_epi32(b, shiftRight16(a), highHalf, 0xEC);
        const __m512i plain = _mm512_ternarylogic_epi32(stored, constant, mixed, 0x96);
        _mm512_storeu_si512(block, lookupVbmi(plain, t));
    }
    wordsTail(p, 1, k, key);
    storeLE(p, loadLE(p) ^ state);
    tableVbmi(p, 4 * k, key.table.data());
    return after;
}

bool processorHas(DescrambleIsa isa) {
    switch (isa) {
        case DescrambleIsa::Avx512Vbmi:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi");
        case DescrambleIsa::Avx2:
            return __builtin_cpu_supports("avx2");
        case DescrambleIsa::Portable:
            return true;
    }
    return false;
}

#else

bool processorHas(DescrambleIsa isa) { return isa == DescrambleIsa::Portable; }

#endif

// The widest of what was asked and what the processor has.
DescrambleIsa usable(DescrambleIsa isa) {
    static const DescrambleIsa best = bestDescrambleIsa();
    return isa < best ? isa : best;
}

}  // namespace

DescrambleIsa bestDescrambleIsa() {
    for (DescrambleIsa isa : {DescrambleIsa::Avx512Vbmi, DescrambleIsa::Avx2}) {
        if (processorHas(isa)) return isa;
    }
    return DescrambleIsa::Portable;
}

const char* descrambleIsaName(DescrambleIsa isa) {
    switch (isa) {
        case DescrambleIsa::Avx512Vbmi:
            return "avx512vbmi";
        case DescrambleIsa::Avx2:
            return "avx2";
        case DescrambleIsa::Portable:
            return "portable";
    }
    return "?";
}

namespace kernels {

uint32_t wordsThenTable(unsigned char* p, size_t words, uint32_t state, const DescrambleKey& key,
                        DescrambleIsa isa) {
    if (words == 0) return state;
    switch (usable(isa)) {
#ifdef VELLIMOR_X86_KERNELS
        case DescrambleIsa::Avx512Vbmi:
            return wordsVbmi(p, words, state, key);
        case DescrambleIsa::Avx2:
            return wordsAvx2(p, words, state, key);
#endif
        default:
            return wordsPortable(p, words, state, key);
    }
}

void table(unsigned char* p, size_t size, const DescrambleKey& key, DescrambleIsa isa) {
    switch (usable(isa)) {
#ifdef VELLIMOR_X86_KERNELS
        case DescrambleIsa::Avx512Vbmi:
            return tableVbmi(p, size, key.table.data());
        case DescrambleIsa::Avx2:
            return tableAvx2(p, size, key.table.data());
#endif
        default:
            return tablePortable(p, size, key.table.data());
    }
}

}  // namespace kernels

}  // namespace engine_ext
