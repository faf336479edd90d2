// The nib loader on any nib text, with the product's classes registered and its bundle's images.
#include <cstdint>
#include <memory>
#include <string>

#include "payment/screens/CardNibClasses.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/ViewController.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        registerCardNibClasses();
        return foundation::Bundle::main().load(VELLIMOR_SOURCE_DIR "/Resources");
    }();
    (void)ready;
    fuzzsupport::quietLog();
    fuzzsupport::InputReader input(data, size);
    const bool withOwner = input.byte() & 1;
    const std::string text(input.rest());

    std::shared_ptr<ui::Responder> owner;
    if (withOwner) owner = std::make_shared<ui::ViewController>();
    auto result = ui::NibLoader::loadText(text, "fuzz", owner);
    if (result) (void)result.first<ui::View>();
    return 0;
}
