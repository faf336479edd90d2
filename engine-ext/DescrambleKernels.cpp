#include "engine-ext/DescrambleKernels.h"

#include <algorithm>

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
// row index, and it gives zero when the top bit is set. For bytes below 0x80, shuffles 0..7 fire
// exactly while i <= high nibble, so rows XORed with the row before telescope to the wanted row.
// For bytes from 0x80 the same indices fire exactly while i >= high nibble - 7: rows XORed with
// the row after, plus row 15 always, telescope to it as well. The byte's own top bit picks.
// One index per step serves both halves of the table.
struct Avx2Table {
    __m256i low[8];   // row i ^ row i-1
    __m256i high[8];  // row 15, then row i+7 ^ row i+8
};

__attribute__((target("avx2"))) void prepareAvx2(const uint8_t* table, Avx2Table& t) {
    auto row = [table](int i) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * i));
    };
    __m128i previous = _mm_setzero_si128();
    for (int i = 0; i < 8; ++i) {
        t.low[i] = _mm256_broadcastsi128_si256(_mm_xor_si128(row(i), previous));
        previous = row(i);
    }
    t.high[0] = _mm256_broadcastsi128_si256(row(15));
    for (int i = 1; i < 8; ++i) {
        t.high[i] = _mm256_broadcastsi128_si256(_mm_xor_si128(row(i + 7), row(i + 8)));
    }
}

// Looks up N vectors together, row by row: each row is loaded once for all of them. Two is what
// the sixteen registers hold without spilling.
template <int N>
__attribute__((target("avx2"), always_inline)) inline void lookupAvx2(__m256i (&x)[N],
                                                                     const Avx2Table& t) {
    const __m256i step = _mm256_set1_epi8(16);
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
    __m256i index[N], low[N], high[N];
    for (int n = 0; n < N; ++n) {
        index[n] = x[n];
        low[n] = _mm256_shuffle_epi8(t.low[0], x[n]);
        high[n] = _mm256_shuffle_epi8(t.high[0], _mm256_xor_si256(x[n], top));
    }
#pragma GCC unroll 7
    for (int i = 1; i < 8; ++i) {
        const __m256i rowLow = t.low[i];
        const __m256i rowHigh = t.high[i];
        for (int n = 0; n < N; ++n) {
            index[n] = _mm256_sub_epi8(index[n], step);
            low[n] = _mm256_xor_si256(low[n], _mm256_shuffle_epi8(rowLow, index[n]));
            high[n] = _mm256_xor_si256(high[n], _mm256_shuffle_epi8(rowHigh, index[n]));
            // Left alone, GCC turns the running index into x + one constant per row and the XOR
            // chains into a tree: too many live values for sixteen registers, and it spills.
            asm("" : "+x"(index[n]), "+x"(low[n]), "+x"(high[n]));
        }
    }
    for (int n = 0; n < N; ++n) x[n] = _mm256_blendv_epi8(low[n], high[n], x[n]);
}

__attribute__((target("avx2"))) void tableAvx2(unsigned char* p, size_t size,
                                               const uint8_t* table) {
    // Stores that straddle two cache lines cost twice: go byte by byte up to a 32-byte boundary.
    size_t i = std::min(size, (32 - reinterpret_cast<uintptr_t>(p) % 32) % 32);
    tablePortable(p, i, table);
    Avx2Table t;
    prepareAvx2(table, t);
    for (; i + 64 <= size; i += 64) {
        __m256i x[2] = {_mm256_load_si256(reinterpret_cast<const __m256i*>(p + i)),
                        _mm256_load_si256(reinterpret_cast<const __m256i*>(p + i + 32))};
        lookupAvx2(x, t);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + i), x[0]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + i + 32), x[1]);
    }
    if (i + 32 <= size) {
        __m256i x[1] = {_mm256_load_si256(reinterpret_cast<const __m256i*>(p + i))};
        lookupAvx2(x, t);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + i), x[0]);
        i += 32;
    }
    tablePortable(p + i, size - i, table);
}

struct Avx2Words {
    __m256i multiplier, addend, constant, lowHalf;
};

