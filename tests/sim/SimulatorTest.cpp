/*
 * Tests the scripted simulator against a live window whose root view holds a button with
 * identifier ok that counts its taps. Commands find views by identifier and hit-test before
 * acting. They refuse when a view covers the target or an ancestor is animating, and they name
 * that view. Time is virtual on the fixture's manual clock, so wait only advances it. checkScript
 * parses lines without running them and gives the same reasons as running; runScript stops at the
 * first failure and prefixes the script name and line number. Interactive mode answers every line
 * and returns a status.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/UiAppTest.h"

namespace {

using namespace ui;

// Each test starts with a shown window holding the ok button at 10,10 sized 100 by 40, and a fresh
// simulator.
class SimTest : public testsupport::UiAppTest {
protected:
    void SetUp() override {
        UiAppTest::SetUp();
        root = std::make_shared<ViewController>();
        window = showWindow(root);
        button = Button::create({10, 10, 100, 40});
        button->setIdentifier("ok");
        button->setTitle("OK");
        button->addAction([this](const Button::Sender&) { ++taps; });
        root->view()->addSubview(button);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Button> button;
    // Counts calls of the ok button's action; tests compare it to tell whether a tap went through.
    int taps = 0;
    sim::Simulator simulator;
};

TEST_F(SimTest, TapReachesTheButtonThroughHitTesting) {
    auto result = simulator.tap("ok");
    EXPECT_TRUE(result) << result.message;
    EXPECT_EQ(taps, 1);
    // A disabled button refuses the tap, and its action does not run.
    button->setEnabled(false);
    EXPECT_FALSE(simulator.tap("ok"));
    EXPECT_EQ(taps, 1);
}

// The overlay is added last, so it is on top and receives the hit; the failure message gives its
// class and identifier.
TEST_F(SimTest, CoveringOverlayBlocksTheTapAndIsNamed) {
    auto overlay = View::create(root->view()->bounds());
    overlay->setIdentifier("loading");
    root->view()->addSubview(overlay);
    auto result = simulator.tap("ok");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.message, "tap ok: blocked by View \"loading\"");
    EXPECT_EQ(taps, 0);

    overlay->removeFromSuperview();
    EXPECT_TRUE(simulator.tap("ok"));
    EXPECT_EQ(taps, 1);
}

// Moving the button into box makes box its ancestor. While box's alpha animates over 0.2 s the tap
// is refused, and waiting 0.2 s of virtual time ends the animation.
TEST_F(SimTest, AnimatingViewBlocksUntilTheAnimationEnds) {
    auto box = View::create({0, 0, 200, 100});
    box->setIdentifier("alertBox");
    root->view()->addSubview(box);
    box->addSubview(button);  // the button now lives in the fading box
    box->setAlpha(0);
    Animation::animate(0.2, [&] { box->setAlpha(1); });
    auto result = simulator.tap("ok");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.message, "tap ok: blocked, View \"alertBox\" is animating");
    EXPECT_TRUE(simulator.wait(0.2));
    EXPECT_TRUE(simulator.tap("ok"));
    EXPECT_EQ(taps, 1);
}

// wait advances the manual clock and fires what falls due: at 9.5 s the 10 s task has not fired,
// and at 10 s it has.
TEST_F(SimTest, WaitIsVirtualTimeOnTheManualClock) {
    int fired = 0;
    loop->schedule(foundation::seconds(10), [&] { ++fired; });
    EXPECT_TRUE(simulator.execute("wait 9.5"));
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(simulator.execute("wait 0.5"));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock->now(), foundation::seconds(10));
}

// dump lists every view indented by depth, hidden ones included and marked hidden, while
// expectText and expectNoText look only at shown text.
TEST_F(SimTest, DumpAndExpectTextSeeOnlyWhatIsShown) {
    auto label = Label::create({0, 60, 100, 20});
    label->setIdentifier("secret");
    label->setText("hidden words");
    label->setHidden(true);
    root->view()->addSubview(label);
    std::string dump = simulator.dump();
    EXPECT_NE(dump.find("Window {{0, 0}, {568, 320}}\n  View "), std::string::npos) << dump;
    EXPECT_NE(dump.find("    Button #ok {{10, 10}, {100, 40}} \"OK\"\n"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("Label #secret {{0, 60}, {100, 20}} hidden \"hidden words\""),
              std::string::npos)
        << dump;
    EXPECT_TRUE(simulator.expectText("OK"));
    EXPECT_FALSE(simulator.expectText("hidden"));
    EXPECT_TRUE(simulator.expectNoText("hidden"));
    label->setHidden(false);
    EXPECT_TRUE(simulator.expectText("hidden"));
    EXPECT_FALSE(simulator.expectNoText("hidden"));
}

// type makes the field first responder and sets its text to the rest of the line with its spaces
// kept; it refuses a view that is not a text field.
TEST_F(SimTest, TypeAndReturnGoToTheField) {
    auto field = TextField::create({10, 100, 200, 30});
    field->setIdentifier("cardNumber");
    root->view()->addSubview(field);
    EXPECT_TRUE(simulator.execute("type cardNumber 1234 5678"));
    EXPECT_EQ(field->text(), "1234 5678");
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(simulator.execute("return cardNumber"));
    EXPECT_FALSE(simulator.execute("type ok 12")) << "a button is not a text field";
}

// The journal letters trace delegate calls in order. background from Active first resigns (r) and
// then enters the background (b); foreground enters (f) and then becomes active (a).
TEST_F(SimTest, EventsReachTheApplicationDelegate) {
    struct Delegate : ApplicationDelegate {
        void willResignActive(Application&) override { journal += "r"; }
        void didBecomeActive(Application&) override { journal += "a"; }
        void didEnterBackground(Application&) override { journal += "b"; }
        void willEnterForeground(Application&) override { journal += "f"; }
        void didReceiveMemoryWarning(Application&) override { journal += "m"; }
        std::optional<bool> handleOpenURL(Application&, const std::string& url) override {
            journal += "u:" + url;
            return true;
        }
        std::string journal;
    };
    auto delegate = std::make_shared<Delegate>();
    Application::shared().setDelegate(delegate);
    Application::shared().finishLaunching();
    delegate->journal.clear();
    // The phone resigns before it enters the background and becomes active after it comes
    // back; the in-between states stay reachable on their own.
    const struct {
        const char* script;
        const char* journal;
        ApplicationState state;
    } cases[] = {
        {"background\n", "rb", ApplicationState::Background},
        {"foreground\n", "fa", ApplicationState::Active},
        {"resign-active\nbackground\nforeground\n", "rbfa", ApplicationState::Active},
        {"resign-active\n", "r", ApplicationState::Inactive},
        {"become-active\n", "a", ApplicationState::Active},
        {"memory-warning\nopen-url wx://pay?ok=1\n", "mu:wx://pay?ok=1", ApplicationState::Active},
    };
    for (const auto& c : cases) {
        delegate->journal.clear();
        auto result = simulator.runScript(c.script, "events");
        EXPECT_TRUE(result) << c.script << result.message;
        EXPECT_EQ(delegate->journal, c.journal) << c.script;
        EXPECT_EQ(Application::shared().applicationState(), c.state) << c.script;
    }
}

// checkScript only validates each line. No tap and no eval hook call happen while checking. wait
// accepts 0 to 86400 seconds, and scroll takes an identifier alone or one with two finite numbers.
TEST_F(SimTest, ScriptsAreCheckedWithoutRunningAndWaitsAreBounded) {
    int evaluations = 0;
    simulator.setEvalHook([&](const std::string&) {
        ++evaluations;
        return std::string();
    });
    auto checked = simulator.checkScript(
        "tap ok\nwait 0.5\nwait 86400\nrotate 3\neval x\nexpect-text OK\ndump\n# note\n\n"
        "scroll pane -1 2.5\nscroll ok\n",
        "good");
    EXPECT_TRUE(checked) << checked.message;
    EXPECT_EQ(taps, 0) << "checking runs nothing";
    EXPECT_EQ(evaluations, 0) << "checking runs nothing";

    const struct {
        const char* line;
        const char* reason;
    } bad[] = {
        {"wait 1e10", "wait: the time must be at most 86400 seconds (a day)"},
        {"wait 86400.5", "wait: the time must be at most 86400 seconds (a day)"},
        {"wait -1", "wait: the time must be a number of seconds, 0 or more"},
        {"wait inf", "usage: wait <seconds>"},
        {"wait soon", "usage: wait <seconds>"},
        {"rotate sideways", "rotate: unknown orientation \"sideways\""},
        {"tap", "usage: tap <id>"},
        {"shake hard", "shake takes no argument"},
        {"expect-text", "expect-text: a text is needed"},
        {"expect-no-text", "expect-no-text: a text is needed"},
        {"eval", "usage: eval <script>"},
        {"fly", "unknown command \"fly\""},
        {"scroll", "usage: scroll <scrollViewId> <x> <y> or scroll <id>"},
        {"scroll pane 0", "usage: scroll <scrollViewId> <x> <y> or scroll <id>"},
        {"scroll pane 0 down", "usage: scroll <scrollViewId> <x> <y> or scroll <id>"},
        {"scroll pane 0 10 20", "usage: scroll <scrollViewId> <x> <y> or scroll <id>"},
        {"scroll pane nan 10", "usage: scroll <scrollViewId> <x> <y> or scroll <id>"},
    };
    // Each bad line is placed second so the message carries bad:2:, and running it alone gives the
    // same reason without the prefix.
    for (const auto& c : bad) {
        auto result = simulator.checkScript(std::string("tap ok\n") + c.line + "\n", "bad");
        EXPECT_FALSE(result) << c.line;
        EXPECT_EQ(result.message, std::string("bad:2: ") + c.reason) << c.line;
        EXPECT_EQ(simulator.execute(c.line).message, c.reason) << "running says the same";
    }
    EXPECT_EQ(taps, 0);
    // The same bound applies to a direct wait call as to a script line.
    EXPECT_FALSE(simulator.wait(1e10));
    EXPECT_EQ(simulator.wait(1e10).message, "wait: the time must be at most 86400 seconds (a day)");
}

// A pane 100 points high over 400 points of content, with a button far below its fold.
TEST_F(SimTest, ScrollMovesTheContentAsADragWouldAndTapsFollow) {
    auto pane = ScrollView::create({0, 60, 200, 100});
    pane->setIdentifier("pane");
    pane->setContentSize({200, 400});
    root->view()->addSubview(pane);
    int deepTaps = 0;
    auto deep = Button::create({10, 300, 100, 40});
    deep->setIdentifier("deep");
    deep->addAction([&](const Button::Sender&) { ++deepTaps; });
    pane->addSubview(deep);
    auto high = Button::create({10, 150, 100, 40});
    high->setIdentifier("high");
    pane->addSubview(high);

    EXPECT_FALSE(simulator.tap("deep")) << "below the fold";
    auto shown = simulator.execute("scroll deep");
    ASSERT_TRUE(shown) << shown.message;
    // deep spans 300 to 340 in content and the pane is 100 high, so putting its bottom at the
    // pane's bottom needs offset 340 - 100 = 240.
    EXPECT_EQ(pane->contentOffset(), (Point{0, 240}))
        << "just far enough: its bottom at the pane's";
    EXPECT_TRUE(simulator.tap("deep"));
    EXPECT_EQ(deepTaps, 1);
    EXPECT_TRUE(simulator.execute("scroll deep"));
    EXPECT_EQ(pane->contentOffset(), (Point{0, 240})) << "already in view: no move";

    const struct {
        const char* line;
        Point offset;
    } drags[] = {
        {"scroll pane 0 120", {0, 120}},
        {"scroll pane 0 1000", {0, 300}},    // stops at the content's end
        {"scroll pane -50 -1e300", {0, 0}},  // and at its start
        {"scroll pane 30 5.5", {0, 5.5}},    // no sideways room in content as wide as the pane
        {"scroll pane 0 250", {0, 250}},
        {"scroll high", {0, 150}},  // above the visible part: its top at the pane's top
    };
    // Drags clamp to the content: the highest offset is 400 - 100 = 300 and the lowest is 0. x
    // stays 0 because the content is no wider than the pane. From 250, scroll high brings its top,
    // 150, to the pane's top.
    for (const auto& d : drags) {
        auto result = simulator.execute(d.line);
        EXPECT_TRUE(result) << d.line << ": " << result.message;
        EXPECT_EQ(pane->contentOffset(), d.offset) << d.line;
    }
    // From offset 150 the deep button lies below the visible part, so its bottom goes to the
    // pane's bottom at 240 again.
    EXPECT_TRUE(simulator.execute("scroll deep"));
    EXPECT_EQ(pane->contentOffset(), (Point{0, 240})) << "from above, the same place";
    EXPECT_TRUE(simulator.execute("scroll pane 0 400"));
    EXPECT_EQ(pane->contentOffset(), (Point{0, 300}));
    EXPECT_TRUE(simulator.execute("scroll deep"));
    EXPECT_EQ(pane->contentOffset(), (Point{0, 300})) << "fully shown at the end already";
    // At 350 the visible part is 350 to 450, above which deep's top at 300 lies, so the scroll
    // puts that top at the pane's top and the offset becomes 300.
    pane->setContentOffset({0, 350});  // past the fold, as code may set it
    EXPECT_TRUE(simulator.execute("scroll deep"));
    EXPECT_EQ(pane->contentOffset(), (Point{0, 300})) << "from below, its top at the pane's top";

    const struct {
        const char* line;
        const char* reason;
    } refused[] = {
        {"scroll nowhere 0 10", "scroll nowhere: no visible view with that identifier"},
        {"scroll nowhere", "scroll nowhere: no visible view with that identifier"},
        {"scroll ok 0 10", "scroll ok: Button \"ok\" is not a scroll view"},
        {"scroll ok", "scroll ok: no scroll view holds it"},
    };
    for (const auto& r : refused) EXPECT_EQ(simulator.execute(r.line).message, r.reason) << r.line;

    // A full-size overlay over the pane blocks both forms of scroll, and the offset stays at 300.
    auto overlay = View::create(root->view()->bounds());
    overlay->setIdentifier("loading");
    root->view()->addSubview(overlay);
    EXPECT_EQ(simulator.execute("scroll pane 0 0").message,
              "scroll pane: blocked by View \"loading\"");
    EXPECT_EQ(simulator.execute("scroll deep").message, "scroll deep: blocked by View \"loading\"");
    EXPECT_EQ(pane->contentOffset(), (Point{0, 300})) << "a covered pane does not move";
}

// eval hands the rest of the line to the hook and returns its result as the message. The hook may
// return a string or a CommandResult, and a failure is prefixed with eval:.
TEST_F(SimTest, EvalGoesToTheHookAndScreenshotWritesAPng) {
    std::string seen;
    simulator.setEvalHook([&](const std::string& script) {
        seen = script;
        return std::string("42");
    });
    auto result = simulator.execute("eval tqn.yaoYiYao()");
    EXPECT_TRUE(result);
    EXPECT_EQ(result.message, "42");
    EXPECT_EQ(seen, "tqn.yaoYiYao()");

    // A script error fails the command, and with it the scenario.
    simulator.setEvalHook([&](const std::string& script) {
        return script == "ok()" ? sim::CommandResult::success("done")
                                : sim::CommandResult::failure("the script failed");
    });
    result = simulator.execute("eval ok()");
    EXPECT_TRUE(result);
    EXPECT_EQ(result.message, "done");
    result = simulator.execute("eval broken()");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.message, "eval: the script failed");
    auto run = simulator.runScript("eval ok()\neval broken()\ntap ok\n", "scripted");
    EXPECT_FALSE(run);
    EXPECT_EQ(run.message, "scripted:2: eval: the script failed");
    EXPECT_EQ(taps, 0) << "nothing runs after the failure";

    // A relative path goes under the output folder, an absolute one where it points.
    testsupport::TempDir dir;
    testsupport::TempDir elsewhere;
    simulator.setOutputDirectory(dir.path());
    const struct {
        std::string argument;
        std::string written;
    } shots[] = {{"shot.png", dir.file("shot.png")},
                 {elsewhere.file("absolute.png"), elsewhere.file("absolute.png")}};
    // The check reads the first eight bytes and expects bytes 1 to 3 to be PNG, as in the PNG file
    // signature.
    for (const auto& shot : shots) {
        result = simulator.execute("screenshot " + shot.argument);
        ASSERT_TRUE(result) << result.message;
        EXPECT_EQ(result.message, "wrote " + shot.written);
        std::ifstream png(shot.written, std::ios::binary);
        char magic[8] = {};
        png.read(magic, 8);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << shot.written;
    }
    // The missing folders are not created, so the command fails.
    EXPECT_FALSE(simulator.execute("screenshot " + dir.path() + "/no/such/dir/x.png"));
}

// Every line is answered and errors do not stop the run. The # line is skipped, and quit stops
// reading, so the last tap never runs. The status is 1 because one line failed.
TEST_F(SimTest, InteractiveModeAnswersEveryLineAndGoesOn) {
    std::istringstream in("tap ok\nbogus\n# note\ntap ok\nquit\ntap ok\n");
    std::ostringstream out;
    EXPECT_EQ(simulator.runInteractive(in, out), 1);
    EXPECT_EQ(taps, 2);
    EXPECT_NE(out.str().find("error: unknown command \"bogus\""), std::string::npos) << out.str();
}

TEST_F(SimTest, InteractiveModeRefusesALineOverTheLimitAndGoesOn) {
    // A line past the limit is refused whole and the next line still runs; the last line may
    // end without a line break. A line of exactly the limit is a command like any other.
    const size_t limit = sim::Simulator::kMaxScriptBytes;
    const struct {
        size_t bytes;
        bool runs;
    } cases[] = {{limit, true}, {limit + 1, false}, {limit + 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes");
        taps = 0;
        // tap ok is six bytes, so spaces pad the line to exactly c.bytes bytes.
        const std::string line = std::string(c.bytes - 6, ' ') + "tap ok";
        std::istringstream in("tap ok\n" + line + "\ntap ok");
        std::ostringstream out;
        // A line within the limit runs all three taps with status 0; a refused one leaves the two
        // outer taps and status 1.
        EXPECT_EQ(simulator.runInteractive(in, out), c.runs ? 0 : 1);
        EXPECT_EQ(taps, c.runs ? 3 : 2);
        EXPECT_EQ(out.str().find("error: line longer than " + std::to_string(limit) + " bytes") !=
                      std::string::npos,
                  !c.runs)
            << out.str().substr(0, 200);
        // The output stays under 1000 bytes whatever the length of the refused line.
        EXPECT_LT(out.str().size(), 1000u);
    }
}

}  // namespace
