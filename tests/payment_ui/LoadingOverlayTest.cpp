/*
 * Exercises V_loading overlays on a host view and a sibling, under the fixture's simulated clock
 * and loop. loadingInView shows an overlay at once, runs its work a tenth of a second later and
 * removes the overlay another tenth later. A second request on the same view replaces the first
 * overlay, while both works still run. showLoadingView and removeLoadingInView show and remove
 * without timing. The idle timer is disabled while any overlay is up and restored when the last
 * one goes. Calls from another thread reach the loop thread, with loadingInView waiting for the
 * overlay.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "payment/widgets/O_loading_mgr.h"
#include "payment/widgets/V_loading.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "tests/payment_ui/PayUiFixture.h"

namespace {

class LoadingOverlay : public payuitest::PayUiFixture {
protected:
    // host and other are siblings under the root's view; host is 300x200, so its centre is (150,
    // 100).
    void SetUp() override {
        PayUiFixture::SetUp();
        auto root = showRoot();
        host = ui::View::create({0, 0, 300, 200});
        other = ui::View::create({0, 0, 100, 100});
        root->view()->addSubview(host);
        root->view()->addSubview(other);
    }
    // Looks at direct subviews only.
    static std::vector<std::shared_ptr<V_loading>> overlaysIn(const ui::View& view) {
        std::vector<std::shared_ptr<V_loading>> found;
        for (auto& sub : view.subviews())
            if (auto overlay = std::dynamic_pointer_cast<V_loading>(sub)) found.push_back(overlay);
        return found;
    }
    static bool idleTimerOff() { return ui::Application::shared().isIdleTimerDisabled(); }

    std::shared_ptr<ui::View> host;
    std::shared_ptr<ui::View> other;
};

// The timeline: shown at t = 0, work not yet run at 0.09, run at 0.11, overlay gone and manager
// empty by 0.21, with the work run exactly once.
TEST_F(LoadingOverlay, ShowsAtOnceRunsTheWorkAfterATenthAndGoesATenthLater) {
    int runs = 0;
    V_loading::loadingInView(host, [&] { ++runs; });
    auto shown = overlaysIn(*host);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(host->subviews().back(), shown[0]);
    EXPECT_TRUE(idleTimerOff());
    EXPECT_TRUE(shown[0]->pV_content()->isAnimating());
    EXPECT_EQ(shown[0]->backgroundColor(), ui::Color::white(0.0, 0.3));

    advance(0.09);
    EXPECT_EQ(runs, 0);
    advance(0.02);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(overlaysIn(*host).size(), 1u);
    EXPECT_TRUE(shown[0]->block_loading()) << "held until the overlay ends";
    advance(0.1);
    EXPECT_FALSE(shown[0]->block_loading());
    EXPECT_TRUE(overlaysIn(*host).empty());
    EXPECT_FALSE(idleTimerOff());
    EXPECT_TRUE(O_loading_mgr::shared_mgr().loadings().empty());
    EXPECT_EQ(runs, 1);
}

// The first request at t = 0 runs at 0.10. The second at 0.05 replaces the first overlay at once,
// runs at 0.15 and ends near 0.25.
TEST_F(LoadingOverlay, SecondRequestReplacesTheOverlayAndBothWorksRun) {
    std::vector<double> ranAt;
    auto now = [&] { return foundation::toSeconds(clock->now()); };
    double start = now();
    V_loading::loadingInView(host, [&] { ranAt.push_back(now() - start); });
    auto first = overlaysIn(*host).at(0);
    advance(0.05);
    V_loading::loadingInView(host, [&] { ranAt.push_back(now() - start); });
    auto shown = overlaysIn(*host);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0], first);
    EXPECT_FALSE(first->superview());

    advance(0.17);  // t = 0.22: the first overlay's end found no host; the newer one stays
    ASSERT_EQ(ranAt.size(), 2u);
    EXPECT_NEAR(ranAt[0], 0.10, 1e-6);
    EXPECT_NEAR(ranAt[1], 0.15, 1e-6);
    EXPECT_EQ(overlaysIn(*host).size(), 1u);
    EXPECT_TRUE(idleTimerOff());
    advance(0.04);  // t = 0.26
    EXPECT_TRUE(overlaysIn(*host).empty());
    EXPECT_FALSE(idleTimerOff());
}

// A null work is allowed; the overlay still stays up for about 0.2 s.
TEST_F(LoadingOverlay, WithoutWorkTheOverlayShowsForAboutAFifth) {
    V_loading::loadingInView(host, nullptr);
    advance(0.19);
    EXPECT_EQ(overlaysIn(*host).size(), 1u);
    advance(0.02);
    EXPECT_TRUE(overlaysIn(*host).empty());
}

// Removing one of two overlays leaves the timer off; only the last removal switches it back on.
TEST_F(LoadingOverlay, IdleTimerStaysOffUntilTheLastOverlayGoes) {
    V_loading::showLoadingView(host);
    V_loading::showLoadingView(other);
    EXPECT_TRUE(idleTimerOff());
    V_loading::removeLoadingInView(host);
    EXPECT_TRUE(overlaysIn(*host).empty());
    EXPECT_EQ(overlaysIn(*other).size(), 1u);
    EXPECT_TRUE(idleTimerOff());
    V_loading::removeLoadingInView(other);
    EXPECT_FALSE(idleTimerOff());

    // A later overlay switches it off again and its end back on.
    V_loading::loadingInView(other, [] {});
    EXPECT_TRUE(idleTimerOff());
    advance(0.25);
    EXPECT_FALSE(idleTimerOff());
}

// Removing from a view without overlays, or with a null view, still restores the idle timer;
// removeAllLoading clears overlays on every view.
TEST_F(LoadingOverlay, RemovingFromAViewWithoutOverlaysOnlyRestoresTheIdleTimer) {
    ui::Application::shared().setIdleTimerDisabled(true);
    V_loading::removeLoadingInView(host);
    EXPECT_FALSE(idleTimerOff());

    V_loading::showLoadingView(other);
    V_loading::removeLoadingInView(host);
    V_loading::removeLoadingInView(nullptr);
    EXPECT_EQ(overlaysIn(*other).size(), 1u) << "no view given removes nothing";
    EXPECT_TRUE(idleTimerOff());

    V_loading::removeAllLoading();
    EXPECT_TRUE(overlaysIn(*other).empty());
    EXPECT_FALSE(idleTimerOff());
}

TEST_F(LoadingOverlay, NoHostViewMeansTheRootControllersView) {
    V_loading::showLoadingView(nullptr);
    auto rootView = window->rootViewController()->view();
    EXPECT_EQ(overlaysIn(*rootView).size(), 1u);
}

// The overlay covers the host's bounds with its content centred. A hit test at a point over the
// button lands in the overlay, so the button cannot take the touch.
TEST_F(LoadingOverlay, FitsItsHostAndBlocksTouchesUnderIt) {
    auto button = ui::Button::create({10, 10, 80, 40});
    int taps = 0;
    button->addAction([&](const ui::Button::Sender&) { ++taps; });
    host->addSubview(button);
    V_loading::showLoadingView(host);
    layout();
    auto overlay = overlaysIn(*host).at(0);
    EXPECT_EQ(overlay->frame(), host->bounds());
    EXPECT_EQ(overlay->pV_content()->center(), (ui::Point{150, 100}));
    auto hit = host->hitTest({50, 30});
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit == overlay || hit->isDescendantOf(*overlay));
}

TEST_F(LoadingOverlay, RequestsFromAnotherThreadRunOnTheMainThread) {
    std::atomic<bool> returned{false};
    std::atomic<bool> workOnMain{false};
    // Brackets the worker's use of the loop, with endExternalWork called once the worker has
    // returned.
    loop->beginExternalWork();
    std::thread worker([&] {
        V_loading::loadingInView(host, [&] { workOnMain = loop->isLoopThread(); });
        returned = true;
        loop->endExternalWork();
    });
    // The caller waits until the main thread has shown the overlay.
    ASSERT_TRUE(loop->runUntil([&] { return returned.load(); }, foundation::seconds(0.05)));
    worker.join();
    EXPECT_EQ(overlaysIn(*host).size(), 1u);
    advance(0.11);
    EXPECT_TRUE(workOnMain);

    // showLoadingView from another thread posts its work and returns, so the overlay appears only
    // once runPending runs the queue.
    std::thread shower([&] { V_loading::showLoadingView(other); });
    shower.join();
    EXPECT_TRUE(overlaysIn(*other).empty()) << "posted, not shown on the calling thread";
    loop->runPending();
    EXPECT_EQ(overlaysIn(*other).size(), 1u);
}

}  // namespace
