// The nib loader on any nib text, with the product's classes registered and its bundle's images;
// what loads is laid out and drawn.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "payment/screens/CardNibClasses.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/Renderer.h"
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
    auto view = result ? result.first<ui::View>() : nullptr;
    if (!view) return 0;
    // As a screen shows it: fitted to a window, laid out and drawn, so outlets and frames reach
    // the classes' own layout and the text layout.
    view->setFrame({0, 0, 568, 320});
    view->layoutIfNeeded();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 568, 320);
    cairo_t* cr = cairo_create(surface);
    ui::Renderer::drawView(cr, *view);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}
