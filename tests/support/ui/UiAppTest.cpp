/*
 * Gives UI tests a fresh application before and after each test, after the manual loop's own
 * setup, plus helpers that show a controller or a view in a key window and tap a view's centre
 * through its window.
 */
#include "tests/support/ui/UiAppTest.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace testsupport {

void UiAppTest::SetUp() {
    ManualLoopTest::SetUp();
    ui::Application::reset();
}

void UiAppTest::TearDown() {
    shownWindows_.clear();
    ui::Application::reset();
}

// The window is not stored in shownWindows_, so it lives only as long as the caller holds the
// returned pointer.
std::shared_ptr<ui::Window> UiAppTest::showWindow(std::shared_ptr<ui::ViewController> root) {
    auto window = ui::Window::create(ui::Screen::main().bounds());
    window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
    return window;
}

std::shared_ptr<ui::Window> UiAppTest::showView(const std::shared_ptr<ui::View>& view) {
    auto window = ui::Window::create(ui::Screen::main().bounds());
    window->addSubview(view);
    window->makeKeyAndVisible();
    shownWindows_.push_back(window);
    return window;
}

std::shared_ptr<ui::View> UiAppTest::tap(const ui::View& target) {
    auto window = target.window();
    if (!window) return nullptr;
    return window->sendTap(target.convertPointToView(target.bounds().center(), window.get()));
}

}  // namespace testsupport