// The states that follow the stored words: a and b for each word's low and high half, then the
// high half of each put together with one word blend.
__attribute__((target("avx2"), always_inline)) inline __m256i statesAvx2(__m256i stored,
                                                                         const Avx2Words& w) {
    const __m256i a = _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_and_si256(stored, w.lowHalf), w.multiplier), w.addend);
    const __m256i b =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(stored, 16), w.multiplier), w.addend);
    return _mm256_xor_si256(_mm256_blend_epi16(_mm256_srli_epi32(a, 16), b, 0xAA), w.constant);
}

// The 8 words at block, each XORed with the state from the stored word before it.
__attribute__((target("avx2"), always_inline)) inline __m256i plainAvx2(
    const Avx2Words& w, const unsigned char* block) {
    const __m256i stored = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block - 4));
    return _mm256_xor_si256(stored, statesAvx2(before, w));
}

__attribute__((target("avx2"))) uint32_t wordsAvx2(unsigned char* p, size_t words,
                                                   uint32_t state, const DescrambleKey& key) {
    const uint32_t after = kernels::nextState(loadLE(p + 4 * (words - 1)), key);
    Avx2Table t;
    prepareAvx2(key.table.data(), t);
    const Avx2Words w{_mm256_set1_epi32(static_cast<int>(key.multiplier)),
                      _mm256_set1_epi32(static_cast<int>(key.addend)),
                      _mm256_set1_epi32(static_cast<int>(key.stateConstant)),
                      _mm256_set1_epi32(0xFFFF)};
    // Blocks of 8 words from the end; each needs the stored word before it, so word 0 is left.
    // The words above the last 32-byte boundary go one by one, so no store straddles two lines.
    size_t k = words;
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (address % 4 == 0) {
        const size_t top = std::min<size_t>(words - 1, ((address + 4 * words) % 32) / 4);
        wordsTail(p, words - top, words, key);
        tablePortable(p + 4 * (words - top), 4 * top, key.table.data());
        k -= top;
    }
    // Two blocks a step: the lower one is read before the upper one is written, and the upper one
    // reads nothing of the lower one's words.
    for (; k >= 17; k -= 16) {
        __m256i x[2] = {plainAvx2(w, p + 4 * (k - 8)), plainAvx2(w, p + 4 * (k - 16))};
        lookupAvx2(x, t);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 4 * (k - 8)), x[0]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 4 * (k - 16)), x[1]);
    }
    if (k >= 9) {
        k -= 8;
        __m256i x[1] = {plainAvx2(w, p + 4 * k)};
        lookupAvx2(x, t);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 4 * k), x[0]);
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
    // A masked head up to a 64-byte boundary, so no store straddles two cache lines.
    size_t i = std::min(size, (64 - reinterpret_cast<uintptr_t>(p) % 64) % 64);
    if (i > 0) {
        const __mmask64 m = _cvtu64_mask64(~0ULL >> (64 - i));
        _mm512_mask_storeu_epi8(p, m, lookupVbmi(_mm512_maskz_loadu_epi8(m, p), t));
    }
    for (; i + 128 <= size; i += 128) {
        const __m512i x = _mm512_load_si512(p + i);
        const __m512i y = _mm512_load_si512(p + i + 64);
        _mm512_store_si512(p + i, lookupVbmi(x, t));
        _mm512_store_si512(p + i + 64, lookupVbmi(y, t));
    }
    for (; i + 64 <= size; i += 64) {
        _mm512_store_si512(p + i, lookupVbmi(_mm512_load_si512(p + i), t));
    }
    if (i < size) {
        const __mmask64 m = _cvtu64_mask64(~0ULL >> (64 - (size - i)));
        _mm512_mask_storeu_epi8(p + i, m, lookupVbmi(_mm512_maskz_loadu_epi8(m, p + i), t));
    }
}

// The states that follow 16 stored words: a and b for each word's low and high half with two
// 32-bit multiplies, then one word permute takes the high half of a into the low half and the
// high half of b into the high half.
struct VbmiWords {
    __m512i multiplier, addend, constant, lowHalf, highHalves;
};

