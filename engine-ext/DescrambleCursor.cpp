#include "engine-ext/DescrambleCursor.h"

#include <algorithm>

namespace engine_ext {

namespace {

// Stored resources were made with a 16-bit word counter: files of 256 KiB and more only get the
// remainder, so the count must wrap the same way here.
size_t wordCount(size_t size) { return static_cast<uint16_t>(size / 4); }

}  // namespace

DescrambleCursor::DescrambleCursor(const DescrambleKey& key, size_t size, DescrambleIsa isa)
    : key_(key), size_(size), words_(wordCount(size)), state_(key.stateConstant), isa_(isa) {}

void DescrambleCursor::apply(unsigned char* buffer, size_t end) {
    if (buffer == nullptr) return;
    if (end > size_) end = size_;
    if (end < size_) end &= ~size_t(3);  // whole words only until the last range
    if (end <= done_) return;
    const size_t firstWord = done_ / 4;
    const size_t lastWord = std::max(firstWord, std::min(end / 4, words_));
    state_ = kernels::wordsThenTable(buffer + done_, lastWord - firstWord, state_, key_, isa_);
    const size_t wordBytesEnd = std::max(done_, 4 * lastWord);
    kernels::table(buffer + wordBytesEnd, end - wordBytesEnd, key_, isa_);
    done_ = end;
}

}  // namespace engine_ext
