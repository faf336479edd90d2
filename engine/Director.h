#pragma once
// Stands for the engine's director (cocos2d::Director): the frame function driven by a display
// link, the animation interval, pause/resume, the scheduler, the event dispatcher and the
// texture cache. Leaves out scenes, nodes, projections and real drawing: a frame updates the
// scheduler, runs the scripts' pending promise jobs and then the draw hooks into the OpenGL
// view's frame buffer.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/EventDispatcher.h"
#include "engine/GLView.h"
#include "engine/Scheduler.h"
#include "engine/TextureCache.h"
#include "platform/foundation/Budgets.h"
#include "platform/foundation/RunLoop.h"

namespace cocos2d {

class Director {
public:
    static Director* getInstance();
    // Drops the director with its scheduler, dispatcher and texture cache (tests: fresh state).
    static void destroyInstance();
    static bool hasInstance();
    ~Director();

    void setOpenGLView(std::shared_ptr<GLView> view);
    GLView* getOpenGLView() const { return glView_.get(); }

    // The fastest display's frame interval; a shorter one is raised to it, with a log line.
    static constexpr double kMinAnimationInterval = 1.0 / foundation::budget::kFramesPerSecond;
    // Seconds per frame; re-arms a running display link at the new interval.
    void setAnimationInterval(double interval);
    double getAnimationInterval() const { return animationInterval_; }
    // The display link: a repeating timer on the main run loop calling mainLoop.
    void startAnimation();
    void stopAnimation();
    bool isAnimationRunning() const { return displayLink_ != 0; }

    // Paused: frames go on, but the scheduler (timers and handed-over functions) is not updated.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // Memory warning: drops cached textures and file lookups.
    void purgeCachedData();

    Scheduler* getScheduler() const { return scheduler_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
    TextureCache* getTextureCache() const { return textureCache_.get(); }

    // One frame: a pending restart first, otherwise drawScene.
    void mainLoop();
    // The scheduler update (unless paused), then the draw hooks, then the view presents.
    void drawScene();
    uint64_t getTotalFrames() const { return totalFrames_; }
    float getDeltaTime() const { return deltaTime_; }

    // Something that draws into the OpenGL view each frame (the platform view, a test).
    using DrawHook = std::function<void(GLView*)>;
    uint64_t addDrawHook(DrawHook hook);
    void removeDrawHook(uint64_t id);

    // Asks for a restart of the script VM at the next frame: scheduled entries and event
    // listeners are dropped, the script core is cleaned up, and the application launches again.
    void restart() { restartRequested_ = true; }
    bool isRestartRequested() const { return restartRequested_; }

private:
    // About a century: the display link's period is held within what a clock time point takes.
    static constexpr double kMaxDisplayLinkSeconds = 3.0e9;

    Director();
    void restartDirector();
    void calculateDeltaTime();

    std::shared_ptr<GLView> glView_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    std::unique_ptr<TextureCache> textureCache_;
    double animationInterval_ = 1.0 / 60.0;
    std::weak_ptr<foundation::RunLoop> displayLinkLoop_;
    foundation::RunLoop::TimerId displayLink_ = 0;
    bool paused_ = false;
    bool restartRequested_ = false;
    bool nextDeltaTimeZero_ = true;
    foundation::TimePoint lastFrame_{0};
    float deltaTime_ = 0;
    uint64_t totalFrames_ = 0;
    std::vector<std::pair<uint64_t, DrawHook>> drawHooks_;
    uint64_t nextHookId_ = 1;
};

}  // namespace cocos2d