__attribute__((target("avx512f,avx512bw"))) VbmiWords prepareVbmiWords(const DescrambleKey& key) {
    // Word 2i of the answer is word 2i+1 of a; word 2i+1 is word 2i+1 of b (index 32 + 2i+1).
    alignas(64) uint16_t highHalves[32];
    for (int i = 0; i < 16; ++i) {
        highHalves[2 * i] = static_cast<uint16_t>(2 * i + 1);
        highHalves[2 * i + 1] = static_cast<uint16_t>(32 + 2 * i + 1);
    }
    return {_mm512_set1_epi32(static_cast<int>(key.multiplier)),
            _mm512_set1_epi32(static_cast<int>(key.addend)),
            _mm512_set1_epi32(static_cast<int>(key.stateConstant)), _mm512_set1_epi32(0xFFFF),
            _mm512_load_si512(highHalves)};
}

// The unmasked forms trip GCC's uninitialised-value warning on its placeholder operand.
__attribute__((target("avx512f"), always_inline)) inline __m512i shiftRight16(__m512i x) {
    return _mm512_maskz_srli_epi32(static_cast<__mmask16>(0xFFFF), x, 16);
}

// The states without the constant.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i halvesVbmi(
    __m512i before, const VbmiWords& w) {
    const __m512i a = _mm512_add_epi32(
        _mm512_mullo_epi32(_mm512_and_si512(before, w.lowHalf), w.multiplier), w.addend);
    const __m512i b = _mm512_add_epi32(
        _mm512_mullo_epi32(shiftRight16(before), w.multiplier), w.addend);
    return _mm512_permutex2var_epi16(a, w.highHalves, b);
}

// Words k .. k + 15 (those in `lanes`), each XORed with the state from the stored word before it;
// in lane 0, when `first` holds a state, with that state instead (then word k - 1 is not read,
// and the words before the others are taken from `stored` itself).
__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline void blockVbmi(
    unsigned char* p, size_t k, __mmask16 lanes, const VbmiWords& w, const VbmiTable& t,
    const uint32_t* first) {
    unsigned char* block = p + 4 * k;
    const __m512i stored = _mm512_maskz_loadu_epi32(lanes, block);
    const __mmask16 all = 0xFFFF;
    const __m512i before =
        first ? _mm512_maskz_alignr_epi32(all, stored, _mm512_setzero_si512(), 15)
              : _mm512_maskz_loadu_epi32(lanes, block - 4);
    __m512i states = _mm512_xor_si512(halvesVbmi(before, w), w.constant);
    if (first) states = _mm512_mask_set1_epi32(states, 1, static_cast<int>(*first));
    const __m512i plain = _mm512_xor_si512(stored, states);
    _mm512_mask_storeu_epi32(block, lanes, lookupVbmi(plain, t));
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) uint32_t wordsVbmi(
    unsigned char* p, size_t words, uint32_t state, const DescrambleKey& key) {
    const uint32_t after = kernels::nextState(loadLE(p + 4 * (words - 1)), key);
    const VbmiTable t = prepareVbmi(key.table.data());
    const VbmiWords w = prepareVbmiWords(key);
    // Backwards from the end: each block reads the stored word before it, still untouched. The
    // full blocks end on 64-byte boundaries when the buffer is word-aligned, so no store
    // straddles two cache lines; the words above and below go as masked blocks.
    size_t k = words;
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    if (address % 4 == 0) {
        const size_t top = std::min<size_t>(words - 1, ((address + 4 * words) % 64) / 4);
        if (top > 0) {
            k -= top;
            blockVbmi(p, k, static_cast<__mmask16>((1u << top) - 1), w, t, nullptr);
        }
    }
    for (; k >= 17; k -= 16) {
        unsigned char* block = p + 4 * (k - 16);
        const __m512i stored = _mm512_loadu_si512(block);
        const __m512i before = _mm512_loadu_si512(block - 4);
        const __m512i plain =
            _mm512_ternarylogic_epi32(stored, w.constant, halvesVbmi(before, w), 0x96);
        _mm512_storeu_si512(block, lookupVbmi(plain, t));
    }
    // Words 0 .. k - 1, word 0 with the state carried in.
    blockVbmi(p, 0, static_cast<__mmask16>((1u << k) - 1), w, t, &state);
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
