#pragma once
// Shared set-up for the payment screen suites: a manual clock on the main run loop, a fresh
// application with a key window, the real Resources folder as the bundle, a sandbox of its own,
// and no payment singletons left over from the test before.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/UiAppTest.h"

namespace payuitest {

class PayUiFixture : public testsupport::UiAppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A key, visible window whose root is a plain controller.
    std::shared_ptr<ui::ViewController> showRoot();
    // Runs the layout pass over every window.
    void layout();

    std::shared_ptr<ui::Window> window;
    testsupport::TempDir home;
};

}  // namespace payuitest
