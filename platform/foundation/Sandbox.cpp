#include "platform/foundation/Sandbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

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
    // An appender may also read, to see how the file ends.
    int flags = O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    flags |= how == WriteMode::Append ? O_RDWR | O_APPEND : O_WRONLY;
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

namespace {

// The folder part and the name part of a path, as rename sees them.
std::pair<std::string, std::string> splitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Temporary names: the final name, ".tmp-" and six letters or digits, as mkstemp makes them
// (earlier versions of this writer used mkstemp, and their leftovers follow the same rule).
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr size_t kTemporarySuffixLength = 6;

// Whether a name is one this writer gives its temporary files, for whatever final name.
bool isTemporaryName(const std::string& candidate) {
    const size_t minimum = 1 + kTemporaryInfix.size() + kTemporarySuffixLength;
    if (candidate.size() < minimum) return false;
    const size_t suffix = candidate.size() - kTemporarySuffixLength;
    if (candidate.compare(suffix - kTemporaryInfix.size(), kTemporaryInfix.size(),
                          kTemporaryInfix) != 0)
        return false;
    for (size_t i = suffix; i < candidate.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(candidate[i]))) return false;
    }
    return true;
}

std::string newTemporaryName(const std::string& name) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[kTemporarySuffixLength] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        const auto seed = static_cast<unsigned>(::getpid()) ^
                          static_cast<unsigned>(reinterpret_cast<uintptr_t>(&random));
        for (size_t i = 0; i < sizeof random; ++i)
            random[i] ^= static_cast<unsigned char>(seed >> i);
    }
    std::string out = name + std::string(kTemporaryInfix);
    for (unsigned char r : random) out += kLetters[r % (sizeof kLetters - 1)];
    return out;
}

// Temporary names that writers of this process hold at this moment, by folder, and the folders
// swept of stale ones in this run. Guarded by the mutex, which a sweep holds from start to end and
// a writer takes before its temporary name exists, so no sweep meets a name being written.
struct Temporaries {
    std::mutex mutex;
    std::set<std::tuple<dev_t, ino_t, std::string>> inFlight;
    // A folder by device, inode and birth time: a removed folder's inode may come back.
    std::set<std::tuple<dev_t, ino_t, int64_t, uint32_t>> swept;
};

Temporaries& temporaries() {
    static Temporaries& t = *new Temporaries;
    return t;
}

class HeldName {
public:
    HeldName(dev_t dev, ino_t ino) : dev_(dev), ino_(ino) {}
    ~HeldName() { release(); }
    HeldName(const HeldName&) = delete;
    HeldName& operator=(const HeldName&) = delete;
    // Takes a fresh temporary name for `name` in the folder; not yet made on disk.
    const std::string& take(const std::string& name) {
        release();
        std::lock_guard lock(temporaries().mutex);
        do {
            name_ = newTemporaryName(name);
        } while (!temporaries().inFlight.emplace(dev_, ino_, name_).second);
        return name_;
    }
    const std::string& name() const { return name_; }
    void release() {
        if (name_.empty()) return;
        std::lock_guard lock(temporaries().mutex);
        temporaries().inFlight.erase({dev_, ino_, name_});
        name_.clear();
    }

private:
    dev_t dev_;
    ino_t ino_;
    std::string name_;
};

// The open folder as the sweep knows it.
struct Folder {
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t bornSeconds = 0;
    uint32_t bornNanoseconds = 0;
};

