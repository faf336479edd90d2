#include "platform/foundation/Journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/foundation/Sandbox.h"

namespace foundation {

bool Journal::rotate(const std::string& path, size_t size, size_t partBytes) {
    const std::string older = olderPart(path);
    if (size <= partBytes) return ::rename(path.c_str(), older.c_str()) == 0;
    // Larger than this writer lets a part grow (left by an earlier version, or planted): its
    // newest whole lines become the older part, and no more of it is read.
    size_t actual = 0;
    const int fd = Sandbox::openForReading(path, actual, nullptr, SIZE_MAX);
    if (fd < 0) return false;
    std::string tail(std::min(partBytes, actual), '\0');
    const ssize_t n =
        ::pread(fd, tail.data(), tail.size(), static_cast<off_t>(actual - tail.size()));
    const int why = errno;
    ::close(fd);
    if (n < 0) {
        errno = why;
        return false;
    }
    tail.resize(static_cast<size_t>(n));
    const size_t firstBreak = tail.find('\n');
    tail.erase(0, firstBreak == std::string::npos ? tail.size() : firstBreak + 1);
    return Sandbox::writeFileAtomically(older, tail) && ::unlink(path.c_str()) == 0;
}

bool Journal::append(const std::string& path, std::string_view line, size_t maxBytes) {
    const size_t partBytes = maxBytes / 2;
    // The line, a newline and perhaps one that ends a torn line before it.
    if (line.size() + 2 > partBytes) {
        errno = EFBIG;
        return false;
    }
    for (bool rotated = false;; rotated = true) {
        const int fd = Sandbox::openForWriting(path, Sandbox::WriteMode::Append);
        if (fd < 0) return false;
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int why = errno;
            ::close(fd);
            errno = why;
            return false;
        }
        const size_t size = static_cast<size_t>(st.st_size);
        std::string entry;
        char last = '\n';
        if (size > 0 && ::pread(fd, &last, 1, static_cast<off_t>(size - 1)) == 1 && last != '\n')
            entry += '\n';
        entry.append(line);
        entry += '\n';
        if (size + entry.size() > partBytes) {
            ::close(fd);
            if (rotated) {
                errno = EFBIG;
                return false;
            }
            if (!rotate(path, size, partBytes)) return false;
            continue;
        }
        // One write call per entry, so appends of one line never interleave.
        const ssize_t n = ::write(fd, entry.data(), entry.size());
        const int why = errno;
        const bool closed = ::close(fd) == 0;
        if (n != static_cast<ssize_t>(entry.size())) {
            errno = n < 0 ? why : ENOSPC;
            return false;
        }
        return closed;
    }
}

}  // namespace foundation
