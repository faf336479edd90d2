#pragma once
// Stands for the engine's application object (cocos2d::Application): the one instance made
// becomes the engine's application. Leaves out the platform's own main loop, which belongs to
// the run loop; run() starts the display link and returns.

#include "engine/Size.h"

namespace cocos2d {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The last application constructed and not yet destroyed; null when there is none.
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Sets GLView's context attributes; the engine of this platform never calls it.
    virtual void initGLContextAttrs() {}
    virtual void applicationScreenSizeChanged(int newWidth, int newHeight);

    // Launches: when applicationDidFinishLaunching answers true the director's main loop
    // starts at its animation interval. Answers 0, or 1 when launching answered false.
    int run();

    void setAnimationInterval(double interval);
};

}  // namespace cocos2d
