/*
 * Checks animation blocks on the manual clock. Property changes show in the model at once, while
 * each changed view stays marked as animating. The completion waits until the clock reaches the
 * duration, until a removal, or until the next loop turn when the duration is zero. A marked view
 * is passed over by hit tests until its animation ends.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"
#include "tests/ui_core/UiTestSupport.h"

namespace {

using namespace ui;

class UiAnimation : public uitest::UiTest {};

TEST_F(UiAnimation, ModelChangesAtOnceAndCompletionWaitsForTheDuration) {
    auto view = View::create({0, 0, 10, 10});
    view->setAlpha(0);
    std::optional<bool> finished;
    Animation::animate(
        0.2, [&] { view->setAlpha(1); }, [&](bool f) { finished = f; });
    EXPECT_DOUBLE_EQ(view->alpha(), 1.0);
    EXPECT_TRUE(view->isAnimating());

    // 0.19 plus the next 0.01 makes exactly 0.2, so the completion fires on the step that reaches
    // the duration and not before.
    advance(0.19);
    EXPECT_FALSE(finished.has_value()) << "completion ran before the duration";
    EXPECT_TRUE(view->isAnimating());
    advance(0.01);
    ASSERT_TRUE(finished.has_value());
    EXPECT_TRUE(*finished);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(Animation::runningCount(), 0u);
}

TEST_F(UiAnimation, AnimatingViewTakesNoTouchesUntilItEnds) {
    auto root = View::create({0, 0, 100, 100});
    auto back = View::create({0, 0, 100, 100});
    root->addSubview(back);
    auto box = View::create({0, 0, 50, 50});
    root->addSubview(box);
    Animation::animate(0.3, [&] { box->setFrame({0, 0, 60, 60}); });
    EXPECT_EQ(box->frame(), (Rect{0, 0, 60, 60}));
    // The box already has its new frame and covers (10, 10), yet while it animates the hit test
    // skips it and answers the view behind.
    EXPECT_EQ(root->hitTest({10, 10}), back);
    advance(0.3);
    EXPECT_EQ(root->hitTest({10, 10}), box);
}

TEST_F(UiAnimation, UnchangedViewsAreNotMarkedAndRemovalReportsUnfinished) {
    auto moved = View::create({0, 0, 10, 10});
    auto still = View::create({0, 0, 10, 10});
    std::optional<bool> finished;
    Animation::animate(
        1.0,
        [&] {
            moved->setAlpha(0.5);
            still->setAlpha(1.0);  // no change
        },
        [&](bool f) { finished = f; });
    EXPECT_TRUE(moved->isAnimating());
    EXPECT_FALSE(still->isAnimating());

    // Removal cancels the timer and posts the completion with false to the loop, so the completion
    // only runs at the next runPending.
    Animation::removeAllAnimations(*moved);
    EXPECT_FALSE(moved->isAnimating());
    EXPECT_FALSE(finished.has_value()) << "the completion is posted, not called inside";
    loop->runPending();
    ASSERT_TRUE(finished.has_value());
    EXPECT_FALSE(*finished);
    advance(2.0);  // the cancelled timer does not fire again
    EXPECT_FALSE(*finished);
}

TEST_F(UiAnimation, ZeroDurationCompletesOnTheNextTurn) {
    auto view = View::create();
    int calls = 0;
    // A false flag would add 100, so a count of exactly 1 means a single call with true.
    Animation::animate(0, [&] { view->setAlpha(0.2); }, [&](bool f) { calls += f ? 1 : 100; });
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(view->isAnimating());
    loop->runPending();
    EXPECT_EQ(calls, 1);
}

}  // namespace
