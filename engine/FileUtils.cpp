#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <utility>

#include "engine/Console.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"

namespace cocos2d {

namespace {
// A plain pointer: only destroyInstance deletes it, never static destruction, so objects
// destroyed at process exit (the application's own) can still reach it safely.
FileUtils* g_instance = nullptr;
std::mutex g_instanceMutex;

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

FileUtils* FileUtils::getInstance() {
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance) g_instance = new FileUtils();
    return g_instance;
}

void FileUtils::destroyInstance() {
    std::lock_guard lock(g_instanceMutex);
    delete std::exchange(g_instance, nullptr);
}

FileUtils::FileUtils() { searchPaths_.push_back(""); }

std::string FileUtils::withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// Caller holds mutex_. Until a root is set, the root follows the main bundle.
std::string FileUtils::rootLocked() const {
    if (!defaultRoot_.empty()) return defaultRoot_;
    return withSlash(foundation::Bundle::main().resourcePath());
}

std::string FileUtils::resolveLocked(const std::string& entry) const {
    return isAbsolutePath(entry) ? entry : withSlash(rootLocked() + entry);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard lock(mutex_);
    searchPaths_.clear();
    bool hasRoot = false;
    const std::string root = rootLocked();
    for (const auto& p : paths) {
        std::string entry = withSlash(p);
        // The full root path, as getSearchPaths hands it out, is the root itself: putting back
        // that list must not add the root a second time.
        if (entry.empty() || entry == root) {
            hasRoot = true;
            entry.clear();
        }
        searchPaths_.push_back(entry);
    }
    // The resource root stays the last resort, as the engine keeps it.
    if (!hasRoot) searchPaths_.push_back("");
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard lock(mutex_);
    std::string entry = withSlash(path);
    for (const auto& p : searchPaths_)
        if (p == entry) return;
    if (front)
        searchPaths_.insert(searchPaths_.begin(), entry);
    else
        searchPaths_.push_back(entry);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& p : searchPaths_) out.push_back(resolveLocked(p));
    return out;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard lock(mutex_);
    defaultRoot_ = withSlash(path);
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard lock(mutex_);
    return rootLocked();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolutePath(filename)) return filename;
    std::lock_guard lock(mutex_);
    for (const auto& entry : searchPaths_) {
        std::string candidate = resolveLocked(entry) + filename;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return isRegularFile(fullPathForFilename(filename));
}

long FileUtils::getFileSize(const std::string& filename) const {
    const std::string path = fullPathForFilename(filename);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long>(st.st_size);
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    WholeFileReader reader;
    {
        std::lock_guard lock(mutex_);
        reader = reader_;
    }
    Data data = reader ? reader(filename, true) : defaultWholeFileReader(filename, true);
    return data.toStringUpToZero();
}

Data FileUtils::getDataFromFile(const std::string& filename) const {
    WholeFileReader reader;
    {
        std::lock_guard lock(mutex_);
        reader = reader_;
    }
    return reader ? reader(filename, false) : defaultWholeFileReader(filename, false);
}

void FileUtils::setWholeFileReader(WholeFileReader reader) {
    std::lock_guard lock(mutex_);
    reader_ = std::move(reader);
}

size_t FileUtils::readWholeFile(const std::string& path, Data::Bytes& out, size_t extra) {
    out.clear();
    // The platform's opening of every whole-file read: one open and one size query, and only a
    // regular file within the bound is read; a FIFO or a device is refused without waiting.
    size_t size = 0;
    int error = 0;
    const int fd = foundation::Sandbox::openForReading(path, size, &error, kMaxWholeFileBytes);
    if (fd < 0) {
        if (error == foundation::Sandbox::kTooLarge) {
            log("cocos2d: %s is larger than the %zu bytes one file may hold; not read",
                path.c_str(), kMaxWholeFileBytes);
        } else if (error == foundation::Sandbox::kNotRegularFile) {
            log("cocos2d: %s is not a regular file; not read", path.c_str());
        }
        return 0;
    }
    if (size == 0) {
        ::close(fd);
        return 0;
    }
    // Not zeroed: the read writes every byte that is answered.
    out.resize(size + extra);
    size_t count = 0;
    while (count < size) {
        const ssize_t n = ::read(fd, out.data() + count, size - count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        count += static_cast<size_t>(n);
    }
    ::close(fd);
    // A file that shrank while it was read: zeros rather than whatever the storage held.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), 0);
    return count;
}

Data FileUtils::defaultWholeFileReader(const std::string& filename, bool) {
    if (filename.empty()) return Data();
    std::string path = getInstance()->fullPathForFilename(filename);
    if (path.empty()) return Data();
    Data::Bytes bytes;
    const size_t count = readWholeFile(path, bytes);
    if (count == 0) return Data();
    bytes.resize(count);
    return Data(std::move(bytes));
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard lock(mutex_);
    if (!writablePath_.empty()) return writablePath_;
    return withSlash(foundation::Sandbox::current().documents());
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard lock(mutex_);
    writablePath_ = path.empty() ? std::string() : withSlash(path);
}

}  // namespace cocos2d
