/*
 * Keeps the live application in a file-level pointer and forwards launching, resizing and the
 * animation interval to the director.
 */
#include "engine/Application.h"

#include "engine/Director.h"

namespace cocos2d {

namespace {
Application* g_application = nullptr;
}

Application::Application() { g_application = this; }

Application::~Application() {
    // Clears the pointer only while it still points here, so destroying an older instance leaves a
    // newer one registered.
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

void Application::applicationScreenSizeChanged(int newWidth, int newHeight) {
    if (GLView* view = Director::getInstance()->getOpenGLView())
        view->setFrameSize(static_cast<float>(newWidth), static_cast<float>(newHeight));
}

int Application::run() {
    if (!applicationDidFinishLaunching()) return 1;
    Director::getInstance()->startAnimation();
    return 0;
}

void Application::setAnimationInterval(double interval) { Director::getInstance()->setAnimationInterval(interval); }

}  // namespace cocos2d
