/*
 * Checks ScrollView, ActivityIndicator and the general Pasteboard through their public calls. For
 * ScrollView, memberNamed returns the indicator image views, the content offset moves the bounds
 * origin while the frame stays put, and indicators are shown only for content longer than the
 * view. Rendering is checked to follow the offset. The spinner tests cover style sizes, hiding
 * while stopped and colour reset. The pasteboard tests cover one shared string.
 */
#include <gtest/gtest.h>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "tests/ui_widgets/WidgetFixture.h"

namespace {

using namespace ui;

class ScrollViewTest : public widgettest::WidgetFixture {};

TEST_F(ScrollViewTest, IndicatorsAreReachableByMemberName) {
    auto scroll = ScrollView::create({0, 0, 100, 50});
    auto vertical =
        std::dynamic_pointer_cast<ImageView>(scroll->memberNamed("_verticalScrollIndicator"));
    auto horizontal =
        std::dynamic_pointer_cast<ImageView>(scroll->memberNamed("_horizontalScrollIndicator"));
    ASSERT_TRUE(vertical);
    ASSERT_TRUE(horizontal);
    EXPECT_NE(vertical, horizontal);
    EXPECT_TRUE(vertical->image());
    EXPECT_TRUE(vertical->image()->isResizable());
    // Repeated lookups must return the same indicator view object, not a fresh one.
    EXPECT_EQ(scroll->memberNamed("_verticalScrollIndicator"),
              vertical);  // the same view each time
    // Names must match exactly, leading underscore included and no trailing space. The name of a
    // member that is not a view, "_contentSize", also gives nothing.
    for (const char* name :
         {"", "verticalScrollIndicator", "_contentSize", "_verticalScrollIndicator "})
        EXPECT_FALSE(scroll->memberNamed(name)) << name;
}

TEST_F(ScrollViewTest, OffsetIsTheBoundsOriginAndBarsShowOnlyForLongContent) {
    auto scroll = ScrollView::create({10, 10, 100, 50});
    auto vertical = scroll->memberNamed("_verticalScrollIndicator");
    auto horizontal = scroll->memberNamed("_horizontalScrollIndicator");
    // Content 200 points tall in a 50-point view needs the vertical bar. Its width equals the
    // view's, so the horizontal bar stays at alpha 0.
    scroll->setContentSize({100, 200});
    EXPECT_EQ(vertical->superview(), scroll);
    EXPECT_EQ(vertical->alpha(), 1);
    EXPECT_EQ(horizontal->alpha(), 0);
    Rect atTop = vertical->frame();
    EXPECT_GT(atTop.size.height, 0);
    EXPECT_LT(atTop.size.height, 50);

    scroll->setContentOffset({0, 150});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 150}));
    // An offset of 150 makes the bounds origin (0,150), while the frame in the superview is
    // unchanged.
    EXPECT_EQ(scroll->bounds(), (Rect{0, 150, 100, 50}));
    EXPECT_EQ(scroll->frame(), (Rect{10, 10, 100, 50}));
    // At the end of the content the bar sits at the bottom of the visible part.
    EXPECT_NEAR(vertical->frame().maxY(), 150 + 50 - 1, 1e-9);

    // Content shorter than the view hides the vertical bar again.
    scroll->setContentSize({100, 40});
    EXPECT_EQ(vertical->alpha(), 0);
    scroll->setShowsHorizontalScrollIndicator(false);
    // Content 400 wide would need the horizontal bar, but it stays hidden until the flag is turned
    // back on.
    scroll->setContentSize({400, 40});
    EXPECT_EQ(horizontal->alpha(), 0);
    scroll->setShowsHorizontalScrollIndicator(true);
    EXPECT_EQ(horizontal->alpha(), 1);
}

TEST_F(ScrollViewTest, SubviewsMoveWithTheOffsetWhenRendered) {
    auto scroll = ScrollView::create({0, 0, 20, 20});
    // The red view starts at y = 20, just below the 20-point visible area. An offset of 20 brings
    // it to the top, so pixel (5,10) turns red.
    auto red = View::create({0, 20, 20, 20});
    red->setBackgroundColor(Color::red());
    scroll->addSubview(red);
    scroll->setContentSize({20, 40});
    EXPECT_EQ(Renderer::renderToImage(*scroll, 1)->pixelAt(5, 10), Color::clear());
    scroll->setContentOffset({0, 20});
    EXPECT_EQ(Renderer::renderToImage(*scroll, 1)->pixelAt(5, 10), Color::red());
}

class ActivityIndicatorTest : public widgettest::WidgetFixture {};

TEST_F(ActivityIndicatorTest, StyleSizeColourAndAnimation) {
    auto spinner = ActivityIndicator::create(ActivityIndicatorStyle::Gray);
    // The gray style gives a 20 x 20 frame, and a new spinner starts hidden and not animating.
    EXPECT_EQ(spinner->frame().size, (Size{20, 20}));
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
    spinner->setColor(Color::red());
    spinner->setCenter({100, 50});
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(spinner->center(), (Point{100, 50}));
    auto image = Renderer::renderToImage(*spinner, 2);
    EXPECT_GT(widgettest::countPixels(*image, {0, 0, 40, 40}, widgettest::isReddish), 20);

    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());

    // Changing to the large white style resizes to 37 x 37 around the same centre and resets the
    // colour set earlier to white.
    spinner->setStyle(ActivityIndicatorStyle::WhiteLarge);
    EXPECT_EQ(spinner->frame().size, (Size{37, 37}));
    EXPECT_EQ(spinner->center(), (Point{100, 50}));
    EXPECT_EQ(spinner->color(), Color::white());
}

TEST(PasteboardTest, GeneralPasteboardHoldsOneString) {
    auto& board = Pasteboard::general();
    board.clear();
    EXPECT_FALSE(board.string());
    board.setString("复制的文字 copy");
    EXPECT_EQ(board.string(), "复制的文字 copy");
    // An empty string is stored as a value, distinct from the empty board after clear().
    board.setString("");
    EXPECT_EQ(board.string(), "");
    EXPECT_EQ(&Pasteboard::general(), &board);
}

}  // namespace
