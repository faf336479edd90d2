#include "app/shangCheng.h"

namespace {
std::shared_ptr<shangCheng>& instance() {
    static std::shared_ptr<shangCheng> singleton;
    return singleton;
}
}  // namespace

std::shared_ptr<shangCheng> shangCheng::deDaoEaglView(const std::shared_ptr<CCEAGLView>& view) {
    auto& singleton = instance();
    if (singleton) return singleton;
    singleton = std::make_shared<shangCheng>();
    singleton->myEaglView_ = view;
    return singleton;
}

void shangCheng::freeInstance() { instance().reset(); }
