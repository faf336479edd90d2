#include "platform/foundation/Sandbox.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/foundation/Log.h"

namespace foundation {

Sandbox::Sandbox() {
    const char* env = std::getenv("VELLIMOR_HOME");
    if (env && *env) {
        home_ = env;
    } else {
        const char* h = std::getenv("HOME");
        home_ = std::string(h && *h ? h : "/tmp") + "/.vellimor";
    }
}

Sandbox& Sandbox::current() {
    // Never destroyed: objects torn down at process exit may still reach it.
    static Sandbox& sandbox = *new Sandbox;
    return sandbox;
}

bool Sandbox::makeDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Sandbox::setHome(const std::string& home) {
    // Kept absolute: paths under the home are handed to code that treats relative names as
    // resource names to search for.
    std::error_code ec;
    auto absolute = std::filesystem::absolute(home, ec);
    home_ = ec ? home : absolute.lexically_normal().string();
    while (home_.size() > 1 && home_.back() == '/') home_.pop_back();
    bool ok = true;
    for (const auto& dir : {documents(), preferences(), keychain()}) {
        if (!makeDirectories(dir)) {
            Log::format("sandbox: cannot create %s: %s", dir.c_str(), std::strerror(errno));
            ok = false;
        }
    }
    return ok;
}

namespace {

// The one refusal of every write: what is there already must be a regular file. Symbolic links
// are followed, as reading follows them.
bool refusedAsNotRegular(const std::string& path, int* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
    Log::format("cannot write %s: not a regular file", path.c_str());
    if (error) *error = Sandbox::kNotRegularFile;
    return true;
}

}  // namespace

int Sandbox::openForWriting(const std::string& path, WriteMode how, int mode, int* error) {
    // Non-blocking, so that a FIFO is answered at once (with or without a reader); never
    // truncated before it is known to be a regular file.
    int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (how == WriteMode::Append) flags |= O_APPEND;
    int fd = ::open(path.c_str(), flags, static_cast<mode_t>(mode));
    if (fd < 0) {
        const int why = errno;
        if (!refusedAsNotRegular(path, error) && error) *error = why;
        errno = why;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int why = errno;
        ::close(fd);
        if (!refusedAsNotRegular(path, error) && error) *error = why;
        return -1;
    }
    int status = ::fcntl(fd, F_GETFL);
    bool ok = status >= 0 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0;
    if (ok && how == WriteMode::Truncate) ok = ::ftruncate(fd, 0) == 0;
    if (!ok) {
        const int why = errno;
        ::close(fd);
        if (error) *error = why;
        errno = why;
        return -1;
    }
    return fd;
}

bool Sandbox::writeFileAtomically(const std::string& path, const std::string& bytes, int mode) {
    if (refusedAsNotRegular(path, nullptr)) return false;
    std::string tmp = path + ".tmp-XXXXXX";
    // A new name made exclusively: nothing else can be there.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        Log::format("cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    ::fchmod(fd, static_cast<mode_t>(mode));
    size_t off = 0;
    bool ok = true;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        off += static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        Log::format("cannot write %s: %s", path.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
    }
    return ok;
}

bool Sandbox::readFile(const std::string& path, std::string& out, int* error, size_t maxBytes) {
    auto fail = [&](int why) {
        if (error) *error = why;
        return false;
    };
    // Non-blocking, so that a FIFO without a writer answers at once; then only regular files.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(errno);
    struct stat st {};
    int why = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : kNotRegularFile;
    if (why == 0 && static_cast<uintmax_t>(st.st_size) > maxBytes) why = kTooLarge;
    if (why != 0) {
        ::close(fd);
        return fail(why);
    }
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        // A file that grows while it is read stops one byte past the limit.
        size_t room = maxBytes - text.size();
        size_t want = room < sizeof buf ? room + 1 : sizeof buf;
        ssize_t n = ::read(fd, buf, want);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            why = errno;
            ::close(fd);
            return fail(why);
        }
        if (static_cast<size_t>(n) > room) {
            ::close(fd);
            return fail(kTooLarge);
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    out = std::move(text);
    return true;
}

std::string Sandbox::describeReadError(int error) {
    if (error == kNotRegularFile) return "not a regular file";
    if (error == kTooLarge) return "too large";
    return std::strerror(error);
}

bool Sandbox::makeParentDirectories(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    return makeDirectories(path.substr(0, slash));
}

std::string Sandbox::setAside(const std::string& path) {
    for (int n = 1; n <= 100; ++n) {
        std::string aside = path + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST) return std::string();
    }
    errno = EEXIST;
    return std::string();
}

std::string Sandbox::keepAside(const std::string& path, std::string_view bytes) {
    for (int n = 1; n <= 100; ++n) {
        std::string aside = path + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
        int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::string();
        }
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) break;
            done += static_cast<size_t>(wrote);
        }
        const bool written = done == bytes.size() && ::fsync(fd) == 0;
        const int why = errno;
        ::close(fd);
        if (written) return aside;
        ::unlink(aside.c_str());
        errno = why ? why : EIO;
        return std::string();
    }
    errno = EEXIST;
    return std::string();
}

}  // namespace foundation
