#pragma once
// A file of one-line entries that stand-ins append to (what the analytics kit was told, say),
// kept within a byte budget on disk whatever is appended: the newest lines stay, the oldest go.

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

class Journal {
public:
    // The journal at path, kept within maxBytes together with its older part. Nothing is opened
    // until the first append; the file stays open between appends, and what an append needs to
    // know of it (its size, whether it ends a line) is kept here, so this object must be the one
    // writer of the file while it lives.
    Journal(std::string path, size_t maxBytes);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    const std::string& path() const { return path_; }
    // Whether the file is open from an earlier append.
    bool isOpen() const { return fd_ >= 0; }

    // Appends the line and a newline in one write, creating the file when absent; what is at the
    // path must be a regular file (Sandbox::openForWriting). The line starts on a fresh line when
    // the file does not end with one, so a write cut short earlier costs only its own line. When
    // the entry would take the file past half of maxBytes, the file first moves to "<path>.1"
    // (replacing the older part), so the two together stay within maxBytes and the oldest lines
    // go first. A line that cannot fit in half of maxBytes is not written, and nothing rotates.
    // Answers false with errno set; logs nothing, so the caller can say it once. After a failure
    // the file is opened afresh by the next append.
    bool append(std::string_view line);

    // One append to the journal at path, opened and closed for it.
    static bool append(const std::string& path, std::string_view line, size_t maxBytes);
    // Where the older part of the journal at path is kept.
    static std::string olderPart(const std::string& path) { return path + ".1"; }

private:
    bool open();
    void close();
    bool rotate();

    std::string path_;
    size_t partBytes_;
    int fd_ = -1;
    size_t size_ = 0;        // of the open file, as this writer has made it
    bool endsALine_ = true;  // the open file is empty or its last byte is a newline
    std::string entry_;      // the entry being written, its room kept for the next
};

}  // namespace foundation
