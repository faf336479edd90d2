#pragma once
// Stands for the engine's OpenGL view (cocos2d::GLView): frame size, context attributes and the
// frame buffer the platform view shows. Leaves out touches, resolution policies and real GL.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Rect.h"

namespace cocos2d {

struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

class GLView {
public:
    virtual ~GLView() = default;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    const std::string& getViewName() const { return viewName_; }
    void setViewName(const std::string& name) { viewName_ = name; }

    // Frame size in pixels; resizing the frame resizes the frame buffer.
    const Size& getFrameSize() const { return frameSize_; }
    virtual void setFrameSize(float width, float height);
    float getFrameZoomFactor() const { return zoomFactor_; }

    // ARGB pixels, row by row, frame width times frame height; what a frame drew, opaque black
    // before the first. Made on first use: launch sets the size, only drawing and screenshots
    // need the pixels.
    const std::vector<uint32_t>& frameBuffer() const;
    std::vector<uint32_t>& frameBuffer();
    void clear(uint32_t argb);
    // Whether the pixels have been made for the current frame size.
    bool hasFrameBuffer() const { return !frameBufferStale_; }

    virtual bool isOpenGLReady() { return true; }
    // Called after each drawn frame; the platform view presents the buffer.
    virtual void swapBuffers() { ++framesPresented_; }
    uint64_t framesPresented() const { return framesPresented_; }
    virtual void end() {}

protected:
    std::string viewName_;
    Size frameSize_;
    float zoomFactor_ = 1.0f;
    uint64_t framesPresented_ = 0;

private:
    void makeFrameBuffer() const;

    mutable std::vector<uint32_t> frameBuffer_;
    mutable bool frameBufferStale_ = false;
};

}  // namespace cocos2d
