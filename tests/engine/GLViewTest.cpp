#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GLView.h"
#include "platform/foundation/Budgets.h"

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

// The frame's pixels follow its size, so a side over the screen budget keeps the frame it had:
// the budget passes, one pixel more and ten times it do not.
TEST(GLViewFrameBuffer, ASidePastTheScreenBudgetKeepsTheFrame) {
    const auto side = static_cast<float>(foundation::budget::kScreenSide);
    const struct {
        float width, height;
        bool taken;
    } cases[] = {{side, side, true},       {side + 1, 640, false},   {640, side + 1, false},
                 {10 * side, side, false}, {side, 10 * side, false}, {1136, 640, true}};
    GLView view;
    view.setFrameSize(960, 640);
    for (const auto& c : cases) {
        const cocos2d::Size before = view.getFrameSize();
        view.setFrameSize(c.width, c.height);
        EXPECT_EQ(view.getFrameSize(), c.taken ? cocos2d::Size(c.width, c.height) : before)
            << c.width << "x" << c.height;
        EXPECT_EQ(view.frameBuffer().size(), static_cast<size_t>(view.getFrameSize().width) *
                                                 static_cast<size_t>(view.getFrameSize().height));
    }
}

}  // namespace
