#pragma once
// A small application for the end-to-end tests: a home screen from the nib "TestHome" that
// presents a navigation controller (Detail), which pushes and pops a Second screen.

#include <memory>

#include "platform/ui/Window.h"

namespace uitest {

class TestApp {
public:
    // Makes the window and the home screen and shows them.
    void launch();
    std::shared_ptr<ui::Window> window() const { return window_; }
    // Shakes that reached the Second screen while it was the first responder.
    static int secondScreenShakes();

private:
    std::shared_ptr<ui::Window> window_;
};

}  // namespace uitest
