#pragma once
// Shared set-up for the UI tests: a manual clock on the main run loop, a fresh application,
// the fixtures folder as the main bundle, and controllers that record their callbacks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "tests/support/ui/UiAppTest.h"

namespace uitest {

class UiTest : public testsupport::UiAppTest {
protected:
    void SetUp() override {
        UiAppTest::SetUp();
        foundation::Bundle::main().load(VELLIMOR_SOURCE_DIR "/tests/ui_core/fixtures");
    }
};

// Writes "<name>.<callback>" into a shared journal.
class RecordingController : public ui::ViewController {
public:
    RecordingController(std::string name, std::shared_ptr<std::vector<std::string>> journal)
        : name_(std::move(name)), journal_(std::move(journal)) {}
    std::string className() const override { return "RecordingController"; }
    void viewDidLoad() override { note("viewDidLoad"); }
    void viewWillAppear(bool) override { note("viewWillAppear"); }
    void viewDidAppear(bool) override { note("viewDidAppear"); }
    void viewWillDisappear(bool) override { note("viewWillDisappear"); }
    void viewDidDisappear(bool) override { note("viewDidDisappear"); }
    void note(const std::string& what) { journal_->push_back(name_ + "." + what); }

private:
    std::string name_;
    std::shared_ptr<std::vector<std::string>> journal_;
};

}  // namespace uitest
