/*
 * Prepares a fresh shell for each services test: it resets the application and the shangCheng
 * instance, loads resources, points the sandbox home into the fixture's temporary folder, and puts
 * a 568 × 320 engine view in a key window, bound to shangCheng as the mall. TearDown undoes this
 * in reverse. The helpers run the manual loop under a time limit and search the captured log.
 */
#include "tests/services/ServicesFixture.h"

#include <algorithm>

#include "app/CCEAGLView.h"
#include "app/shangCheng.h"
#include "engine/Director.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/ProductResources.h"

namespace servicestest {

void ServicesFixture::SetUp() {
    ManualLoopTest::SetUp();
    ui::Application::reset();
    // This drops any instance left by an earlier test, so deDaoEaglView below binds the new engine
    // view.
    shangCheng::freeInstance();
    ASSERT_TRUE(testsupport::loadProductResources());
    ASSERT_TRUE(testsupport::useSandboxHome(home.file("home")));

    window = ui::Window::create({0, 0, 568, 320});
    engineView = CCEAGLView::viewWithFrame(window->bounds(), CCEAGLView::Format{});
    window->addSubview(engineView);
    window->makeKeyAndVisible();
    // The mall view binds to this engine view; tests reach it through shangCheng::deDaoEaglView.
    mall = shangCheng::deDaoEaglView(engineView);
}

void ServicesFixture::TearDown() {
    // Pending page loads end before the views go.
    loop->runUntil([] { return false; }, foundation::seconds(0.01));
    // The mall is released before the instance and the Director are destroyed.
    mall.reset();
    shangCheng::freeInstance();
    cocos2d::Director::destroyInstance();
    ui::Application::reset();
}

bool ServicesFixture::runUntil(const std::function<bool()>& done) {
    // Returns false if done is still not true after 5 s.
    return loop->runUntil(done, foundation::seconds(5));
}

testsupport::Reply ServicesFixture::reply(int status, std::string body, std::string contentType,
                                          std::string redirectTo) {
    testsupport::Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    r.redirectTo = std::move(redirectTo);
    return r;
}

size_t ServicesFixture::logCount(const std::string& text) {
    auto lines = foundation::Log::captured();
    // Counts only lines that equal the text exactly, not lines that merely contain it.
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), text));
}

long ServicesFixture::logIndex(const std::string& fragment) {
    auto lines = foundation::Log::captured();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(fragment) != std::string::npos) return static_cast<long>(i);
    // Returns -1 when no captured line contains the fragment; otherwise it returns the index of
    // the first line that does.
    return -1;
}

}  // namespace servicestest
