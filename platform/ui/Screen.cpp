/*
 * Keeps one process-wide screen whose bounds swap width and height while the interface is turned.
 */
#include "platform/ui/Screen.h"

namespace ui {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

Rect Screen::bounds() const {
    if (!turned_) return bounds_;
    return {bounds_.origin, {bounds_.size.height, bounds_.size.width}};
}

void Screen::reset() { *this = Screen(); }

}  // namespace ui
