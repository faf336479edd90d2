#pragma once
// Base fixture for tests that show views: a manual-clock main loop and a fresh application
// before and after every test.

#include <memory>

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ManualLoopTest.h"

namespace testsupport {

class UiAppTest : public ManualLoopTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A key, visible window of the screen's size with `root` as its root controller.
    static std::shared_ptr<ui::Window> showWindow(std::shared_ptr<ui::ViewController> root);
};

}  // namespace testsupport
