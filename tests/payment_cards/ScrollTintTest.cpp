/*
 * Checks the scroll bar tinting helpers. They find a scroll view's bar image views and recolour
 * the bar image into a given colour, keeping its size, cap insets and transparency. With no
 * colour, or no image to recolour, they leave the bar empty. Bar lookups are counted, which shows
 * that repeated tinting looks the bars up once per scroll view.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "payment/widgets/ScrollerAdditions.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "tests/payment_ui/PayUiFixture.h"

namespace {

// The tint used throughout, written as 8-bit channels over 255.
constexpr ui::Color kTint{234 / 255.0, 181 / 255.0, 101 / 255.0, 1.0};

class ScrollTint : public payuitest::PayUiFixture {};


// Colours match within 0.02 per channel. Alpha is not compared here; callers check it themselves
// where it matters.
bool near(const ui::Color& a, const ui::Color& b) {
    return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02;
}

TEST_F(ScrollTint, VerticalBarKeepsItsShapeInTheNewColourAndTheHorizontalOneIsUntouched) {
    auto scroll = ui::ScrollView::create({0, 0, 100, 100});
    auto bar = ScrollerAdditions::verticalScroller(*scroll);
    ASSERT_TRUE(bar);
    auto before = bar->image();
    auto horizontalBefore = ScrollerAdditions::horizontalScroller(*scroll)->image();
    ScrollerAdditions::setVerticalScrollerTintColor(*scroll, kTint);
    auto after = bar->image();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->capInsets(), (ui::EdgeInsets{3, 1, 3, 1}));
    EXPECT_EQ(after->size(), before->size());
    // Pointer comparison: the horizontal bar keeps its very image.
    EXPECT_EQ(ScrollerAdditions::horizontalScroller(*scroll)->image(), horizontalBefore);

    int coloured = 0;
    for (int y = 0; y < after->pixelHeight(); ++y) {
        for (int x = 0; x < after->pixelWidth(); ++x) {
            ui::Color p = after->pixelAt(x, y);
            // Pixels with alpha above 0.05 count as drawn. Each must be the tint, and at least one
            // must exist.
            if (p.a > 0.05) {
                ++coloured;
                EXPECT_TRUE(near(p, kTint)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(coloured, 0);
    // The corner outside the rounded end stays transparent.
    EXPECT_LT(after->pixelAt(0, 0).a, 0.3);

    // Twice with the same colour looks like once.
    ScrollerAdditions::setVerticalScrollerTintColor(*scroll, kTint);
    auto again = bar->image();
    for (int y = 0; y < after->pixelHeight(); ++y)
        for (int x = 0; x < after->pixelWidth(); ++x)
            EXPECT_TRUE(near(again->pixelAt(x, y), after->pixelAt(x, y)) &&
                        std::abs(again->pixelAt(x, y).a - after->pixelAt(x, y).a) < 0.02);
}

TEST_F(ScrollTint, MissingColourOrImageClearsTheBarAndTintImageAnswersNone) {
    auto scroll = ui::ScrollView::create({0, 0, 100, 100});
    auto bar = ScrollerAdditions::verticalScroller(*scroll);
    // A missing colour clears the image, and a later colour cannot bring it back.
    ScrollerAdditions::setVerticalScrollerTintColor(*scroll, std::nullopt);
    EXPECT_FALSE(bar->image());
    ScrollerAdditions::setVerticalScrollerTintColor(*scroll, kTint);
    EXPECT_FALSE(bar->image()) << "no image: still nothing to show";
    EXPECT_FALSE(ScrollerAdditions::tintImage(nullptr, kTint));
    EXPECT_FALSE(ScrollerAdditions::tintImage(ui::Image::blank({3, 7}), std::nullopt));
    EXPECT_TRUE(ScrollerAdditions::tintImage(ui::Image::blank({3, 7}), kTint));
    ScrollerAdditions::setHorizontalScrollerTintColor(*scroll, kTint);
    auto horizontal = ScrollerAdditions::horizontalScroller(*scroll)->image();
    ASSERT_TRUE(horizontal);
    // The horizontal bar's caps are the vertical ones turned: 1 at top and bottom, 3 at each side.
    EXPECT_EQ(horizontal->capInsets(), (ui::EdgeInsets{1, 3, 1, 3}));
}

TEST_F(ScrollTint, BarsAreLookedUpOncePerScrollViewAndUnknownMembersAreNone) {
    auto scroll = ui::ScrollView::create({0, 0, 100, 100});
    const int start = ScrollerAdditions::lookupCount();
    for (int i = 0; i < 3; ++i) ScrollerAdditions::setVerticalScrollerTintColor(*scroll, kTint);
    // Three tints of the same view cost one lookup.
    EXPECT_EQ(ScrollerAdditions::lookupCount() - start, 1);
    EXPECT_FALSE(ScrollerAdditions::safeValueForKey(*scroll, "_noSuchMember"));

    // Another scroll view has bars of its own.
    auto other = ui::ScrollView::create({0, 0, 50, 50});
    EXPECT_NE(ScrollerAdditions::verticalScroller(*other), ScrollerAdditions::verticalScroller(*scroll));

    // Removing a scroll view from its superview works as always.
    auto parent = ui::View::create({0, 0, 200, 200});
    parent->addSubview(scroll);
    scroll->removeFromSuperview();
    EXPECT_FALSE(scroll->superview());
}

}  // namespace
