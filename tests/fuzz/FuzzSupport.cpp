/*
 * Implements the fuzz helpers: a scratch folder made on first call by a function-local static and
 * removed when statics are destroyed at exit, file writes and property checks that abort the
 * process on failure, log silencing, and splitting an input at 0 bytes.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/foundation/Log.h"

namespace fuzzsupport {

namespace {

struct Scratch {
    std::string path;
    Scratch() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable string
        // passed through data().
        std::string pattern = (std::filesystem::temp_directory_path() / "vellimor-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
    }
    ~Scratch() {
        // The error_code overload keeps removal at exit from throwing when the folder is already
        // gone.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& scratchDir() {
    static Scratch scratch;
    return scratch.path;
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Tested after close so a failed final flush also counts as a failed write.
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

void quietLog() {
    foundation::Log::setEcho(false);
    foundation::Log::clearCapture();
}

std::string_view InputReader::piece() {
    size_t start = pos_;
    while (pos_ < size_ && data_[pos_] != 0) ++pos_;
    auto text = std::string_view(reinterpret_cast<const char*>(data_) + start, pos_ - start);
    // Two 0 bytes in a row give an empty piece; at the end there is no separator, so pos_ stays at
    // size_.
    if (pos_ < size_) ++pos_;  // the separator
    return text;
}

}  // namespace fuzzsupport
