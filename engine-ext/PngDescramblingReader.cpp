#include "engine-ext/PngDescramblingReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "engine-ext/ImageDescrambling.h"
#include "engine/FileUtils.h"
#include "platform/foundation/Log.h"

namespace engine_ext {

PngDescramblingReader::PngDescramblingReader(const DescrambleKey& key)
    : key_(std::make_shared<const DescrambleKey>(key)) {}

bool PngDescramblingReader::qualifies(std::string_view filename) {
    size_t dot = filename.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    return filename.substr(dot) == ".png";
}

cocos2d::Data PngDescramblingReader::read(const std::string& filename, bool textMode) const {
    if (filename.empty()) return {};
    const std::string path = cocos2d::FileUtils::getInstance()->fullPathForFilename(filename);
    if (path.empty()) return {};

    // One open, one size query and, for a regular file, one read of the whole file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    // A directory opens too: only regular files are read.
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        return {};
    }
    if (!cocos2d::FileUtils::wholeFileFits(path, static_cast<uintmax_t>(info.st_size))) {
        ::close(fd);
        return {};
    }
    const size_t size = static_cast<size_t>(info.st_size);

    // Not zeroed: the read writes every byte that is answered. Text mode keeps a zero byte
    // after the content, as the engine's reader does.
    cocos2d::Data::Bytes buffer;
    buffer.resize(textMode ? size + 1 : size);
    size_t count = 0;
    while (count < size) {
        const ssize_t n = ::read(fd, buffer.data() + count, size - count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        count += static_cast<size_t>(n);
    }
    ::close(fd);
    if (count == 0) return {};
    // A file that shrank while it was read: the step still covers the length it had, over
    // zeros rather than whatever the storage held.
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(count), buffer.end(), 0);

    // The step covers the file's length even after a short read; only count bytes are answered.
    if (qualifies(filename)) descrambleImageBytes(buffer.data(), size, *key_);
    buffer.resize(count);

    cocos2d::Data data;
    data.fastSet(std::move(buffer));
    return data;
}

void PngDescramblingReader::install(const DescrambleKey& key) {
    PngDescramblingReader reader(key);
    cocos2d::FileUtils::getInstance()->setWholeFileReader(
        [reader](const std::string& filename, bool textMode) {
            return reader.read(filename, textMode);
        });
}

bool PngDescramblingReader::installFromSettings(const std::string& settingsPath) {
    std::string error;
    auto key = DescrambleKey::fromSettingsFile(settingsPath, error);
    if (!key) {
        foundation::Log::format("descramble: %s", error.c_str());
        return false;
    }
    install(*key);
    return true;
}

void PngDescramblingReader::uninstall() {
    cocos2d::FileUtils::getInstance()->setWholeFileReader({});
}

}  // namespace engine_ext
