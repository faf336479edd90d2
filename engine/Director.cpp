#include "engine/Director.h"

#include <algorithm>
#include <utility>

#include "engine/Console.h"
#include "engine/FileUtils.h"
#include "engine/scripting/ScriptingCore.h"

namespace cocos2d {

namespace {
// A plain pointer: only destroyInstance deletes it, never static destruction, so objects
// destroyed at process exit (the application's own) can still reach it safely.
Director* g_director = nullptr;
}  // namespace

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

void Director::destroyInstance() { delete std::exchange(g_director, nullptr); }

bool Director::hasInstance() { return g_director != nullptr; }

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      textureCache_(std::make_unique<TextureCache>()) {}

Director::~Director() { stopAnimation(); }

void Director::setOpenGLView(std::shared_ptr<GLView> view) { glView_ = std::move(view); }

void Director::setAnimationInterval(double interval) {
    if (!(interval > 0)) return;
    // No display shows frames faster: a shorter interval only keeps the run loop busy drawing.
    if (interval < kMinAnimationInterval) {
        log("cocos2d: the animation interval %g s is shorter than the fastest display's %g s; %g s "
            "is used",
            interval, kMinAnimationInterval, kMinAnimationInterval);
        interval = kMinAnimationInterval;
    }
    animationInterval_ = interval;
    if (isAnimationRunning()) {
        stopAnimation();
        startAnimation();
    }
}

void Director::startAnimation() {
    if (isAnimationRunning()) return;
    auto loop = foundation::RunLoop::mainShared();
    displayLinkLoop_ = loop;
    nextDeltaTimeZero_ = true;
    // An interval too long for the clock's nanoseconds would wrap to a short one: it is held at
    // the longest the clock takes, which no run reaches anyway.
    const double period = std::min(animationInterval_, kMaxDisplayLinkSeconds);
    displayLink_ = loop->scheduleRepeating(foundation::seconds(period), [this] { mainLoop(); });
}

void Director::stopAnimation() {
    if (!isAnimationRunning()) return;
    if (auto loop = displayLinkLoop_.lock()) loop->cancel(displayLink_);
    displayLink_ = 0;
}

void Director::pause() { paused_ = true; }

void Director::resume() {
    if (!paused_) return;
    paused_ = false;
    // The time spent paused is not handed to the scheduler as one long frame.
    nextDeltaTimeZero_ = true;
}

void Director::purgeCachedData() {
    textureCache_->removeAllTextures();
    FileUtils::getInstance()->purgeCachedEntries();
}

void Director::mainLoop() {
    if (restartRequested_) {
        restartDirector();
        return;
    }
    drawScene();
}

void Director::calculateDeltaTime() {
    auto now = foundation::RunLoop::main().now();
    if (nextDeltaTimeZero_) {
        deltaTime_ = 0;
        nextDeltaTimeZero_ = false;
    } else {
        deltaTime_ = std::max(0.0f, static_cast<float>(foundation::toSeconds(now - lastFrame_)));
    }
    lastFrame_ = now;
}

void Director::drawScene() {
    calculateDeltaTime();
    if (!paused_) scheduler_->update(deltaTime_);
    // Promise jobs the frame's script work queued run before the frame is drawn.
    if (ScriptingCore::hasInstance()) ScriptingCore::getInstance()->runPendingJobs();
    auto hooks = drawHooks_;
    for (auto& [id, hook] : hooks) hook(glView_.get());
    if (glView_) glView_->swapBuffers();
    ++totalFrames_;
}

uint64_t Director::addDrawHook(DrawHook hook) {
    uint64_t id = nextHookId_++;
    drawHooks_.emplace_back(id, std::move(hook));
    return id;
}

void Director::removeDrawHook(uint64_t id) {
    std::erase_if(drawHooks_, [id](const auto& h) { return h.first == id; });
}

void Director::restartDirector() {
    restartRequested_ = false;
    // Everything the old VM or the old launch set up goes; the launch sets it up again.
    scheduler_->unscheduleAll();
    eventDispatcher_->removeAllEventListeners();
    textureCache_->removeAllTextures();
    paused_ = false;
    nextDeltaTimeZero_ = true;
    ScriptingCore::getInstance()->reset();
}

}  // namespace cocos2d
