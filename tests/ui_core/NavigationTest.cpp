/*
 * Tests a navigation controller presented from a window's root controller. It checks the order of
 * appearance callbacks through pushes, pops and a dismissal on the manual clock. Every
 * RecordingController writes "name.callback" entries into one shared journal. SetUp shows root,
 * presents the navigation controller holding first without animation, then clears the journal, so
 * each test sees only the callbacks of its own moves.
 */
#include <gtest/gtest.h>

#include "platform/ui/NavigationController.h"
#include "tests/ui_core/UiTestSupport.h"

namespace {

using namespace ui;
using uitest::RecordingController;
using Journal = std::vector<std::string>;

class NavigationTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        journal = std::make_shared<Journal>();
        root = std::make_shared<RecordingController>("root", journal);
        first = std::make_shared<RecordingController>("first", journal);
        second = std::make_shared<RecordingController>("second", journal);
        window = showWindow(root);
        nav = NavigationController::create(first);
        root->presentViewController(nav, false);
        // Presenting fires callbacks of its own; clearing here keeps them out of every test's
        // expectations.
        journal->clear();
    }
    std::shared_ptr<Journal> journal;
    std::shared_ptr<RecordingController> root, first, second;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<Window> window;
};

TEST_F(NavigationTest, PushAndPopFollowTheAppearanceOrderAfterTheAnimation) {
    // The will-callbacks and the new view's load happen at once, and the stack and its top change
    // before the animation runs.
    nav->pushViewController(second, true);
    EXPECT_EQ(*journal, (Journal{"first.viewWillDisappear", "second.viewDidLoad",
                                 "second.viewWillAppear"}));
    EXPECT_EQ(nav->topViewController(), second);
    EXPECT_EQ(second->navigationController(), nav);
    // 0.34 plus the next 0.01 makes 0.35: no did-callback arrives until the clock reaches the full
    // push time.
    advance(0.34);
    EXPECT_EQ(journal->size(), 3u) << "did-callbacks before the push animation ended";
    advance(0.01);
    EXPECT_EQ(*journal, (Journal{"first.viewWillDisappear", "second.viewDidLoad",
                                 "second.viewWillAppear", "first.viewDidDisappear",
                                 "second.viewDidAppear"}));
    // Once the push ends, the outgoing view leaves the hierarchy and the new one sits in the
    // navigation view.
    EXPECT_EQ(second->view()->superview(), nav->view());
    EXPECT_EQ(first->view()->superview(), nullptr);
    // The content sits under the bar.
    EXPECT_EQ(second->view()->frame().origin.y, NavigationController::kBarHeight);

    journal->clear();
    // Popping returns the removed controller and calls its will-callback before the revealed
    // controller's.
    auto popped = nav->popViewControllerAnimated(true);
    EXPECT_EQ(popped, second);
    EXPECT_EQ(*journal, (Journal{"second.viewWillDisappear", "first.viewWillAppear"}));
    advance(0.35);
    EXPECT_EQ(*journal, (Journal{"second.viewWillDisappear", "first.viewWillAppear",
                                 "second.viewDidDisappear", "first.viewDidAppear"}));
    // After the pop animation, the popped controller no longer refers to the navigation
    // controller.
    EXPECT_EQ(second->navigationController(), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, RefusedMovesLeaveTheStackAsItIs) {
    // Popping with only the root on the stack is refused and returns null.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr) << "the root stays";
    nav->pushViewController(second, true);
    auto third = std::make_shared<RecordingController>("third", journal);
    // A push made while another push runs is dropped, so after 0.35 the stack holds only first and
    // second.
    nav->pushViewController(third, true);  // while the first push runs
    advance(0.35);
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{first, second}));
    // Pushing a controller that is already on the stack is refused and logged, not added again.
    nav->pushViewController(second, false);  // already in the stack
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(foundation::Log::contains("more than once"));
}

TEST_F(NavigationTest, HiddenBarGivesTheWholeViewAndDelegateAnswersOrientation) {
    // With the bar hidden, pushed content fills the whole view instead of starting below the bar.
    nav->setNavigationBarHidden(true, false);
    EXPECT_TRUE(nav->navigationBar()->isHidden());
    nav->pushViewController(second, false);
    EXPECT_EQ(second->view()->frame(), nav->view()->bounds());

    // Without a delegate, the default mask leaves out upside down.
    EXPECT_EQ(nav->supportedInterfaceOrientations(), kOrientationMaskAllButUpsideDown);
    struct Delegate : NavigationControllerDelegate {
        std::optional<int> navigationControllerSupportedInterfaceOrientations(
            NavigationController&) override {
            return kOrientationMaskLandscape;
        }
    };
    auto delegate = std::make_shared<Delegate>();
    nav->setDelegate(delegate);
    // The delegate's answer replaces the default, and the application's rotation checks below
    // follow it.
    EXPECT_EQ(nav->supportedInterfaceOrientations(), 24);
    EXPECT_TRUE(Application::shared().rotate(InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(Application::shared().rotate(InterfaceOrientation::Portrait));
}

TEST_F(NavigationTest, DismissingThePresentedNavigationTellsItsTopController) {
    nav->pushViewController(second, false);
    journal->clear();
    bool done = false;
    // Dismissing from the pushed controller dismisses the whole presented navigation controller.
    // Its top controller and the root get the callbacks, and the completion runs once the 0.3
    // animation ends.
    second->dismissViewControllerAnimated(true, [&] { done = true; });
    EXPECT_EQ(*journal, (Journal{"second.viewWillDisappear", "root.viewWillAppear"}));
    advance(0.3);
    EXPECT_TRUE(done);
    EXPECT_EQ(*journal, (Journal{"second.viewWillDisappear", "root.viewWillAppear",
                                 "second.viewDidDisappear", "root.viewDidAppear"}));
    EXPECT_EQ(window->topViewController(), root);
}

}  // namespace
