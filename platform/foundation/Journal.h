#pragma once
// A file of one-line entries that stand-ins append to (what the analytics kit was told, say),
// kept within a byte budget on disk whatever is appended: the newest lines stay, the oldest go.

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

class Journal {
public:
    // Appends the line and a newline to the journal at path in one write, creating it when
    // absent; what is at the path must be a regular file (Sandbox::openForWriting). The line
    // starts on a fresh line when the file does not end with one, so a write cut short earlier
    // costs only its own line. When the line would take the file past half of maxBytes, the
    // file first moves to "<path>.1" (replacing the older part), so the two together stay within
    // maxBytes and the oldest lines go first. A line that cannot fit in half of maxBytes is not
    // written. Answers false with errno set; logs nothing, so the caller can say it once.
    static bool append(const std::string& path, std::string_view line, size_t maxBytes);
    // Where the older part of the journal at path is kept.
    static std::string olderPart(const std::string& path) { return path + ".1"; }

private:
    static bool rotate(const std::string& path, size_t size, size_t partBytes);
};

}  // namespace foundation
