#pragma once
// The engine's whole-file reader with the de-scrambling step: files whose name ends in ".png"
// come back as the plain bytes the asset pipeline started from; every other file as stored.

#include <memory>
#include <string>
#include <string_view>

#include "engine-ext/DescrambleKey.h"
#include "engine/Data.h"

namespace engine_ext {

class PngDescramblingReader {
public:
    explicit PngDescramblingReader(const DescrambleKey& key);

    // The reader step behind FileUtils::getStringFromFile (textMode) and getDataFromFile. Null
    // Data for an empty name, a file that cannot be opened or is not a regular file, or an empty
    // read; nothing is logged. Safe on any thread.
    cocos2d::Data read(const std::string& filename, bool textMode) const;

    // A name qualifies when its last "." is not the first character and ".png" (exact case) runs
    // from there to the end of the name as passed.
    static bool qualifies(std::string_view filename);

    // Plugs a reader with this key into FileUtils::getInstance().
    static void install(const DescrambleKey& key);
    // Reads the key from the settings file and installs it; on a bad file logs why and leaves
    // the engine's reader as it was.
    static bool installFromSettings(const std::string& settingsPath);
    // Back to the engine's plain reader.
    static void uninstall();

private:
    std::shared_ptr<const DescrambleKey> key_;
};

}  // namespace engine_ext
