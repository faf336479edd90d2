/*
 * Tests the view tree: hierarchy edits and their move callbacks, coordinate conversion through
 * nested frames and bounds, deferred layout passes, tap delivery through a scrolled scroll view,
 * visual-format constraints, hit-test rules and reading the device's system version. Small View
 * subclasses count or record what the framework calls on them, so each test checks both the
 * resulting state and how many callbacks it took. Tests on UiTest get a shown window whose layout
 * runs when the test drives the run loop. The plain TEST cases use detached views and call
 * layoutIfNeeded or hitTest directly.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/Device.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "tests/ui_core/UiTestSupport.h"

namespace {

using namespace ui;
using uitest::UiTest;

// Counts didMoveToSuperview calls and keeps a raw pointer to the superview seen at the last one,
// so a test can check that a removal reports no superview.
class MoveCountingView : public View {
public:
    using View::View;
    void didMoveToSuperview() override {
        ++moves;
        // Read inside the callback, so it shows the superview as it stands once the move is done.
        lastSuperview = superview().get();
    }
    int moves = 0;
    View* lastSuperview = nullptr;
};

TEST(UiViewHierarchy, AddSubviewTakesTheViewFromItsOldSuperviewAndPutsItOnTop) {
    auto a = View::create();
    auto b = View::create();
    auto child = std::make_shared<MoveCountingView>(Rect{0, 0, 10, 10});
    auto other = View::create();
    a->addSubview(child);
    b->addSubview(other);
    // Moving a view from a to b must count as one move, not as a removal plus an add; the count of
    // 2 below covers the first add and this move.
    b->addSubview(child);
    EXPECT_TRUE(a->subviews().empty());
    ASSERT_EQ(b->subviews().size(), 2u);
    EXPECT_EQ(b->subviews().back(), child);
    EXPECT_EQ(child->superview(), b);
    EXPECT_EQ(child->moves, 2);
    EXPECT_EQ(child->lastSuperview, b.get());

    // Re-adding to the same superview only reorders: no move callback.
    b->addSubview(other);
    EXPECT_EQ(b->subviews().back(), other);
    EXPECT_EQ(child->moves, 2);

    // Removal is a move too: the third callback, and it reports no superview.
    child->removeFromSuperview();
    EXPECT_EQ(child->moves, 3);
    EXPECT_EQ(child->lastSuperview, nullptr);
    EXPECT_EQ(child->superview(), nullptr);
    ASSERT_EQ(b->subviews().size(), 1u);
}

// Both bad adds must be ignored with no change: b cannot take its own superview a, and a cannot
// take itself.
TEST(UiViewHierarchy, RefusesToMakeACycle) {
    auto a = View::create();
    auto b = View::create();
    a->addSubview(b);
    b->addSubview(a);
    a->addSubview(a);
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(b->superview(), a);
    EXPECT_TRUE(b->subviews().empty());
}

// After the inner scope ends, the superview holds the only strong reference to the child, so
// removing it must free the child.
TEST(UiViewHierarchy, RemovingReleasesTheViewOnlyHeldByItsSuperview) {
    auto parent = View::create();
    std::weak_ptr<View> weak;
    {
        auto child = View::create();
        weak = child;
        parent->addSubview(child);
    }
    // Adding keeps the child alive even though its local shared_ptr has gone.
    ASSERT_FALSE(weak.expired());
    weak.lock()->removeFromSuperview();
    EXPECT_TRUE(weak.expired());
}

// leaf sits at (10, 20) inside mid, which sits at (50, 40) inside root at the origin, so leaf's
// origin is (60, 60) in window coordinates.
TEST(UiViewGeometry, CentreBoundsAndConversionsFollowTheTree) {
    auto root = View::create({0, 0, 400, 300});
    auto mid = View::create({50, 40, 200, 100});
    auto leaf = View::create({10, 20, 30, 30});
    root->addSubview(mid);
    mid->addSubview(leaf);
    EXPECT_EQ(leaf->convertPointToView({0, 0}, nullptr), (Point{60, 60}));
    // (5, 5) in leaf plus leaf's origin (10, 20) in mid gives (15, 25).
    EXPECT_EQ(leaf->convertPointToView({5, 5}, mid.get()), (Point{15, 25}));
    EXPECT_EQ(leaf->convertPointFromView({60, 60}, root.get()), (Point{0, 0}));
    mid->setBounds({0, 10, 200, 100});  // scrolled down by 10
    // A bounds origin of y 10 shifts every child of mid up by 10, so leaf's origin moves from (60,
    // 60) to (60, 50).
    EXPECT_EQ(leaf->convertPointToView({0, 0}, nullptr), (Point{60, 50}));
    leaf->setCenter({100, 100});
    // A 30 x 30 view centred on (100, 100) has its origin at 100 - 15 = 85 on each axis.
    EXPECT_EQ(leaf->frame(), (Rect{85, 85, 30, 30}));
    EXPECT_EQ(Rect(1, 2, 3.5, 4).description(), "{{1, 2}, {3.5, 4}}");
}

// Lays its child out in its frame setter, as several screens do.
class FrameLayingView : public View {
public:
    using View::View;
    // Sets its first child to half its own width and 10 high on every frame change, so the child's
    // frame shows which frame the layout pass gave the panel.
    void setFrame(const Rect& frame) override {
        View::setFrame(frame);
        ++frameSets;
        if (!subviews().empty()) subviews()[0]->setFrame({0, 0, frame.size.width / 2, 10});
    }
    int frameSets = 0;
};

// Fits its first subview to its bounds whenever they differ, as overlays do.
class FittingView : public View {
public:
    using View::View;
    // Only sets a child's frame when it differs, so a second pass with nothing changed sets no
    // frames.
    void layoutSubviews() override {
        ++layouts;
        for (auto& child : subviews()) {
            if (child->frame() != bounds()) child->setFrame(bounds());
        }
        View::layoutSubviews();
    }
    int layouts = 0;
};

TEST_F(UiTest, LayoutPassRunsSubclassFrameSetterBeforeHitTesting) {
    auto window = showWindow(std::make_shared<ViewController>());
    auto host = std::make_shared<FittingView>(Rect{0, 0, 300, 200});
    auto panel = std::make_shared<FrameLayingView>();
    auto inner = View::create();
    panel->addSubview(inner);
    window->rootViewController()->view()->addSubview(host);
    host->addSubview(panel);
    EXPECT_EQ(panel->frameSets, 0);  // nothing happens until the pass

    // The whole chain must run in this one batch: host fits panel to 300 x 200, and panel's own
    // setFrame gives inner 150 x 10.
    loop->runPending();  // one batch: the layout observer runs after it
    EXPECT_EQ(panel->frameSets, 1);
    EXPECT_EQ(panel->frame(), (Rect{0, 0, 300, 200}));
    EXPECT_EQ(inner->frame(), (Rect{0, 0, 150, 10}));

    // A second pass with nothing changed does nothing.
    int layouts = host->layouts;
    loop->runPending();
    EXPECT_EQ(host->layouts, layouts);

    // An explicit layoutIfNeeded runs a pending layout at once.
    host->setFrame({0, 0, 100, 100});
    // After host becomes 100 x 100, panel is fitted to 100 x 100 and inner to half its width, 50 x
    // 10, without waiting for the run loop.
    host->layoutIfNeeded();
    EXPECT_EQ(panel->frame(), (Rect{0, 0, 100, 100}));
    EXPECT_EQ(inner->frame(), (Rect{0, 0, 50, 10}));
    // One frame set per layout: the earlier pass and this layoutIfNeeded.
    EXPECT_EQ(panel->frameSets, 2);
}

// Counts its layouts.
class LayoutCountingView : public View {
public:
    using View::View;
    // Counts each layoutSubviews call before the base layout runs.
    void layoutSubviews() override {
        ++layouts;
        View::layoutSubviews();
    }
    int layouts = 0;
};

// A size change on the outer view must lay out every view below it, even those whose own frames do
// not change.
TEST_F(UiTest, ASizeChangeReachesLayoutSubviewsOfEveryViewBelow) {
    auto window = showWindow(std::make_shared<ViewController>());
    auto outer = std::make_shared<LayoutCountingView>(Rect{0, 0, 300, 200});
    auto middle = std::make_shared<LayoutCountingView>(Rect{10, 10, 100, 100});
    auto inner = std::make_shared<LayoutCountingView>(Rect{5, 5, 20, 20});
    window->rootViewController()->view()->addSubview(outer);
    outer->addSubview(middle);
    middle->addSubview(inner);
    // The first pass settles the initial layout so the counts below measure only the later
    // changes.
    View::layoutAllWindows();
    const int before = inner->layouts;

    outer->setFrame({0, 0, 300, 180});  // the children keep their own frames
    View::layoutAllWindows();
    EXPECT_EQ(middle->layouts, before + 1);
    // inner is two levels below the resized view and still gets exactly one more layout.
    EXPECT_EQ(inner->layouts, before + 1);

    // Only the origin changes here, so no view below is laid out again.
    outer->setFrame({20, 0, 300, 180});  // moved, same size
    View::layoutAllWindows();
    EXPECT_EQ(inner->layouts, before + 1);
}

// Takes every tap and keeps the point it was given.
class TapRecordingView : public View {
public:
    using View::View;
    std::optional<Point> tapped;

protected:
    bool handleTap(Point local) override {
        tapped = local;
        return true;
    }
};

// A finger at one window point under a holder away from the window's origin and a scroll view
// scrolled by each offset: the view under it takes it, at the point in its own coordinates.
TEST_F(UiTest, TapReachesTheViewUnderTheFingerInItsOwnCoordinates) {
    // Each case gives a content offset and the view that should take a tap at window point (70,
    // 50), with the point it should see. With the window at the origin, holder puts scroll's
    // origin at (60, 40), so the tap is (10, 10) in the scroll view, plus the offset in content
    // coordinates.
    struct Case {
        const char* name;
        Point offset;
        const char* receiver;  // none: nothing takes it
        Point local;
    } cases[] = {
        {"unscrolled", {0, 0}, "a", {10, 10}},
        {"scrolled in x and y", {100, 120}, "b", {10, 10}},
        {"scrolled part-way", {95, 118}, "b", {5, 8}},
        {"scrolled in x only", {100, 0}, nullptr, {}},
        {"scrolled in y only", {0, 120}, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case builds a fresh tree so no offset or tap state carries over from the one
        // before.
        auto holder = View::create({40, 30, 300, 200});
        auto scroll = ScrollView::create({20, 10, 200, 150});
        scroll->setContentSize({600, 600});
        auto a = std::make_shared<TapRecordingView>(Rect{0, 0, 100, 100});
        auto b = std::make_shared<TapRecordingView>(Rect{100, 120, 100, 100});
        a->setIdentifier("a");
        b->setIdentifier("b");
        holder->addSubview(scroll);
        scroll->addSubview(a);
        scroll->addSubview(b);
        auto window = showView(holder);
        // The offset is set after the view is shown. With (95, 118) the tap lands at content point
        // (105, 128), which is (5, 8) inside b at (100, 120).
        scroll->setContentOffset(c.offset);

        // With an offset in only one axis the content point falls between a and b, (110, 10) or
        // (10, 130), so no view takes it.
        auto taker = window->sendTap({70, 50});
        if (!c.receiver) {
            EXPECT_EQ(taker, nullptr);
            continue;
        }
        ASSERT_TRUE(taker);
        EXPECT_EQ(taker->identifier(), c.receiver);
        // Only a and b can take a tap, and both are TapRecordingView, so the cast holds whenever
        // the taker's identifier matched.
        auto recorder = std::static_pointer_cast<TapRecordingView>(taker);
        ASSERT_TRUE(recorder->tapped);
        EXPECT_EQ(*recorder->tapped, c.local);
    }
}

// Pins a view to its container's edges with a visual format and checks that the constraints only
// take effect once the view stops turning its autoresizing mask into constraints.
TEST(UiLayoutConstraint, VisualFormatsPinEdgesOnceTranslationIsOff) {
    auto container = View::create({0, 0, 300, 200});
    auto list = View::create({5, 5, 50, 50});
    container->addSubview(list);
    LayoutConstraint::Views views{{"_gameCardList", list}};
    std::string error;
    auto h =
        LayoutConstraint::constraintsWithVisualFormat("H:|-12-[_gameCardList]-0-|", views, &error);
    auto v =
        LayoutConstraint::constraintsWithVisualFormat("V:|-0-[_gameCardList]-52-|", views, &error);
    ASSERT_EQ(h.size(), 1u) << error;
    ASSERT_EQ(v.size(), 1u) << error;
    container->addConstraints(h);
    container->addConstraints(v);

    container->layoutIfNeeded();
    // With translation still on, the frame stays where it was set, so the constraints have no
    // effect yet.
    EXPECT_EQ(list->frame(), (Rect{5, 5, 50, 50})) << "the autoresizing mask still decides";

    list->setTranslatesAutoresizingMaskIntoConstraints(false);
    container->layoutIfNeeded();
    // 300 wide less 12 leading and 0 trailing gives x 12 and width 288; 200 high less 0 top and 52
    // bottom gives height 148.
    EXPECT_EQ(list->frame(), (Rect{12, 0, 288, 148}));

    container->setFrame({0, 0, 400, 100});
    container->layoutIfNeeded();
    // The constraints follow the container: 400 - 12 = 388 wide and 100 - 52 = 48 high.
    EXPECT_EQ(list->frame(), (Rect{12, 0, 388, 48}));
}

TEST(UiLayoutConstraint, MalformedFormatsAreRejectedWithAReason) {
    auto list = View::create();
    LayoutConstraint::Views views{{"list", list}};
    for (const char* format : {"H:|-12-[other]-0-|", "H:|-x-[list]-0-|", "H:|-12-list-0-|",
                               "H:|-12-[list]-0-", "Q:|[list]|", "H:|-12-[list"}) {
        std::string error;
        // The formats cover an unknown view name, a spacing that is not a number, a view name
        // without brackets, no closing pipe, an unknown axis letter and an unclosed bracket. Each
        // must give no constraints and an error that quotes the format.
        EXPECT_TRUE(LayoutConstraint::constraintsWithVisualFormat(format, views, &error).empty())
            << format;
        EXPECT_NE(error.find(format), std::string::npos) << error;
    }
    std::string error;
    // Edges with no spacing written between them give a leading and trailing of zero.
    auto both = LayoutConstraint::constraintsWithVisualFormat("V:|[list]|", views, &error);
    ASSERT_EQ(both.size(), 1u) << error;
    EXPECT_EQ(both[0].leading, 0.0);
    EXPECT_EQ(both[0].trailing, 0.0);
    EXPECT_EQ(both[0].axis, LayoutConstraint::Axis::Vertical);
}

// Checks which view takes a point: the frontmost visible, interactive view that contains it, else
// the root for a point in the root, else nothing for a point outside.
TEST(UiHitTest, CoveringHiddenAndNonInteractiveViews) {
    auto root = View::create({0, 0, 200, 200});
    auto button = View::create({10, 10, 50, 50});
    auto cover = View::create({0, 0, 200, 200});
    root->addSubview(button);
    EXPECT_EQ(root->hitTest({20, 20}), button);
    EXPECT_EQ(root->hitTest({100, 100}), root);
    EXPECT_EQ(root->hitTest({300, 300}), nullptr);

    root->addSubview(cover);
    // cover was added last, so it sits in front of button and takes the point.
    EXPECT_EQ(root->hitTest({20, 20}), cover);
    cover->setHidden(true);
    EXPECT_EQ(root->hitTest({20, 20}), button);
    cover->setHidden(false);
    cover->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({20, 20}), button);
    cover->setUserInteractionEnabled(true);
    cover->setAlpha(0);
    // A fully transparent view is passed over like a hidden one, so the point falls through to
    // button.
    EXPECT_EQ(root->hitTest({20, 20}), button);

    // A higher z position puts a view in front whatever its place in the list.
    cover->setAlpha(1);
    button->setZPosition(1);
    // button comes first in the subview list but has the higher z position, so it wins over cover.
    EXPECT_EQ(root->hitTest({20, 20}), button);
}

// The version text is read up to the end of its leading number. Leading spaces are skipped,
// anything after the number such as a second dot or a letter is dropped, and text with no leading
// number gives 0.
TEST(UiDevice, SystemVersionReadsAsTheLeadingNumber) {
    struct Case {
        const char* text;
        double number;
    } cases[] = {{"7.0.3", 7.0}, {"6.1", 6.1}, {"5.1.1", 5.1}, {"10", 10},
                 {"", 0},        {"beta", 0},  {" 8.2b", 8.2}};
    Device device;
    for (const auto& c : cases) {
        device.setSystemVersion(c.text);
        EXPECT_DOUBLE_EQ(device.systemVersionNumber(), c.number) << c.text;
    }
}

}  // namespace
