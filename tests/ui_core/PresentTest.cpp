/*
 * Tests modal presentation and the things that follow the top controller: the order of appearance
 * callbacks, the timing of animated transitions, dismissal of stacked presentations, refused
 * requests, orientation, status bar, motion delivery and memory warnings. Most tests start from
 * the fixture's window showing a RecordingController named root. Root and the other recording
 * controllers write their callbacks into one shared journal, which lets a test compare the exact
 * interleaving. Animated transitions move forward only through advance. The case-table tests call
 * Application::reset and set the screen bounds and system version before each case, so one case's
 * state does not carry into the next.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/NavigationController.h"
#include "tests/ui_core/UiTestSupport.h"

namespace {

using namespace ui;
using uitest::RecordingController;
using Journal = std::vector<std::string>;

class PresentTest : public uitest::UiTest {
protected:
    // The journal is cleared after showWindow so that root's load and appearance callbacks from
    // showing the window are kept out of every expectation below.
    void SetUp() override {
        UiTest::SetUp();
        journal = std::make_shared<Journal>();
        root = std::make_shared<RecordingController>("root", journal);
        modal = std::make_shared<RecordingController>("modal", journal);
        window = showWindow(root);
        journal->clear();
    }
    // Shared by root, modal and any controller a test adds, so all their callbacks land in a
    // single ordered list.
    std::shared_ptr<Journal> journal;
    std::shared_ptr<RecordingController> root;
    std::shared_ptr<RecordingController> modal;
    std::shared_ptr<Window> window;
};

TEST_F(PresentTest, AnimatedPresentFollowsThePlatformOrderAndCompletesAfterTheAnimation) {
    bool completed = false;
    root->presentViewController(modal, true, [&] {
        journal->push_back("completion");
        completed = true;
    });
    EXPECT_EQ(*journal,
              (Journal{"root.viewWillDisappear", "modal.viewDidLoad", "modal.viewWillAppear"}));
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_TRUE(Application::shared().isIgnoringInteractionEvents());

    advance(0.29);
    EXPECT_FALSE(completed);
    advance(0.01);
    EXPECT_TRUE(completed);
    EXPECT_EQ(*journal,
              (Journal{"root.viewWillDisappear", "modal.viewDidLoad", "modal.viewWillAppear",
                       "root.viewDidDisappear", "modal.viewDidAppear", "completion"}));
    EXPECT_FALSE(Application::shared().isIgnoringInteractionEvents());
    // The presented view is on top of the window, the covered one has left it.
    EXPECT_EQ(window->subviews().back(), modal->view());
    // The hit test at (10, 10) reaches modal's view because it is now the window's last subview.
    EXPECT_EQ(window->hitTest({10, 10}), modal->view());
    // After the transition the covered presenter's view is detached from the window.
    EXPECT_EQ(root->view()->window(), nullptr);
    EXPECT_EQ(window->topViewController(), modal);
}

// Runs the dismissal once on modal and once on root. The second pass presents modal again after a
// full dismissal, so the loop also checks that a finished dismissal leaves the pair ready to be
// presented again.
TEST_F(PresentTest, DismissFromThePresentedOrFromThePresenter) {
    for (bool fromPresented : {true, false}) {
        SCOPED_TRACE(fromPresented ? "from the presented" : "from the presenter");
        // Presented without animation so it finishes at once; the journal is then cleared so only
        // the dismissal's callbacks are compared.
        root->presentViewController(modal, false);
        journal->clear();
        bool completed = false;
        (fromPresented ? modal : root)->dismissViewControllerAnimated(true, [&] {
            journal->push_back("completion");
            completed = true;
        });
        EXPECT_EQ(*journal, (Journal{"modal.viewWillDisappear", "root.viewWillAppear"}));
        EXPECT_EQ(root->view()->window(), window) << "the presenter's view is back at once";
        advance(0.29);
        EXPECT_FALSE(completed);
        // At 0.29 s the link to the presented controller still holds, even though the presenter's
        // view came back at the start; it is cut only when the 0.3 s animation ends.
        EXPECT_EQ(root->presentedViewController(), modal);
        advance(0.01);
        EXPECT_EQ(*journal,
                  (Journal{"modal.viewWillDisappear", "root.viewWillAppear",
                           "modal.viewDidDisappear", "root.viewDidAppear", "completion"}));
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(modal->presentingViewController(), nullptr);
        EXPECT_EQ(modal->view()->superview(), nullptr);
        EXPECT_EQ(window->subviews().back(), root->view());
    }
}

// Root presents modal, and modal presents second. Dismissing on root removes both in one call.
// Without animation, the single completion runs before the call returns.
TEST_F(PresentTest, DismissingThePresenterTakesItsWholePresentedStack) {
    auto second = std::make_shared<RecordingController>("second", journal);
    root->presentViewController(modal, false);
    modal->presentViewController(second, false);
    ASSERT_EQ(modal->presentedViewController(), second);
    EXPECT_EQ(window->topViewController(), second) << "the top of two presentations";
    journal->clear();

    int completions = 0;
    root->dismissViewControllerAnimated(false, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->presentedViewController(), nullptr);
    EXPECT_EQ(second->presentingViewController(), nullptr);
    // Only root's view is left in the window, so neither presented view stays behind.
    EXPECT_EQ(window->subviews().size(), 1u);
    EXPECT_EQ(window->subviews().back(), root->view());
    EXPECT_TRUE(root->isVisible());
    EXPECT_FALSE(modal->isVisible());
    EXPECT_FALSE(second->isVisible());
    // The top one leaves first and the presenter comes back last.
    ASSERT_FALSE(journal->empty());
    EXPECT_EQ(journal->front(), "second.viewWillDisappear");
    EXPECT_EQ(journal->back(), "root.viewDidAppear");
}

// Three requests must be ignored. In each, the completion value is distinct so a stray run would
// show in the total. Dismissing while nothing is presented never completes, even after 1 s.
// Presenting other while modal is on the way in adds 100 if it ran. Dismissing modal
// mid-transition adds 1000 if it ran. The total of 1 comes from modal's own present alone.
TEST_F(PresentTest, RefusedAndEmptyRequestsChangeNothing) {
    // Calling makeKeyAndVisible on a window that is already key and visible sends no further
    // appearance callbacks.
    window->makeKeyAndVisible();  // already key and visible
    EXPECT_TRUE(journal->empty()) << "no second appearance";
    EXPECT_TRUE(root->isVisible());

    int completions = 0;
    root->dismissViewControllerAnimated(true, [&] { ++completions; });  // presents nothing
    advance(1);
    EXPECT_EQ(completions, 0);

    root->presentViewController(modal, true, [&] { ++completions; });
    auto other = std::make_shared<RecordingController>("other", journal);
    root->presentViewController(other, false, [&] { completions += 100; });  // already presenting
    EXPECT_EQ(other->presentingViewController(), nullptr);
    modal->dismissViewControllerAnimated(false, [&] { completions += 1000; });  // in transition
    advance(0.3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(root->presentedViewController(), modal);
    // The refused second present is reported through the foundation log.
    EXPECT_TRUE(foundation::Log::contains("which is already presenting"));
}

// A child inside a NavigationController presents on behalf of its container, so nav, not child,
// becomes modal's presenter. Once nav presents nothing, the same dismiss call on child dismisses
// nav itself from root. The journal then shows child's callbacks, since only recording controllers
// write to it.
TEST_F(PresentTest, PresentingFromANavigationChildPresentsFromTheContainer) {
    auto child = std::make_shared<RecordingController>("child", journal);
    auto nav = NavigationController::create(child);
    root->presentViewController(nav, false);
    child->presentViewController(modal, false);
    EXPECT_EQ(nav->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), nav);
    // This first dismissal removes only modal, which nav was presenting.
    child->dismissViewControllerAnimated(false);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    // Now that the container presents nothing, a child's dismissal takes the container away.
    journal->clear();
    child->dismissViewControllerAnimated(false);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(*journal, (Journal{"child.viewWillDisappear", "root.viewWillAppear",
                                 "child.viewDidDisappear", "root.viewDidAppear"}));
}

// Answers the questions as a landscape-only screen does.
class LandscapeController : public ViewController {
public:
    // Accepts the two landscape orientations and refuses the rest, both here and in the mask
    // below.
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const override {
        return o == InterfaceOrientation::LandscapeLeft ||
               o == InterfaceOrientation::LandscapeRight;
    }
    int supportedInterfaceOrientations() const override { return kOrientationMaskLandscape; }
    bool prefersStatusBarHidden() const override { return true; }
    StatusBarStyle preferredStatusBarStyle() const override { return StatusBarStyle::LightContent; }
    // Keeps the orientation the interface turned away from, so a test sees both that the notice
    // came and where it came from.
    void didRotateFromInterfaceOrientation(InterfaceOrientation from) override {
        rotatedFrom.push_back(from);
    }
    std::vector<InterfaceOrientation> rotatedFrom;
};

// The presented landscape controller refuses Portrait, and no notice follows. LandscapeLeft is
// accepted, and its notice names LandscapeRight as the orientation left. That shows the interface
// was LandscapeRight once the landscape screen was presented over the portrait root.
TEST_F(PresentTest, OrientationQuestionsGoToTheTopController) {
    auto landscape = std::make_shared<LandscapeController>();
    root->presentViewController(landscape, false);
    auto& app = Application::shared();
    EXPECT_FALSE(app.rotate(InterfaceOrientation::Portrait));
    EXPECT_TRUE(landscape->rotatedFrom.empty());
    EXPECT_TRUE(app.rotate(InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(landscape->rotatedFrom,
              (std::vector<InterfaceOrientation>{InterfaceOrientation::LandscapeRight}));
    EXPECT_EQ(app.interfaceOrientation(), InterfaceOrientation::LandscapeLeft);

    // Before system 6 only shouldAutorotateToInterfaceOrientation decides.
    Device::current().setSystemVersion("5.1");
    // Under 5.1 the per-orientation answer still refuses Portrait and accepts LandscapeRight.
    EXPECT_FALSE(app.rotate(InterfaceOrientation::Portrait));
    EXPECT_TRUE(app.rotate(InterfaceOrientation::LandscapeRight));

    // The application delegate's mask limits every window.
    struct Delegate : ApplicationDelegate {
        // Allows LandscapeRight alone, narrowing what the top controller would accept.
        std::optional<int> supportedInterfaceOrientationsForWindow(Application&, Window*) override {
            return kOrientationMaskLandscapeRight;
        }
    };
    // Back on 7.0 with the delegate set, the window's supported mask is the delegate's.
    // LandscapeLeft, which the controller itself accepts, is then refused.
    Device::current().setSystemVersion("7.0");
    app.setDelegate(std::make_shared<Delegate>());
    EXPECT_EQ(app.supportedInterfaceOrientationsForWindow(window.get()),
              kOrientationMaskLandscapeRight);
    EXPECT_FALSE(app.rotate(InterfaceOrientation::LandscapeLeft));
}

// By default the status bar keeps the value set by direct calls, so presenting a controller that
// prefers it hidden leaves it shown. Once setViewControllerBasedStatusBarAppearance(true) is set,
// the presented controller's preferences apply. Dismissing it goes back to a shown bar with the
// Default style.
TEST_F(PresentTest, StatusBarFollowsTheTopControllerOnlyWhenControllersDecide) {
    auto& app = Application::shared();
    auto landscape = std::make_shared<LandscapeController>();
    app.setStatusBarHidden(false);
    root->presentViewController(landscape, false);
    EXPECT_FALSE(app.isStatusBarHidden()) << "direct calls decide by default";

    // Landscape is dismissed and presented again so that its preferences are read at a
    // presentation made after the switch.
    root->dismissViewControllerAnimated(false);
    app.setViewControllerBasedStatusBarAppearance(true);
    root->presentViewController(landscape, false);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::LightContent);
    root->dismissViewControllerAnimated(false);
    EXPECT_FALSE(app.isStatusBarHidden());
    EXPECT_EQ(app.statusBarStyle(), StatusBarStyle::Default);
}

// Takes the first responder once shown and counts shakes.
class ShakeController : public ViewController {
public:
    // Because viewDidAppear takes the first responder, presenting this controller makes it the
    // first responder once the presentation completes.
    bool canBecomeFirstResponder() const override { return true; }
    void viewDidAppear(bool) override { becomeFirstResponder(); }
    void motionBegan(MotionType) override { ++shakes; }
    int shakes = 0;
};

// With no first responder, sendMotion reports the shake as not delivered. After first is presented
// it receives one shake. Presenting second over it moves the first responder to second, so the
// next shake counts only there.
TEST_F(PresentTest, ShakeReachesTheFirstResponderOnly) {
    auto first = std::make_shared<ShakeController>();
    auto second = std::make_shared<ShakeController>();
    EXPECT_FALSE(Application::shared().sendMotion(MotionType::Shake));
    root->presentViewController(first, false);
    ASSERT_TRUE(first->isFirstResponder());
    EXPECT_TRUE(Application::shared().sendMotion(MotionType::Shake));
    EXPECT_EQ(first->shakes, 1);
    EXPECT_EQ(second->shakes, 0);

    first->presentViewController(second, false);
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_FALSE(first->isFirstResponder());
    Application::shared().sendMotion(MotionType::Shake);
    EXPECT_EQ(first->shakes, 1);
    EXPECT_EQ(second->shakes, 1);
}

TEST_F(PresentTest, UnhandledMotionTravelsUpTheResponderChain) {
    auto shaker = std::make_shared<ShakeController>();
    root->presentViewController(shaker, false);
    // A view of the presented screen that takes the first responder but does not handle shakes.
    struct FocusView : View {
        bool canBecomeFirstResponder() const override { return true; }
    };
    auto focus = std::make_shared<FocusView>();
    shaker->view()->addSubview(focus);
    ASSERT_TRUE(focus->becomeFirstResponder());
    Application::shared().sendMotion(MotionType::Shake);
    // The shake that focus does not handle reaches shaker, whose view contains focus, and raises
    // its count to 1.
    EXPECT_EQ(shaker->shakes, 1);

    // A screen pushed in a navigation presented over the shaker does not handle it either:
    // the motion goes through the presented container to the controller that presented it.
    auto pushed = std::make_shared<ViewController>();
    auto nav = NavigationController::create(std::make_shared<ViewController>());
    shaker->presentViewController(nav, false);
    nav->pushViewController(pushed, false);
    auto field = std::make_shared<FocusView>();
    pushed->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    Application::shared().sendMotion(MotionType::Shake);
    // The count rising from 1 to 2 shows that the motion from field passed pushed and nav and
    // reached shaker, which presented nav.
    EXPECT_EQ(shaker->shakes, 2);
}

// Answers the questions as a screen that shows only landscape does, counting its layouts.
class LandscapeOnly : public ViewController {
public:
    // Same orientation answers as LandscapeController, without status bar preferences or rotation
    // records.
    int supportedInterfaceOrientations() const override { return kOrientationMaskLandscape; }
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const override {
        return o == InterfaceOrientation::LandscapeRight ||
               o == InterfaceOrientation::LandscapeLeft;
    }
};

// Held either way, the interface takes an orientation the top controller supports: the window
// fills the screen in that shape, and taps land where the turned picture shows the view.
TEST_F(PresentTest, InterfaceTurnsToWhatTheTopControllerSupports) {
    // held is the screen bounds as the device is held, system the version to set, landscapeOnly
    // whether a LandscapeOnly controller is presented over the plain root, and window the expected
    // window size afterwards.
    struct Case {
        const char* name;
        Size held;
        const char* system;
        bool landscapeOnly;
        Size window;
    } cases[] = {
        {"portrait held, any orientation", {320, 568}, "7.0", false, {320, 568}},
        {"portrait held, landscape only", {320, 568}, "7.0", true, {568, 320}},
        {"landscape held, landscape only", {568, 320}, "7.0", true, {568, 320}},
        {"pad portrait held, landscape only", {768, 1024}, "6.1", true, {1024, 768}},
        {"before 6, portrait held, landscape only", {320, 568}, "5.1", true, {568, 320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per case so that the orientation and presentations of the previous case are gone.
        Application::reset();
        Screen::main().setBounds({{0, 0}, c.held});
        Device::current().setSystemVersion(c.system);
        auto plain = std::make_shared<ViewController>();
        auto shown = showWindow(plain);
        EXPECT_EQ(shown->frame().size, c.held) << "a plain root follows the device";

        // Without a presented screen the plain root is the top controller, and the window keeps
        // the held size.
        std::shared_ptr<ViewController> top = plain;
        if (c.landscapeOnly) {
            top = std::make_shared<LandscapeOnly>();
            plain->presentViewController(top, false);
        }
        // A landscape-only top turns a portrait hold, so 320×568 becomes a 568×320 window, and the
        // pad's 768×1024 becomes 1024×768.
        EXPECT_EQ(shown->frame(), (Rect{{0, 0}, c.window}));
        // The screen's bounds follow the turned interface, not the held shape.
        EXPECT_EQ(Screen::main().bounds(), shown->frame());
        EXPECT_EQ(top->view()->frame(), shown->bounds()) << "the top view fills the turned window";
        // A view at the far corner of the turned picture takes a tap at its centre.
        auto corner = View::create({c.window.width - 40, c.window.height - 30, 40, 30});
        top->view()->addSubview(corner);
        // Lays out before the hit test so that the tap is checked against the settled frames.
        View::layoutAllWindows();
        EXPECT_EQ(shown->hitTest({c.window.width - 20, c.window.height - 15}), corner);

        if (c.landscapeOnly) {
            // Back to the plain root: the interface follows the device again.
            plain->dismissViewControllerAnimated(false);
            EXPECT_EQ(shown->frame().size, c.held);
            EXPECT_EQ(plain->view()->frame(), shown->bounds());
        }
    }
}

// A screen with fixed answers that counts its rotation notices.
class TurnController : public ViewController {
public:
    // Answers both orientation questions from fixed values given at construction.
    TurnController(bool rotates, int mask) : rotates_(rotates), mask_(mask) {}
    bool shouldAutorotate() const override { return rotates_; }
    int supportedInterfaceOrientations() const override { return mask_; }
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const override {
        // Reads the orientation's integer value as a bit index into the mask, and accepts the
        // orientation when that bit is set.
        return (mask_ & (1 << static_cast<int>(o))) != 0;
    }
    // Both notices add to the same counter, so one completed turn adds 2.
    void willRotateToInterfaceOrientation(InterfaceOrientation) override { ++notices; }
    void didRotateFromInterfaceOrientation(InterfaceOrientation) override { ++notices; }
    int notices = 0;

private:
    bool rotates_;
    int mask_;
};

// Launched held portrait, the device turns (or not), then a screen may be shown over the root:
// the interface moves only where the top controller lets it, to the device's way when it can,
// and only a turn after the first decision sends notices. A window that does not fill the
// screen keeps its frame through every turn.
TEST_F(PresentTest, ADeviceTurnMovesTheInterfaceOnlyWhereTheTopControllerLets) {
    using O = InterfaceOrientation;
    struct Answers {
        bool rotates;
        int mask;
    };
    // turn is the device turn made after launch, with Unknown meaning none. shown is an optional
    // controller presented after that turn. interface, window and rootNotices are the expected
    // results.
    struct Case {
        const char* name;
        const char* system;
        Answers root;
        O turn;  // Unknown: no turn
        std::optional<Answers> shown;
        O interface;
        Size window;
        // Counts root's will and did notices together, so a value of 2 means exactly one turn
        // reached root.
        int rootNotices;
    } cases[] = {
        {"launch on a landscape-only root sends no notice",
         "7.0",
         {true, kOrientationMaskLandscape},
         O::Unknown,
         std::nullopt,
         O::LandscapeRight,
         {568, 320},
         0},
        {"a root that rotates follows the device",
         "7.0",
         {true, kOrientationMaskAllButUpsideDown},
         O::LandscapeLeft,
         std::nullopt,
         O::LandscapeLeft,
         {568, 320},
         2},
        {"a root that does not rotate stays where it is",
         "7.0",
         {false, kOrientationMaskAllButUpsideDown},
         O::LandscapeLeft,
         std::nullopt,
         O::Portrait,
         {320, 568},
         0},
        {"before 6 only the per-orientation answer counts",
         "5.1",
         {false, kOrientationMaskAllButUpsideDown},
         O::LandscapeLeft,
         std::nullopt,
         O::LandscapeLeft,
         {568, 320},
         2},
        {"a fixed landscape screen shown over portrait takes the device's way",
         "7.0",
         {false, kOrientationMaskAllButUpsideDown},
         O::LandscapeLeft,
         Answers{false, kOrientationMaskLandscape},
         O::LandscapeLeft,
         {568, 320},
         2},
        {"with the device upright it takes the first landscape way",
         "7.0",
         {false, kOrientationMaskAllButUpsideDown},
         O::Unknown,
         Answers{false, kOrientationMaskLandscape},
         O::LandscapeRight,
         {568, 320},
         2},
    };
    // In the first case the landscape-only root takes LandscapeRight at launch and gets 0 notices,
    // because that first decision sends none. In the last case there is no device turn, yet root
    // gets 2 notices: presenting the landscape screen turns the interface after the first
    // decision.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Application::reset();
        Screen::main().setBounds({0, 0, 320, 568});
        Device::current().setSystemVersion(c.system);
        // These two windows do not fill the screen; the checks at the end show that their frames
        // are not changed by any turn.
        auto side = Window::create({10, 20, 200, 100});
        auto inset = Window::create({0, 20, 320, 548});
        auto root = std::make_shared<TurnController>(c.root.rotates, c.root.mask);
        auto shown = showWindow(root);
        if (c.turn != O::Unknown) Application::shared().rotate(c.turn);
        if (c.shown) {
            root->presentViewController(
                std::make_shared<TurnController>(c.shown->rotates, c.shown->mask), false);
        }
        EXPECT_EQ(Application::shared().interfaceOrientation(), c.interface);
        EXPECT_EQ(shown->frame(), (Rect{{0, 0}, c.window}));
        EXPECT_EQ(root->notices, c.rootNotices);
        EXPECT_EQ(side->frame(), (Rect{10, 20, 200, 100}));
        EXPECT_EQ(inset->frame(), (Rect{0, 20, 320, 548}));
    }
}

// Before system 6 the game's controller view is a plain subview of a window without a root
// controller; that controller's answers turn the interface.
TEST_F(PresentTest, WithoutARootControllerTheFirstViewsControllerAnswers) {
    // Runs on 5.1 with a window that has no root controller. game's view is added as a plain
    // subview, and game's landscape-only answers turn the window to 568×320.
    Application::reset();
    Screen::main().setBounds({0, 0, 320, 568});
    Device::current().setSystemVersion("5.1");
    auto game = std::make_shared<LandscapeOnly>();
    auto plain = Window::create(Screen::main().bounds());
    plain->addSubview(game->view());
    plain->makeKeyAndVisible();
    EXPECT_EQ(plain->frame(), (Rect{0, 0, 568, 320}));
    EXPECT_EQ(game->view()->frame(), plain->bounds());
    // Adding game's view to the window that becomes visible also makes game visible, although no
    // controller presented it.
    EXPECT_TRUE(game->isVisible()) << "it appears with the window";
}

// A screen that shows only portrait, under rules of the application that allow only landscape:
// the screen decides alone rather than be shown in a shape it does not support.
TEST_F(PresentTest, WhereTheApplicationsRulesLeaveNothingTheTopControllerDecides) {
    // The delegate allows landscape only, which leaves no orientation the PortraitOnly root
    // supports.
    struct LandscapeRules : ApplicationDelegate {
        std::optional<int> supportedInterfaceOrientationsForWindow(Application&, Window*) override {
            return kOrientationMaskLandscape;
        }
    };
    struct PortraitOnly : ViewController {
        int supportedInterfaceOrientations() const override { return kOrientationMaskPortrait; }
    };
    Application::shared().setDelegate(std::make_shared<LandscapeRules>());
    window->setRootViewController(std::make_shared<PortraitOnly>());
    // With no overlap between the two, the root's own portrait answer is taken over the delegate's
    // mask.
    EXPECT_EQ(Application::shared().interfaceOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(window->frame(), (Rect{0, 0, 320, 568}));
}

// The device turns under a screen that stays landscape: the screen keeps its shape.
TEST_F(PresentTest, TurningTheDeviceUnderALandscapeScreenKeepsItsShape) {
    auto landscape = std::make_shared<LandscapeOnly>();
    root->presentViewController(landscape, false);
    auto& app = Application::shared();
    // Rotating to Portrait is refused, but the screen's held bounds still become portrait. The
    // window stays 568×320 in LandscapeRight.
    EXPECT_FALSE(app.rotate(InterfaceOrientation::Portrait));
    EXPECT_EQ(Screen::main().heldBounds(), (Rect{0, 0, 320, 568})) << "held portrait now";
    EXPECT_EQ(window->frame(), (Rect{0, 0, 568, 320}));
    EXPECT_TRUE(app.interfaceOrientation() == InterfaceOrientation::LandscapeRight);
    // With the landscape screen gone, the interface follows the held portrait again, and root's
    // view fills 320×568.
    root->dismissViewControllerAnimated(false);
    EXPECT_EQ(app.interfaceOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(window->frame(), (Rect{0, 0, 320, 568}));
    EXPECT_EQ(root->view()->frame(), (Rect{0, 0, 320, 568}));
}

TEST_F(PresentTest, MemoryWarningUnloadsHiddenViewsOnlyBeforeSystemSix) {
    // Adds viewDidUnload to the journal so that an unload shows in the callback order.
    struct Unloading : RecordingController {
        using RecordingController::RecordingController;
        void viewDidUnload() override { note("viewDidUnload"); }
    };
    auto covered = std::make_shared<Unloading>("covered", journal);
    window->setRootViewController(covered);
    covered->presentViewController(modal, false);
    journal->clear();

    Application::shared().receiveMemoryWarning();
    EXPECT_TRUE(covered->isViewLoaded()) << "system 7 keeps views";

    // On 5.0 a memory warning unloads the view of covered, whose view has left the window under
    // modal. Only that unload is journaled.
    Device::current().setSystemVersion("5.0");
    Application::shared().receiveMemoryWarning();
    EXPECT_FALSE(covered->isViewLoaded());
    EXPECT_TRUE(modal->isViewLoaded()) << "a view in the window stays";
    EXPECT_EQ(*journal, (Journal{"covered.viewDidUnload"}));

    // Dismissing modal brings covered back, and its view is loaded again and placed in the window.
    covered->dismissViewControllerAnimated(false);
    EXPECT_TRUE(covered->isViewLoaded()) << "the view is made again when it shows";
    EXPECT_EQ(covered->view()->window(), window);

    // A view given to its controller from outside (the game's view) cannot be made again: it
    // stays through the warning, and is the one back in the window when the screen over it goes.
    auto given = View::create(window->bounds());
    auto game = std::make_shared<Unloading>("game", journal);
    // This view is supplied with setView rather than loaded by the controller.
    game->setView(given);
    window->setRootViewController(game);
    game->presentViewController(modal, false);
    journal->clear();
    Application::shared().receiveMemoryWarning();
    EXPECT_EQ(game->view().get(), given.get());
    // The warning does not unload the given view, so no viewDidUnload is journaled.
    EXPECT_TRUE(journal->empty());
    game->dismissViewControllerAnimated(false);
    EXPECT_EQ(given->window().get(), window.get());
}

// Writes the memory warnings and rotation notices it hears into a shared journal.
template <class Base>
class Hearing : public Base {
public:
    // Keeps a name and a shared journal so that several Hearing controllers write into one list,
    // each line prefixed with its name.
    Hearing(std::string name, std::shared_ptr<Journal> journal)
        : name_(std::move(name)), journal_(std::move(journal)) {}
    // After journaling, it calls Base's handler so that the base class still reacts to the
    // warning.
    void didReceiveMemoryWarning() override {
        journal_->push_back(name_ + ".memoryWarning");
        Base::didReceiveMemoryWarning();
    }
    void willRotateToInterfaceOrientation(InterfaceOrientation) override {
        journal_->push_back(name_ + ".willRotate");
    }
    void didRotateFromInterfaceOrientation(InterfaceOrientation) override {
        journal_->push_back(name_ + ".didRotate");
    }

private:
    std::string name_;
    std::shared_ptr<Journal> journal_;
};

// Memory warnings and turns reach the controller that speaks for the window (its root, or before
// system 6 the controller of its first view) and what it shows, once each, on every system,
// device and way of holding it, also while its own view has left the window under the screen it
// presents; a controller whose view is only placed inside the game's hears nothing.
TEST_F(PresentTest, MemoryWarningsAndTurnsReachTheShownControllersOnEverySystem) {
    using O = InterfaceOrientation;
    // Covers 3 systems × 2 idioms × 2 ways of holding, 12 cases in all, each started from
    // Application::reset.
    for (const char* system : {"5.1", "6.0", "7.0"}) {
        for (auto idiom : {UserInterfaceIdiom::Phone, UserInterfaceIdiom::Pad}) {
            // side is the landscape size for the idiom. The inner loop tries it and its swap, so
            // each device is held both landscape and portrait.
            const Size side = idiom == UserInterfaceIdiom::Pad ? Size{1024, 768} : Size{568, 320};
            for (const Size held : {side, Size{side.height, side.width}}) {
                SCOPED_TRACE(std::string(system) +
                             (idiom == UserInterfaceIdiom::Pad ? " pad" : " phone") + " held " +
                             (held.width > held.height ? "landscape" : "portrait"));
                Application::reset();
                Screen::main().setBounds({{0, 0}, held});
                Device::current().setSystemVersion(system);
                Device::current().setUserInterfaceIdiom(idiom);
                auto heard = std::make_shared<Journal>();
                auto game = std::make_shared<Hearing<LandscapeOnly>>("game", heard);
                auto screen = std::make_shared<Hearing<LandscapeOnly>>("screen", heard);
                auto nav = std::make_shared<Hearing<NavigationController>>("navigation", heard);
                nav->setViewControllers({screen});
                auto inside = std::make_shared<Hearing<ViewController>>("inside", heard);
                auto shown = Window::create(Screen::main().bounds());
                // Before 6.0 the window speaks through the controller of its first view; from 6.0
                // on it speaks through its root controller.
                if (Device::current().systemVersionNumber() < 6.0) {
                    shown->addSubview(game->view());
                } else {
                    shown->setRootViewController(game);
                }
                // inside's view is placed in game's view, but inside never appears in the expected
                // journal.
                game->view()->addSubview(inside->view());
                shown->makeKeyAndVisible();
                game->presentViewController(nav, false);
                heard->clear();

                Application::shared().receiveMemoryWarning();
                // The warning reaches game first, then the navigation it presents, then the screen
                // that navigation holds, even though game's view has left the window.
                EXPECT_EQ(*heard, (Journal{"game.memoryWarning", "navigation.memoryWarning",
                                           "screen.memoryWarning"}));

                heard->clear();
                auto& app = Application::shared();
                // Picks the landscape orientation the interface is not in, so both turns are
                // accepted by the landscape-only controllers. For example, from LandscapeRight it
                // goes to LandscapeLeft and back.
                const O away = app.interfaceOrientation() == O::LandscapeLeft ? O::LandscapeRight
                                                                              : O::LandscapeLeft;
                const O back = away == O::LandscapeLeft ? O::LandscapeRight : O::LandscapeLeft;
                EXPECT_TRUE(app.rotate(away));
                EXPECT_TRUE(app.rotate(back));
                const Journal turn{"game.willRotate", "navigation.willRotate", "screen.willRotate",
                                   "game.didRotate",  "navigation.didRotate",  "screen.didRotate"};
                Journal twice = turn;
                twice.insert(twice.end(), turn.begin(), turn.end());
                // Each of the two turns gives the same six notices: all will-notices in order,
                // then all did-notices.
                EXPECT_EQ(*heard, twice);
            }
        }
    }
}

}  // namespace
