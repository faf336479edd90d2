#include "engine-ext/PngDescramblingReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "engine-ext/DescrambleCursor.h"
#include "engine/FileUtils.h"
#include "platform/foundation/Log.h"

namespace engine_ext {

namespace {
constexpr size_t kChunk = 64 * 1024;
}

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

    FILE* file = std::fopen(path.c_str(), textMode ? "rt" : "rb");
    if (file == nullptr) return {};
    // A directory opens too, and its end offset can be huge: only regular files are read.
    struct stat info;
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode) ||
        std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return {};
    }
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (length <= 0) {
        std::fclose(file);
        return {};
    }
    const size_t size = static_cast<size_t>(length);

    // Text mode keeps a zero byte after the content, as the engine's reader does.
    std::vector<unsigned char> buffer(textMode ? size + 1 : size);
    // Qualifying files are de-scrambled part by part as they come in, while still in the cache.
    std::optional<DescrambleCursor> cursor;
    if (qualifies(filename)) cursor.emplace(*key_, size);
    size_t count = 0;
    while (count < size) {
        const size_t n = std::fread(buffer.data() + count, 1, std::min(kChunk, size - count), file);
        if (n == 0) break;
        count += n;
        if (cursor) cursor->apply(buffer.data(), count);
    }
    std::fclose(file);
    if (count == 0) return {};

    // The step covers the file's length even after a short read; only count bytes are answered.
    if (cursor) cursor->apply(buffer.data(), size);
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
