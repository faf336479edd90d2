// The nib loader on any nib text, with the product's classes registered and its bundle's images;
// what loads is laid out and drawn. With bit 2 of the first byte set, the text is instead the
// bundle's alert nib and the next piece a message: an alert that shows must be ended by a tap on
// its OK button, whatever the nib and the message.
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "payment/screens/CardNibClasses.h"
#include "payment/widgets/CustomAlert.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NibLoader.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ViewController.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// The product's bundle with a nibs folder of our own, so the alert's nib can be any text.
std::string makeBundle() {
    namespace fs = std::filesystem;
    const fs::path source = VELLIMOR_SOURCE_DIR "/Resources";
    const fs::path bundle = fuzzsupport::scratchDir() + "/bundle";
    fs::create_directories(bundle / "nibs");
    for (const auto& entry : fs::directory_iterator(source)) {
        if (entry.path().filename() != "nibs")
            fs::create_symlink(entry.path(), bundle / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(source / "nibs"))
        fs::create_symlink(entry.path(), bundle / "nibs" / entry.path().filename());
    fs::remove(bundle / "nibs/CustomAlert.json");
    return bundle.string();
}

const std::string& bundlePath() {
    static const std::string path = makeBundle();
    return path;
}

void showAlert(fuzzsupport::InputReader& input, uint8_t choice) {
    static const auto loop = [] {
        auto made =
            std::make_shared<foundation::RunLoop>(std::make_shared<foundation::ManualClock>());
        foundation::RunLoop::setMain(made);
        return made;
    }();
    const std::string message(input.piece());
    fuzzsupport::writeFile(bundlePath() + "/nibs/CustomAlert.json", input.rest());
    const ui::Rect hostFrame = (choice & 8) ? ui::Rect{0, 0, 1024, 768} : ui::Rect{0, 0, 568, 320};
    auto host = ui::View::create(hostFrame);
    const int type = (choice >> 4) % 4;  // 3 names no kind of alert
    if (CustomAlert::alertTitle("", message, type, host, nullptr)) {
        auto alert = CustomAlert::current();
        fuzzsupport::check(alert && alert->btnOK, "a shown alert has its OK button");
        host->layoutIfNeeded();
        loop->runFor(foundation::seconds(1));
        auto& ok = *alert->btnOK;
        auto hit = host->hitTest(ok.convertPointToView(ok.bounds().center(), host.get()));
        fuzzsupport::check(hit && hit->isDescendantOf(ok), "a tap on OK's centre reaches OK");
        ok.sendActions(ui::ControlEvent::TouchUpInside);
        loop->runFor(foundation::seconds(1));
        fuzzsupport::check(!CustomAlert::current(), "OK ends the alert");
    }
    CustomAlert::removeAlert();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        registerCardNibClasses();
        return foundation::Bundle::main().load(bundlePath());
    }();
    fuzzsupport::check(ready, "the bundle loads");
    fuzzsupport::quietLog();
    fuzzsupport::InputReader input(data, size);
    const uint8_t choice = input.byte();
    if (choice & 4) {
        showAlert(input, choice);
        return 0;
    }
    const bool withOwner = choice & 1;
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
