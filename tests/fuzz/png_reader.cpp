// The engine's whole-file reader with the de-scrambling step, and the image decoder behind it.
// The first byte chooses how the rest is stored:
//   0: a plain file that the asset pipeline scrambles first, so the decoder sees mutated PNGs
//      and the reader must give back exactly the plain bytes;
//   1: the bytes as stored under a ".png" name (already scrambled, or damaged);
//   otherwise: the bytes under a name that does not qualify, read back exactly as stored.
#include <cstdint>
#include <optional>
#include <string>

#include "engine-ext/DescrambleKey.h"
#include "engine-ext/PngDescramblingReader.h"
#include "engine/Image.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/scramble/ImageScrambler.h"

namespace {

const engine_ext::DescrambleKey& productKey() {
    static const engine_ext::DescrambleKey key = [] {
        std::string error;
        auto key = engine_ext::DescrambleKey::fromSettingsFile(
            VELLIMOR_SOURCE_DIR "/Resources/Settings.json", error);
        fuzzsupport::check(key.has_value(), "the product's key reads: " + error);
        return *key;
    }();
    return key;
}

std::string bytesOf(const cocos2d::Data& data) {
    return data.isNull() ? std::string()
                         : std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    fuzzsupport::InputReader input(data, size);
    const uint8_t mode = input.byte();
    std::string bytes(input.rest());
    const std::string plain = bytes;

    const bool qualifying = mode <= 1;
    const std::string path = fuzzsupport::scratchDir() + (qualifying ? "/image.png" : "/image.PNG");
    if (mode == 0) {
        static const tools::ImageScrambler scrambler(productKey());
        scrambler.scramble(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    }
    fuzzsupport::writeFile(path, bytes);

    const engine_ext::PngDescramblingReader reader(productKey());
    const cocos2d::Data read = reader.read(path, false);
    if (mode != 1) fuzzsupport::check(bytesOf(read) == plain, "the reader gives back the plain bytes");
    (void)reader.read(path, true);

    if (!read.isNull()) {
        cocos2d::Image image;
        if (image.initWithImageData(read.getBytes(), read.getSize())) {
            fuzzsupport::check(image.getData().size() ==
                      static_cast<size_t>(image.getWidth()) * static_cast<size_t>(image.getHeight()) * 4,
                  "a decoded image holds four bytes per pixel");
        }
    }
    return 0;
}
