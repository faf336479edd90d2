#include "tests/support/ui/UiAppTest.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace testsupport {

void UiAppTest::SetUp() {
    ManualLoopTest::SetUp();
    ui::Application::reset();
}

void UiAppTest::TearDown() { ui::Application::reset(); }

std::shared_ptr<ui::Window> UiAppTest::showWindow(std::shared_ptr<ui::ViewController> root) {
    auto window = ui::Window::create(ui::Screen::main().bounds());
    window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
    return window;
}

}  // namespace testsupport
