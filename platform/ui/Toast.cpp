/*
 * Shows one short-lived toast view at a time. show measures the text in the largest box the host
 * view allows, then sizes the toast and places it above the bottom margin. It adds the toast to
 * the host and starts a main-run-loop timer that removes it. g_current holds the toast now
 * showing: show and dismissCurrent replace or clear it, and the timer clears it only while it
 * still points at the expiring toast. drawContent and showsWholeText lay the text out again, with
 * the same font and style, in the box left inside the toast's own bounds.
 */
#include "platform/ui/Toast.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/RoundedRect.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kPadX = 12;
constexpr double kPadY = 8;
constexpr double kSideMargin = 20;
constexpr double kTopMargin = 20;
constexpr double kBottomMargin = 40;

// The text's box inside a toast of `size`, or inside the largest toast an area holds; never
// empty, as an empty side would mean no limit.
Size textBox(Size size) {
    return {std::max(1.0, size.width - 2 * kPadX), std::max(1.0, size.height - 2 * kPadY)};
}
// Can come out negative on a small area, e.g. 50 high gives 50 - 20 - 40 = -10; textBox then
// clamps the text height to 1.
Size largestToast(const Rect& area) {
    return {area.size.width - 2 * kSideMargin, area.size.height - kTopMargin - kBottomMargin};
}

// Wrapped lines, centred; the last one that fits ends with an ellipsis when more text follows.
constexpr TextStyle kTextStyle{TextAlignment::Center, LineBreakMode::TruncateTail, 0, true};

// Owns the toast showing; the timer closure holds only a weak pointer, so this and the host view
// keep it alive.
std::shared_ptr<Toast> g_current;

// Prefers the key window, else the first window; answers null when there is no application or no
// window.
std::shared_ptr<View> hostView() {
    if (!Application::exists()) return nullptr;
    auto& app = Application::shared();
    auto window = app.keyWindow();
    if (!window) {
        auto windows = app.windows();
        if (windows.empty()) return nullptr;
        window = windows.front();
    }
    if (auto top = window->topViewController()) return top->view();
    return window;
}

}  // namespace

// Taps pass through, as hitTest skips views without interaction, and the large z position draws it
// after its siblings.
Toast::Toast(std::string text) : text_(std::move(text)) {
    setUserInteractionEnabled(false);
    setZPosition(1e6);
}

std::shared_ptr<Toast> Toast::show(const std::string& text, double seconds) {
    dismissCurrent();
    auto toast = std::make_shared<Toast>(text);
    auto host = hostView();
    // Without a host, a 320x480 area is assumed. Example: largestToast is 280x420, so textBox is
    // 256x404; a text measuring 100x17 gives a 124x33 toast at x = 160 - 62 = 98, y = 480 - 40 -
    // 33 = 407.
    Rect area = host ? host->bounds() : Rect{0, 0, 320, 480};
    Size textSize = TextLayout(text, font(), textBox(largestToast(area)), kTextStyle).size();
    Size size{textSize.width + 2 * kPadX, textSize.height + 2 * kPadY};
    toast->setFrame({area.midX() - size.width / 2, area.maxY() - kBottomMargin - size.height,
                     size.width, size.height});
    if (host) host->addSubview(toast);
    g_current = toast;

    std::weak_ptr<Toast> weak = toast;
    toast->timer_ =
        foundation::RunLoop::main().schedule(foundation::seconds(std::max(0.0, seconds)), [weak] {
            auto shown = weak.lock();
            if (!shown) return;
            shown->timer_ = 0;
            shown->removeFromSuperview();
            // A later show may already have put another toast here; that one stays.
            if (g_current == shown) g_current.reset();
        });
    return toast;
}

std::shared_ptr<Toast> Toast::current() { return g_current; }

void Toast::dismissCurrent() {
    // Taken out first, so g_current is empty before removeFromSuperview runs.
    auto toast = std::move(g_current);
    g_current.reset();
    if (!toast) return;
    if (toast->timer_) foundation::RunLoop::main().cancel(toast->timer_);
    toast->timer_ = 0;
    toast->removeFromSuperview();
}

void Toast::drawContent(cairo_t* cr, const Rect& bounds) const {
    // Caps the radius at half the shorter side so the corners never overlap, e.g. 5 for a toast 10
    // high.
    double r = std::min(6.0, std::min(bounds.size.width, bounds.size.height) / 2);
    double x = bounds.origin.x, y = bounds.origin.y, w = bounds.size.width, h = bounds.size.height;
    roundedRectPath(cr, x, y, w, h, r);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
    cairo_fill(cr);
    TextLayout(text_, font(), textBox(bounds.size), kTextStyle)
        .draw(cr, {x + kPadX, y + kPadY}, Color::white());
}

bool Toast::showsWholeText() const {
    return !TextLayout(text_, font(), textBox(bounds().size), kTextStyle).endsWithEllipsis();
}

}  // namespace ui
