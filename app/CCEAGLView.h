#pragma once
// Stands for the engine's platform OpenGL ES view (CCEAGLView): a view that shows the frames the
// engine draws into its OpenGL view's frame buffer; leaves out GL contexts, touches and IME.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace cocos2d {
class GLView;
}

class CCEAGLView : public ui::View {
public:
    // The surface format the view is made with.
    struct Format {
        std::string pixelFormat = kEAGLColorFormatRGBA8;
        unsigned depthFormat = 0;
        bool preserveBackbuffer = false;
        bool multiSampling = false;
        unsigned numberOfSamples = 0;
    };

    static constexpr const char* kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
    static constexpr unsigned kDepth24Stencil8 = 0x88F0;  // GL_DEPTH24_STENCIL8_OES

    static std::shared_ptr<CCEAGLView> viewWithFrame(const ui::Rect& frame, const Format& format);

    CCEAGLView(const ui::Rect& frame, Format format)
        : ui::View(frame), format_(std::move(format)) {}

    std::string className() const override { return "CCEAGLView"; }

    const Format& format() const { return format_; }
    bool isMultipleTouchEnabled() const { return multipleTouch_; }
    void setMultipleTouchEnabled(bool on) { multipleTouch_ = on; }

    // The drawable size in pixels: bounds times the screen's scale.
    int getWidth() const;
    int getHeight() const;

    // Draws the frame buffer of the Director's OpenGL view when that view wraps this one.
    void drawContent(cairo_t* cr, const ui::Rect& bounds) const override;

private:
    const cocos2d::GLView* engineView() const;

    Format format_;
    bool multipleTouch_ = false;
};
