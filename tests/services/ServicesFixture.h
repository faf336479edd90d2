#pragma once
// The native services on their own: the product's resources and settings, a sandbox of the
// test's own, a fresh application with one window holding the engine's view, and the mall
// singleton made around that view. Virtual time; real waits only for real HTTP.

#include <functional>
#include <memory>
#include <string>

#include "tests/support/HttpTestServer.h"
#include "tests/support/ManualLoopTest.h"
#include "tests/support/TempDir.h"

class CCEAGLView;
class shangCheng;

namespace ui {
class Window;
}

namespace servicestest {

class ServicesFixture : public testsupport::ManualLoopTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the loop until `done` holds, waiting for workers; false after 5 s of virtual time.
    bool runUntil(const std::function<bool()>& done);

    // A reply of the test server.
    static testsupport::Reply reply(int status, std::string body,
                                    std::string contentType = "text/html",
                                    std::string redirectTo = "");

    // The number of log lines that are exactly the text.
    static size_t logCount(const std::string& text);
    // The index of the first log line containing the fragment, or -1.
    static long logIndex(const std::string& fragment);

    testsupport::TempDir home;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<CCEAGLView> engineView;
    std::shared_ptr<shangCheng> mall;
};

}  // namespace servicestest
