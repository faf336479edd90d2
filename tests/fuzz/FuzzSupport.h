#pragma once
// Helpers shared by the fuzz targets: a private scratch folder, a quiet log that does not grow
// from one input to the next, and a small reader that splits an input into choices and text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzsupport {

// A folder of this process's own under the system's temporary folder, made on first use and
// removed at exit.
const std::string& scratchDir();

// Writes bytes to a file (replacing it); aborts when the file cannot be written, since every
// later input would then test nothing.
void writeFile(const std::string& path, std::string_view bytes);

// Stops the run (as a crash, so the fuzzer keeps the input) when a property of the code under
// test does not hold.
void check(bool ok, const std::string& what);

// The log silent, with its capture emptied so memory stays flat across inputs.
void quietLog();

// Takes leading bytes of an input as small choices; what remains is handed on as text.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // A piece of text up to the next 0 byte (consumed) or the end.
    std::string_view piece();
    std::string_view rest() {
        auto r = std::string_view(reinterpret_cast<const char*>(data_) + pos_, size_ - pos_);
        pos_ = size_;
        return r;
    }
    bool empty() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzzsupport
