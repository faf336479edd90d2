#pragma once
// Runs the whole app shell in-process on a manual clock: a bundle of the test's own, one
// sandbox home per program (the writable root is computed once per process, as in the
// application), the static engine application made and destroyed by each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/LaunchOptions.h"
#include "frameworks/runtime-src/Classes/AppDelegate.h"
#include "tests/support/ManualLoopTest.h"

class AppController;

namespace apptest {

class AppShellFixture : public testsupport::ManualLoopTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The bundle's folder and a file in it.
    static std::string bundlePath();
    static std::string bundleFile(const std::string& name);
    static std::string documentsPath();
    // Writes a bundle file, making its folders.
    static void writeBundleFile(const std::string& name, const std::string& text);
    static void removeBundleFile(const std::string& name);
    static std::string readFile(const std::string& path);

    // Prepares the environment from `options` (bundle and home filled in) and launches
    // AppController with a fresh AppDelegate as the engine's application.
    void launch();
    // Destroys the AppDelegate as process exit does.
    void destroyApplication();

    // Evaluates script text and answers its result as text ("" for undefined).
    std::string eval(const std::string& script);
    // A test entry script that records lifecycle events and shakes in `record`.
    static const char* recordingEntryScript();

    LaunchOptions options;
    std::shared_ptr<AppController> controller;
    std::unique_ptr<AppDelegate> appDelegate;
};

}  // namespace apptest
