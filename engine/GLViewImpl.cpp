/*
 * Factories that build a view, set its name or platform view pointer and its zoom factor, and then
 * size the frame through setFrameSize, which keeps the earlier frame when a side exceeds the
 * screen budget.
 */
#include "engine/GLViewImpl.h"

namespace cocos2d {

std::shared_ptr<GLViewImpl> GLViewImpl::create(const std::string& viewName) {
    return createWithRect(viewName, Rect(0, 0, 960, 640));
}

std::shared_ptr<GLViewImpl> GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect,
                                                       float frameZoomFactor) {
    auto view = std::shared_ptr<GLViewImpl>(new GLViewImpl());
    view->viewName_ = viewName;
    // A zero, negative or NaN factor falls back to 1.
    view->zoomFactor_ = frameZoomFactor > 0 ? frameZoomFactor : 1.0f;
    view->setFrameSize(rect.size.width, rect.size.height);
    return view;
}

std::shared_ptr<GLViewImpl> GLViewImpl::createWithEAGLView(void* eaglView, const Size& frameSize) {
    auto view = std::shared_ptr<GLViewImpl>(new GLViewImpl());
    view->eaglView_ = eaglView;
    view->setFrameSize(frameSize.width, frameSize.height);
    return view;
}

}  // namespace cocos2d
