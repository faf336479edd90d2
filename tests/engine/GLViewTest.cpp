#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GLView.h"

namespace {

using cocos2d::GLView;

// The pixels are made on first use; whoever reads first must see the same buffer as if it had
// been there since the size was set.
TEST(GLViewFrameBuffer, MadeOnFirstUseAtTheCurrentSizeInOpaqueBlack) {
    struct Case {
        const char* firstUse;
        float width, height;
    } cases[] = {{"const read", 3, 2}, {"write", 4, 1}, {"clear", 2, 5}, {"empty frame", 0, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstUse);
        GLView view;
        view.setFrameSize(100, 100);
        view.setFrameSize(c.width, c.height);  // only the last size counts
        EXPECT_FALSE(view.hasFrameBuffer()) << "setting the size alone makes no pixels";
        const size_t pixels = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
        std::vector<uint32_t> seen;
        if (std::string(c.firstUse) == "write") {
            seen = view.frameBuffer();
        } else if (std::string(c.firstUse) == "clear") {
            view.clear(0xff000000u);
            seen = static_cast<const GLView&>(view).frameBuffer();
        } else {
            seen = static_cast<const GLView&>(view).frameBuffer();
        }
        EXPECT_EQ(seen, std::vector<uint32_t>(pixels, 0xff000000u));
        EXPECT_TRUE(view.hasFrameBuffer());
    }
}

TEST(GLViewFrameBuffer, DrawnPixelsStayUntilTheSizeChanges) {
    GLView view;
    view.setFrameSize(2, 2);
    view.clear(0xff00ff00u);
    view.frameBuffer()[3] = 0xff0000ffu;
    EXPECT_EQ(static_cast<const GLView&>(view).frameBuffer(),
              (std::vector<uint32_t>{0xff00ff00u, 0xff00ff00u, 0xff00ff00u, 0xff0000ffu}));

    view.setFrameSize(3, 1);
    EXPECT_EQ(static_cast<const GLView&>(view).frameBuffer(),
              std::vector<uint32_t>(3, 0xff000000u))
        << "a new size starts from opaque black again";
}

}  // namespace
