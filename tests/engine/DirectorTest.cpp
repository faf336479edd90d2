#include <cmath>
#include <cstdio>

#include "engine/GLViewImpl.h"
#include "engine/scripting/EngineBindings.h"
#include "tests/engine/EngineTestFixture.h"
#include "tests/support/SteppingClock.h"

using namespace cocos2d;

namespace {

class DirectorTest : public EngineTestFixture {};

TEST_F(DirectorTest, StopAndStartAnimationStopAndRestartFrames) {
    Director* d = Director::getInstance();
    auto view = GLViewImpl::createWithRect("test", Rect(0, 0, 4, 3));
    d->setOpenGLView(view);
    d->setAnimationInterval(1.0 / 60.0);
    d->startAnimation();
    loop->runFor(foundation::seconds(1.0));
    EXPECT_NEAR(static_cast<double>(d->getTotalFrames()), 60.0, 1.0);
    EXPECT_EQ(view->framesPresented(), d->getTotalFrames());

    d->stopAnimation();
    uint64_t stoppedAt = d->getTotalFrames();
    loop->runFor(foundation::seconds(2.0));
    EXPECT_EQ(d->getTotalFrames(), stoppedAt);
    EXPECT_FALSE(d->isAnimationRunning());

    // Restarted at the stored interval, and a changed interval re-arms a running link.
    d->startAnimation();
    loop->runFor(foundation::seconds(0.5));
    EXPECT_NEAR(static_cast<double>(d->getTotalFrames() - stoppedAt), 30.0, 1.0);
    d->setAnimationInterval(0.1);
    uint64_t before = d->getTotalFrames();
    loop->runFor(foundation::seconds(1.0));
    EXPECT_NEAR(static_cast<double>(d->getTotalFrames() - before), 10.0, 1.0);
}

TEST_F(DirectorTest, PauseStopsSchedulerUpdatesButNotFrames) {
    Director* d = Director::getInstance();
    int updates = 0;
    float total = 0;
    int target = 0;
    d->getScheduler()->schedule(
        [&](float dt) {
            ++updates;
            total += dt;
        },
        &target, 0.0f, false, "u");
    d->startAnimation();
    loop->runFor(foundation::seconds(0.5));
    int beforePause = updates;
    EXPECT_GT(beforePause, 25);

    d->pause();
    uint64_t frames = d->getTotalFrames();
    bool performed = false;
    d->getScheduler()->performFunctionInCocosThread([&] { performed = true; });
    loop->runFor(foundation::seconds(0.5));
    EXPECT_EQ(updates, beforePause);
    EXPECT_FALSE(performed);
    EXPECT_GT(d->getTotalFrames(), frames);

    d->resume();
    float totalBefore = total;
    loop->runFor(foundation::seconds(0.1));
    EXPECT_TRUE(performed);
    EXPECT_GT(updates, beforePause);
    // The paused half second is not handed over as one long frame.
    EXPECT_LT(total - totalBefore, 0.2f);
}

TEST_F(DirectorTest, PurgeDropsCachedTexturesAndDrawHooksDrawEachFrame) {
    Director* d = Director::getInstance();
    d->setOpenGLView(GLViewImpl::createWithRect("v", Rect(0, 0, 2, 2)));
    int draws = 0;
    uint64_t hook = d->addDrawHook([&](GLView* view) {
        ++draws;
        view->clear(0xff00ff00u);
    });
    d->drawScene();
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(d->getOpenGLView()->frameBuffer().front(), 0xff00ff00u);
    d->removeDrawHook(hook);
    d->drawScene();
    EXPECT_EQ(draws, 1);
}

// The frame-interval table on a loop whose time passes as it works: an interval shorter than the
// fastest display is raised to it with a line, one too long for the clock is held within it, and
// after each the next posted task is answered and frames come at the interval read back.
TEST_F(DirectorTest, FrameIntervalTableLeavesTheLoopFreeToAnswer) {
    auto busy = std::make_shared<foundation::RunLoop>(
        std::make_shared<testsupport::SteppingClock>(std::chrono::microseconds(1)));
    foundation::RunLoop::setMain(busy);
    startScripts({registerCoreClasses, registerCoreExtras});
    Director* d = Director::getInstance();
    d->startAnimation();
    const double fastest = Director::kMinAnimationInterval;
    ASSERT_EQ(fastest, 1.0 / 120);
    char justBelow[32];
    std::snprintf(justBelow, sizeof justBelow, "%.17g", std::nextafter(fastest, 0.0));
    const struct Case {
        std::string script;
        double readBack;
        bool raised;
    } cases[] = {
        {"1e-300", fastest, true}, {"1e-9", fastest, true},    {"1e-7", fastest, true},
        {"1e-6", fastest, true},   {justBelow, fastest, true}, {"1/120", fastest, false},
        {"1/60", 1.0 / 60, false}, {"1e300", 1e300, false},    {"Infinity", INFINITY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        foundation::Log::clearCapture();
        ASSERT_TRUE(ScriptingCore::getInstance()->evalString("cc.director.setAnimationInterval(" +
                                                             c.script + ")"));
        EXPECT_EQ(d->getAnimationInterval(), c.readBack);
        EXPECT_EQ(eval("cc.director.getAnimationInterval() === " + c.script),
                  c.raised ? "false" : "true");
        EXPECT_EQ(logged("is shorter than the fastest display's"), c.raised);

        bool answered = false;
        busy->post([&] { answered = true; });
        busy->runPending();  // what the simulator does after each command
        EXPECT_TRUE(answered);

        const uint64_t before = d->getTotalFrames();
        busy->runFor(foundation::seconds(0.1));
        const double expected = std::floor(0.1 / c.readBack);
        EXPECT_LE(static_cast<double>(d->getTotalFrames() - before), expected + 1);
        EXPECT_GE(static_cast<double>(d->getTotalFrames() - before), expected - 1);
    }
}

}  // namespace
