#include "platform/foundation/Journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/foundation/Sandbox.h"

namespace foundation {

Journal::Journal(std::string path, size_t maxBytes)
    : path_(std::move(path)), partBytes_(maxBytes / 2) {}

Journal::~Journal() { close(); }

void Journal::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool Journal::open() {
    fd_ = Sandbox::openForWriting(path_, Sandbox::WriteMode::Append);
    if (fd_ < 0) return false;
    struct stat st {};
    char last = '\n';
    if (::fstat(fd_, &st) != 0 ||
        (st.st_size > 0 && ::pread(fd_, &last, 1, static_cast<off_t>(st.st_size - 1)) != 1)) {
        const int why = errno;
        close();
        errno = why;
        return false;
    }
    size_ = static_cast<size_t>(st.st_size);
    endsALine_ = last == '\n';
    return true;
}

bool Journal::rotate() {
    close();
    const std::string older = olderPart(path_);
    if (size_ <= partBytes_) return ::rename(path_.c_str(), older.c_str()) == 0;
    // Larger than this writer lets a part grow (left by an earlier version, or planted): its
    // newest whole lines become the older part, and no more of it is read.
    size_t actual = 0;
    const int fd = Sandbox::openForReading(path_, actual, nullptr, SIZE_MAX);
    if (fd < 0) return false;
    std::string tail(std::min(partBytes_, actual), '\0');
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
    return Sandbox::writeFileAtomically(older, tail) && ::unlink(path_.c_str()) == 0;
}

bool Journal::append(std::string_view line) {
    // The line, a newline and perhaps one that ends a torn line before it.
    if (line.size() + 2 > partBytes_) {
        errno = EFBIG;
        return false;
    }
    if (fd_ < 0 && !open()) return false;
    std::string& entry = entry_;
    entry.clear();
    if (!endsALine_) entry += '\n';
    entry.append(line);
    entry += '\n';
    // Judged with the entry, so that this part and the older one never pass the budget together.
    if (size_ + entry.size() > partBytes_) {
        if (!rotate() || !open()) {
            const int why = errno;
            close();
            errno = why;
            return false;
        }
        if (endsALine_ && entry.front() == '\n') entry.erase(0, 1);
        if (size_ + entry.size() > partBytes_) {
            close();
            errno = EFBIG;
            return false;
        }
    }
    // One write call per entry, so appends of one line never interleave.
    const ssize_t n = ::write(fd_, entry.data(), entry.size());
    if (n != static_cast<ssize_t>(entry.size())) {
        const int why = n < 0 ? errno : ENOSPC;
        // What a short write left is learnt again by the next append.
        close();
        errno = why;
        return false;
    }
    size_ += entry.size();
    endsALine_ = true;
    return true;
}

bool Journal::append(const std::string& path, std::string_view line, size_t maxBytes) {
    return Journal(path, maxBytes).append(line);
}

}  // namespace foundation