bool identify(int dirfd, Folder& folder) {
    struct statx sx {};
    if (::statx(dirfd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0) return false;
    folder.dev = ::makedev(sx.stx_dev_major, sx.stx_dev_minor);
    folder.ino = sx.stx_ino;
    if (sx.stx_mask & STATX_BTIME) {
        folder.bornSeconds = sx.stx_btime.tv_sec;
        folder.bornNanoseconds = sx.stx_btime.tv_nsec;
    }
    return true;
}

// Removes the temporary files that killed writes left in the folder, the first time this run
// writes there: only regular files with the writer's own naming, whatever final name they were
// for, never one a writer of this process is using. Later writes there cost no listing.
void removeStaleTemporariesOnce(int dirfd, const Folder& folder) {
    std::lock_guard lock(temporaries().mutex);
    if (!temporaries()
             .swept.emplace(folder.dev, folder.ino, folder.bornSeconds, folder.bornNanoseconds)
             .second)
        return;
    const int listing = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (!isTemporaryName(candidate)) continue;
        if (temporaries().inFlight.count({folder.dev, folder.ino, candidate})) continue;
        struct stat st {};
        if (::fstatat(dirfd, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        if (::unlinkat(dirfd, candidate.c_str(), 0) == 0)
            Log::format("removed the stale temporary file %s", candidate.c_str());
    }
    ::closedir(dir);
}

// Whether the open folder lies at or below root once every link in both is followed.
bool folderIsInside(int dirfd, const std::string& root) {
    char resolvedRoot[PATH_MAX];
    if (!::realpath(root.c_str(), resolvedRoot)) return false;
    char folder[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(dirfd);
    const ssize_t n = ::readlink(self.c_str(), folder, sizeof folder - 1);
    if (n <= 0) return false;
    const std::string_view at(folder, static_cast<size_t>(n));
    const std::string_view top(resolvedRoot);
    if (at == top) return true;
    if (top == "/") return at.front() == '/';
    return at.size() > top.size() && at.substr(0, top.size()) == top && at[top.size()] == '/';
}

// Gives the complete unnamed file a temporary name in the folder.
bool linkUnnamed(int fd, int dirfd, const std::string& temporary) {
    if (::linkat(fd, "", dirfd, temporary.c_str(), AT_EMPTY_PATH) == 0) return true;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), dirfd, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Writes the bytes to a new file in the folder that gets a name, the held temporary one, only
// once it is complete and on disk, so a kill at any point leaves nothing or a whole file under a
// name the sweep knows. Answers 0, or the errno value of the failure with nothing left behind.
int writeTemporary(int dirfd, const std::string& name, const Sandbox::Writer& write, int mode,
                   HeldName& temporary) {
    // An unnamed file where the file system has them; elsewhere a named one, made exclusively.
    for (bool unnamed : {true, false}) {
        int fd = -1;
        if (unnamed) {
            fd = ::openat(dirfd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0) continue;
        } else {
            for (int tries = 0; fd < 0 && tries < 100; ++tries) {
                fd = ::openat(dirfd, temporary.take(name).c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
                if (fd < 0 && errno != EEXIST) break;
            }
            if (fd < 0) {
                const int why = errno;
                temporary.release();
                return why;
            }
        }
        ::fchmod(fd, static_cast<mode_t>(mode));
        bool ok = write(fd) && ::fsync(fd) == 0;
        int why = ok ? 0 : errno;
        if (ok && unnamed) {
            temporary.take(name);
            if (!linkUnnamed(fd, dirfd, temporary.name())) {
                // No way to name it here: write it again under a name.
                temporary.release();
                ::close(fd);
                continue;
            }
        }
        if (::close(fd) != 0 && ok) {
            ok = false;
            why = errno;
        }
        if (ok) return 0;
        if (!temporary.name().empty()) ::unlinkat(dirfd, temporary.name().c_str(), 0);
        temporary.release();
        return why ? why : EIO;
    }
    return EIO;
}

struct DirCloser {
    int fd;
    ~DirCloser() {
        if (fd >= 0) ::close(fd);
    }
};

bool writeAtomically(const std::string& path, const Sandbox::Writer& write, int mode,
                     const std::string* root) {
    if (refusedAsNotRegular(path, nullptr)) return false;
    const auto [folderPath, name] = splitPath(path);
    auto fail = [&](int why) {
        Log::format("cannot write %s: %s", path.c_str(), std::strerror(why));
        errno = why;
        return false;
    };
    if (name.empty() || name == "." || name == "..") return fail(EISDIR);
    const int dirfd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return fail(errno);
    DirCloser closer{dirfd};
    // The folder is judged as opened, so that no link swapped in later can move the write.
    if (root && !folderIsInside(dirfd, *root)) {
        Log::format("cannot write %s: outside %s", path.c_str(), root->c_str());
        errno = EACCES;
        return false;
    }
    Folder folder;
    if (!identify(dirfd, folder)) return fail(errno);
    removeStaleTemporariesOnce(dirfd, folder);

    HeldName temporary(folder.dev, folder.ino);
    if (const int why = writeTemporary(dirfd, name, write, mode, temporary)) return fail(why);
    if (::renameat(dirfd, temporary.name().c_str(), dirfd, name.c_str()) != 0) {
        const int why = errno;
        ::unlinkat(dirfd, temporary.name().c_str(), 0);
        return fail(why);
    }
    return true;
}

}  // namespace

bool Sandbox::writeFileAtomically(const std::string& path, const std::string& bytes, int mode) {
    return writeAtomically(
        path, [&](int fd) { return writeAll(fd, bytes); }, mode, nullptr);
}

bool Sandbox::writeFileAtomicallyInside(const std::string& root, const std::string& path,
                                        const std::string& bytes, int mode) {
    return writeAtomically(
        path, [&](int fd) { return writeAll(fd, bytes); }, mode, &root);
}

bool Sandbox::writeAll(int fd, std::string_view bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        off += static_cast<size_t>(n);
    }
    return true;
}

bool Sandbox::writeFileAtomically(const std::string& path, const Writer& write, int mode) {
    return writeAtomically(path, write, mode, nullptr);
}

bool Sandbox::writeFileAtomicallyInside(const std::string& root, const std::string& path,
                                        const Writer& write, int mode) {
    return writeAtomically(path, write, mode, &root);
}

int Sandbox::openForReading(const std::string& path, size_t& size, int* error, size_t maxBytes) {
    auto fail = [&](int why) {
        if (error) *error = why;
        return -1;
    };
    // Non-blocking, so that a FIFO without a writer answers at once; then only regular files,
    // on which the flag changes nothing.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(errno);
    struct stat st {};
    int why = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : kNotRegularFile;
    if (why == 0 && static_cast<uintmax_t>(st.st_size) > maxBytes) why = kTooLarge;
    if (why != 0) {
        ::close(fd);
        return fail(why);
    }
    size = static_cast<size_t>(st.st_size);
    return fd;
}

bool Sandbox::readFile(const std::string& path, std::string& out, int* error, size_t maxBytes) {
    auto fail = [&](int why) {
        if (error) *error = why;
        return false;
    };
    size_t size = 0;
    int fd = openForReading(path, size, error, maxBytes);
    if (fd < 0) return false;
    int why = 0;
    std::string text;
    text.reserve(size);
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

namespace {

// The n-th name beside a damaged file: "<name>.damaged", then ".damaged-2" and so on.
std::string damagedName(const std::string& name, size_t n) {
    return name + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
}

// Puts something at the first free name beside path, never over an earlier one: `place` makes it
// at the name it is given, failing with EEXIST when the name is taken. However many there are, a
// free name is found. Answers the name used, empty with errno on failure.
template <class Place>
std::string besideAsDamaged(const std::string& path, Place place) {
    for (size_t n = 1;; ++n) {
        std::string aside = damagedName(path, n);
        if (place(aside)) return aside;
        if (errno != EEXIST) return std::string();
    }
}

// Whether the regular file `name` of the folder holds exactly `bytes`; reads no more than that.
bool holdsExactly(int dirfd, const std::string& name, std::string_view bytes) {
    const int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                static_cast<uintmax_t>(st.st_size) == bytes.size();
    char buf[65536];
    for (size_t at = 0; same && at < bytes.size();) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, bytes.size() - at));
        if (n < 0 && errno == EINTR) continue;
        same = n > 0 && bytes.compare(at, static_cast<size_t>(n),
                                      std::string_view(buf, static_cast<size_t>(n))) == 0;
        at += n > 0 ? static_cast<size_t>(n) : 0;
    }
    ::close(fd);
    return same;
}

// The name of a copy beside `name` in the folder that already holds exactly `bytes`, if any.
std::optional<std::string> keptCopyOf(int dirfd, const std::string& name, std::string_view bytes) {
    const int listing = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return std::nullopt;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return std::nullopt;
    }
    const std::string prefix = damagedName(name, 1);
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        if (candidate.substr(0, prefix.size()) != prefix) continue;
        const std::string_view number = candidate.substr(prefix.size());
        if (!number.empty() && (number.size() < 2 || number[0] != '-' ||
                                number.find_first_not_of("0123456789", 1) != number.npos))
            continue;
        if (holdsExactly(dirfd, std::string(candidate), bytes)) {
            found = std::string(candidate);
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

std::string Sandbox::setAside(const std::string& path) {
    return besideAsDamaged(path, [&](const std::string& aside) {
        return ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0;
    });
}

std::string Sandbox::keepAside(const std::string& path, std::string_view bytes) {
    const auto [folderPath, name] = splitPath(path);
    const std::string beside = path.substr(0, path.size() - name.size());
    const int dirfd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return std::string();
    DirCloser closer{dirfd};
    // The same bytes kept by an earlier run (whose write over the file then failed) are kept.
    if (auto kept = keptCopyOf(dirfd, name, bytes)) return beside + *kept;
    Folder folder;
    if (!identify(dirfd, folder)) return std::string();
    removeStaleTemporariesOnce(dirfd, folder);
    // Whole or not at all: the copy gets its name only once it is complete and on disk.
    HeldName temporary(folder.dev, folder.ino);
    if (const int why = writeTemporary(
            dirfd, name, [&](int fd) { return writeAll(fd, bytes); }, 0600, temporary)) {
        errno = why;
        return std::string();
    }
    const std::string aside = besideAsDamaged(name, [&](const std::string& candidate) {
        return ::linkat(dirfd, temporary.name().c_str(), dirfd, candidate.c_str(), 0) == 0;
    });
    const int why = errno;
    ::unlinkat(dirfd, temporary.name().c_str(), 0);
    errno = why;
    return aside.empty() ? aside : beside + aside;
}

bool Sandbox::keepOriginalOnce(const std::string& path, std::optional<std::string>& original,
                               const std::string& who) {
    if (!original) return true;
    const std::string aside = keepAside(path, *original);
    if (aside.empty()) {
        Log::line(who + ": cannot keep the original of " + path + " (" + std::strerror(errno) +
                  "); nothing is written over it");
        return false;
    }
    Log::line(who + ": the original of " + path + " is kept as " + aside);
    original.reset();
    return true;
}

}  // namespace foundation
