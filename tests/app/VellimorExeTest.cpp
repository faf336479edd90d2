#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "app/LaunchOptions.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct BadOptionCase {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
};

void PrintTo(const BadOptionCase& c, std::ostream* os) { *os << c.name; }

class VellimorExeBadOptions : public ::testing::TestWithParam<BadOptionCase> {};

TEST_P(VellimorExeBadOptions, AreRefusedWithTheirReason) {
    std::string error;
    EXPECT_FALSE(LaunchOptions::parse(GetParam().args, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VellimorExeBadOptions,
    ::testing::Values(
        BadOptionCase{"Unknown", {"--fly"}, "unknown option --fly"},
        BadOptionCase{"Stray", {"main.js"}, "unexpected argument"},
        BadOptionCase{"MissingValue", {"--bundle"}, "--bundle needs a value"},
        BadOptionCase{"EmptyValue", {"--home="}, "--home needs a value"},
        BadOptionCase{"Device", {"--device", "tablet"}, "--device must be phone or pad"},
        BadOptionCase{"ScreenNoX", {"--screen", "568"}, "--screen must be"},
        BadOptionCase{"ScreenZero", {"--screen", "0x320"}, "--screen must be"},
        BadOptionCase{"ScreenJunk", {"--screen=568x320px"}, "--screen must be"},
        BadOptionCase{"Seconds", {"--run-seconds", "soon"}, "--run-seconds must be"},
        BadOptionCase{"NegativeSeconds", {"--run-seconds", "-1"}, "--run-seconds must be"},
        BadOptionCase{"Version", {"--system-version", "seven"}, "--system-version must be"},
        BadOptionCase{"FlagWithValue", {"--stdin=yes"}, "--stdin takes no value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VellimorExeOptions, ParsesEveryOptionInBothForms) {
    std::string error;
    auto options = LaunchOptions::parse(
        {"--bundle", "B", "--home=H", "--device", "pad", "--system-version", "5.1.1", "--screen",
         "1024x768", "--scenario=S", "--stdin", "--run-seconds", "2.5", "--exit-after-launch",
         "--screenshots", "shots"},
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->bundle, "B");
    EXPECT_EQ(options->home, "H");
    EXPECT_EQ(options->device, ui::UserInterfaceIdiom::Pad);
    EXPECT_EQ(options->systemVersion, "5.1.1");
    ASSERT_TRUE(options->screen);
    EXPECT_EQ(options->screen->width, 1024);
    EXPECT_EQ(options->screen->height, 768);
    EXPECT_EQ(options->scenario, "S");
    EXPECT_TRUE(options->commandsFromStdin);
    EXPECT_EQ(options->runSeconds, 2.5);
    EXPECT_TRUE(options->exitAfterLaunch);
    EXPECT_EQ(options->screenshots, "shots");
    EXPECT_FALSE(options->help);

    auto defaults = LaunchOptions::parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->bundle, "Resources");
    EXPECT_FALSE(defaults->device);
    EXPECT_FALSE(defaults->runSeconds);
}

// --- the built program ---

struct ProgramRun {
    int status = -1;
    std::string output;
};

ProgramRun runVellimor(const std::string& args) {
    std::string command =
        std::string(VELLIMOR_BINARY_DIR) + "/app/vellimor " + args + " 2>&1 </dev/null";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string demoBundle() { return std::string(VELLIMOR_BINARY_DIR) + "/app/Vellimor.bundle"; }

struct ExeErrorCase {
    const char* name;
    const char* args;
    const char* message;
};

void PrintTo(const ExeErrorCase& c, std::ostream* os) { *os << c.name; }

class VellimorExeErrors : public ::testing::TestWithParam<ExeErrorCase> {};

TEST_P(VellimorExeErrors, ExitWithTwoAndSayWhy) {
    ProgramRun run = runVellimor(GetParam().args);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VellimorExeErrors,
    ::testing::Values(
        ExeErrorCase{"BadOption", "--fly", "vellimor: unknown option --fly"},
        ExeErrorCase{"BadDevice", "--device watch", "--device must be phone or pad"},
        ExeErrorCase{"MissingBundle", "--bundle /nonexistent/bundle --exit-after-launch",
                     "vellimor: no bundle at /nonexistent/bundle"},
        ExeErrorCase{"UnreadableScenario", "--scenario /nonexistent/demo.scenario",
                     "vellimor: cannot read the scenario /nonexistent/demo.scenario"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VellimorExe, HelpListsTheOptions) {
    ProgramRun run = runVellimor("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* option :
         {"--bundle", "--home", "--device", "--system-version", "--screen", "--scenario", "--stdin",
          "--run-seconds", "--exit-after-launch", "--screenshots"}) {
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
    }
}

TEST(VellimorExe, LaunchesTheDemoHeadlessAndRunsAScenario) {
    testsupport::TempDir dir;
    std::string scenario = dir.file("check.scenario");
    std::ofstream(scenario)
        << "wait 0.1\nshake\nbackground\nforeground\nscreenshot shot.png\n"
           "eval demo.shakes + '/' + demo.bursts + '/' + demo.events.join(',')\n";
    ProgramRun run = runVellimor("--bundle " + demoBundle() + " --home " + dir.file("home") +
                                 " --scenario " + scenario + " --screenshots " + dir.path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("demo: res/demo_card.png is 96x64"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(dir.file("shot.png")));
    EXPECT_TRUE(fs::exists(dir.file("home/Documents/project.manifest")));
    EXPECT_GT(fs::file_size(dir.file("home/Documents/project.manifest")), 0u);
}

TEST(VellimorExe, ExitsCleanlyWhileThePaymentCentreIsOpen) {
    // Screens still shown at exit must not be torn down against services already gone.
    testsupport::TempDir dir;
    std::string scenario = dir.file("open.scenario");
    std::ofstream(scenario)
        << "eval jsb.reflection.callStaticMethod(\"purchasesdk\", "
           "\"pay:price:userid:payTypeString:otherOrderParams:\", \"60\", \"6\", \"u1\", "
           "\"5,6,7\", \"\")\n"
           "wait 0.5\ntap btnGamecard\nwait 0.6\n";
    ProgramRun run = runVellimor("--bundle " + demoBundle() + " --home " + dir.file("home") +
                                 " --scenario " + scenario);
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST(VellimorExe, AFailingScenarioCommandExitsWithOne) {
    testsupport::TempDir dir;
    std::string scenario = dir.file("bad.scenario");
    std::ofstream(scenario) << "tap no-such-button\n";
    ProgramRun run = runVellimor("--bundle " + demoBundle() + " --home " + dir.file("home") +
                                 " --scenario " + scenario);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("bad.scenario:1"), std::string::npos) << run.output;
}

}  // namespace
