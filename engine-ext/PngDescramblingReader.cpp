/*
 * Replaces the engine's whole-file reader with one that reads files as the engine does and sends
 * only names ending in ".png" through the de-scrambling step. install copies the key into a
 * reader, and the lambda handed to FileUtils captures that reader by value, so its copies share
 * one immutable key through the shared pointer. installFromSettings loads the key first and
 * installs nothing when loading fails.
 */
#include "engine-ext/PngDescramblingReader.h"

#include <cstddef>

#include "engine-ext/ImageDescrambling.h"
#include "engine/FileUtils.h"
#include "platform/foundation/Log.h"

namespace engine_ext {

PngDescramblingReader::PngDescramblingReader(const DescrambleKey& key)
    : key_(std::make_shared<const DescrambleKey>(key)) {}

bool PngDescramblingReader::qualifies(std::string_view filename) {
    size_t dot = filename.rfind('.');
    // dot == 0 rejects a bare ".png" name; "a.PNG" and "a.png.bak" fail too, since the suffix must
    // match exactly.
    if (dot == std::string_view::npos || dot == 0) return false;
    return filename.substr(dot) == ".png";
}

cocos2d::Data PngDescramblingReader::read(const std::string& filename, bool textMode) const {
    if (filename.empty()) return {};
    const std::string path = cocos2d::FileUtils::getInstance()->fullPathForFilename(filename);
    if (path.empty()) return {};

    // Text mode keeps a zero byte after the content, as the engine's reader does.
    cocos2d::Data::Bytes buffer;
    const size_t extra = textMode ? 1 : 0;
    const size_t count = cocos2d::FileUtils::readWholeFile(path, buffer, extra);
    if (count == 0) return {};
    // buffer holds the file length plus extra, so size is the file length alone and the step never
    // reaches the text-mode zero byte.
    const size_t size = buffer.size() - extra;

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
