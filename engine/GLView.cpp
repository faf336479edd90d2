/*
 * Holds the process-wide GL context attributes under a mutex, and a lazily made frame buffer sized
 * by the frame. setFrameSize drops the pixels and marks them stale, and the first access through
 * frameBuffer or clear allocates them.
 */
#include "engine/GLView.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/Log.h"

namespace cocos2d {

namespace {
std::mutex g_attrsMutex;
GLContextAttrs g_attrs;
}  // namespace

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    std::lock_guard lock(g_attrsMutex);
    g_attrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs() {
    std::lock_guard lock(g_attrsMutex);
    return g_attrs;
}

void GLView::setFrameSize(float width, float height) {
    // The frame's pixels follow its size: a side over the screen budget keeps the frame it had.
    constexpr auto kSide = static_cast<float>(foundation::budget::kScreenSide);
    // Written as negated comparisons so that a NaN side is refused too; a negative side passes
    // here and is clamped to 0 below.
    if (!(width <= kSide) || !(height <= kSide)) {
        foundation::Log::format(
            "GLView: a frame of %.0fx%.0f pixels is larger than %zu a side; "
            "the frame stays %.0fx%.0f",
            width, height, foundation::budget::kScreenSide, frameSize_.width, frameSize_.height);
        return;
    }
    frameSize_ = Size(std::max(width, 0.0f), std::max(height, 0.0f));
    // Swapping with an empty vector frees the old pixels' memory, not just their count.
    std::vector<uint32_t>().swap(frameBuffer_);
    frameBufferStale_ = true;
}

void GLView::makeFrameBuffer() const {
    if (!frameBufferStale_) return;
    // Float sides are truncated: a 960x640 frame gives 614400 pixels, all opaque black.
    frameBuffer_.assign(
        static_cast<size_t>(frameSize_.width) * static_cast<size_t>(frameSize_.height),
        0xff000000u);
    frameBufferStale_ = false;
}

const std::vector<uint32_t>& GLView::frameBuffer() const {
    makeFrameBuffer();
    return frameBuffer_;
}

std::vector<uint32_t>& GLView::frameBuffer() {
    makeFrameBuffer();
    return frameBuffer_;
}

void GLView::clear(uint32_t argb) {
    makeFrameBuffer();
    std::fill(frameBuffer_.begin(), frameBuffer_.end(), argb);
}

}  // namespace cocos2d
