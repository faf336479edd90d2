#pragma once
// Stands for the engine's platform OpenGL view (cocos2d::GLViewImpl): made with a name, a
// rectangle and a zoom factor, or wrapping the platform's own view. Leaves out real GL contexts.

#include <memory>
#include <string>

#include "engine/GLView.h"

namespace cocos2d {

class GLViewImpl : public GLView {
public:
    static std::shared_ptr<GLViewImpl> create(const std::string& viewName);
    static std::shared_ptr<GLViewImpl> createWithRect(const std::string& viewName, const Rect& rect,
                                                      float frameZoomFactor = 1.0f);
    // Wraps the platform's OpenGL ES view (an opaque pointer the platform layer owns) whose
    // frame is frameSize.
    static std::shared_ptr<GLViewImpl> createWithEAGLView(void* eaglView, const Size& frameSize);

    void* getEAGLView() const { return eaglView_; }

private:
    void* eaglView_ = nullptr;
};

}  // namespace cocos2d
