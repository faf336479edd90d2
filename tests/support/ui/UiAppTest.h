#pragma once
// Base fixture for tests that show views: a manual-clock main loop and a fresh application
// before and after every test.

#include <memory>
#include <vector>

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
    // A key, visible window of the screen's size holding `view` at its frame; the test keeps
    // it until its end (the application holds windows weakly).
    std::shared_ptr<ui::Window> showView(const std::shared_ptr<ui::View>& view);
    // A finger on the middle of `target`: its window delivers the tap there, so whatever
    // covers the target gets it instead. Answers the view that took the tap (none: nothing
    // did, or the target is in no window).
    static std::shared_ptr<ui::View> tap(const ui::View& target);

private:
    std::vector<std::shared_ptr<ui::Window>> shownWindows_;
};

}  // namespace testsupport
