/*
 * End-to-end tests that launch TestApp in each fixture's SetUp and drive it with sim::Simulator. A
 * script comes from a fixture file or from inline text with a name. The result converts to false
 * on failure and carries a message of the form name:line: text, where blank and comment lines
 * count toward the line number.
 */
#include <gtest/gtest.h>

#include "platform/sim/Simulator.h"
#include "platform/ui/NavigationController.h"
#include "tests/ui_core/TestApp.h"
#include "tests/ui_core/UiTestSupport.h"

namespace {

class ScenarioTestApp : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        app.launch();
    }
    uitest::TestApp app;
    sim::Simulator simulator;
};

// The simulated clock totals 0.3 × 2 + 0.35 × 2 = 1.3 s of transitions. The top controller is back
// to the root, so the scenario ends with the presentation closed. Exactly one shake reached the
// Second screen.
TEST_F(ScenarioTestApp, NavigationScenarioRunsEndToEnd) {
    auto result = simulator.runFile(VELLIMOR_SOURCE_DIR "/tests/ui_core/fixtures/navigation.scenario");
    EXPECT_TRUE(result) << result.message;
    EXPECT_EQ(uitest::TestApp::secondScreenShakes(), 1);
    EXPECT_EQ(app.window()->topViewController(), app.window()->rootViewController());
    EXPECT_EQ(clock->now(), foundation::seconds(0.3) * 2 + foundation::seconds(0.35) * 2);
}

TEST_F(ScenarioTestApp, TapDuringThePresentationIsBlockedAndReported) {
    auto result = simulator.runScript("tap openButton\n"
                                      "# the detail screen is still sliding in\n"
                                      "tap pushButton\n"
                                      "wait 1\n",
                                      "early.scenario");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.message, "early.scenario:3: tap pushButton: blocked by a running transition");
}

TEST_F(ScenarioTestApp, DeliberateErrorStopsTheScenarioAtItsLine) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"expect-text Home\n\nfly away\ntap openButton\n", "s:3: unknown command \"fly\""},
        {"wait soon\n", "s:1: usage: wait <seconds>"},
        {"wait -1\n", "s:1: wait: the time must be a number of seconds, 0 or more"},
        {"tap\n", "s:1: usage: tap <id>"},
        {"tap a b\n", "s:1: usage: tap <id>"},
        {"shake now\n", "s:1: shake takes no argument"},
        {"rotate sideways\n", "s:1: rotate: unknown orientation \"sideways\""},
        {"pick table x\n", "s:1: usage: pick <tableId> <row>"},
        {"# fine\nexpect-text Nowhere\n", "s:2: expect-text: no visible view shows \"Nowhere\""},
        {"tap noSuchView\n", "s:1: tap noSuchView: no visible view with that identifier"},
        {"eval 1+1\n", "s:1: eval: no script engine is attached"},
    };
    for (const auto& c : cases) {
        auto result = simulator.runScript(c.script, "s");
        EXPECT_FALSE(result) << c.script;
        EXPECT_EQ(result.message, c.message);
    }
    // The failing line stopped the run: the open button was never tapped.
    EXPECT_EQ(app.window()->rootViewController()->presentedViewController(), nullptr);
}

}  // namespace
