#pragma once
// The mall singleton, in the part the launch needs: it keeps the engine's OpenGL ES view and
// the application delegate that the share-screenshot requests go to.

#include <memory>

class AppController;
class CCEAGLView;

class shangCheng {
public:
    // The singleton; the first call creates it around the view, later calls ignore the argument.
    static std::shared_ptr<shangCheng> deDaoEaglView(const std::shared_ptr<CCEAGLView>& view);
    // Drops the singleton (tests start each launch afresh).
    static void freeInstance();

    std::shared_ptr<CCEAGLView> MyEaglView() const { return myEaglView_; }
    std::shared_ptr<AppController> rootController() const { return rootController_; }
    void setRootController(std::shared_ptr<AppController> controller) {
        rootController_ = std::move(controller);
    }

private:
    std::shared_ptr<CCEAGLView> myEaglView_;
    std::shared_ptr<AppController> rootController_;
};
