/*
 * Tests the vellimor program two ways: in-process, through LaunchOptions::parse and
 * ApplicationMain::run, and as the built binary, started through popen or fork and exec with a
 * temporary home and often a scenario file. Parameterised cases pair bad input with the exit
 * status and a piece of text that must appear in the output. runCase writes each case's scenario,
 * bundle files or FIFO into a TempDir, then substitutes {dir} and {demo} into the arguments. Other
 * tests read what a run leaves behind: screenshots compared pixel by pixel, the crash report state
 * file, the binary's symbol table, and per-thread context switch counts under /proc while the
 * program idles on stdin.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "app/ApplicationMain.h"
#include "app/LaunchOptions.h"
#include "frameworks/runtime-src/Classes/runtime/RuntimeMessages.h"
#include "platform/sim/Simulator.h"
#include "platform/ui/Image.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// One argument list that parse must refuse. reason is matched as a substring of error, so it can
// be just the start of the full message.
struct BadOptionCase {
    const char* name;
    std::vector<std::string> args;
    const char* reason;
};

// Prints only the name, so gtest's failure output names the case instead of dumping the struct's
// bytes.
void PrintTo(const BadOptionCase& c, std::ostream* os) { *os << c.name; }

class VellimorExeBadOptions : public ::testing::TestWithParam<BadOptionCase> {};

// Both halves must hold: parse returns an empty result, and error carries the case's reason.
TEST_P(VellimorExeBadOptions, AreRefusedWithTheirReason) {
    std::string error;
    EXPECT_FALSE(LaunchOptions::parse(GetParam().args, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// The edge cases sit just past what ParsesEveryOptionInBothForms accepts: 2049 and 2048.5 against
// a 2048 side, and 86400.5 against 86400 seconds. "--home=" with nothing after the sign counts as
// a missing value. The name lambda becomes the test's suffix, so names must be unique identifiers.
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
        BadOptionCase{"ScreenHuge", {"--screen", "100000x100000"}, "--screen must be"},
        BadOptionCase{"ScreenJustTooWide", {"--screen", "2049x320"}, "--screen must be"},
        BadOptionCase{"ScreenJustTooHigh", {"--screen", "320x2048.5"}, "--screen must be"},
        BadOptionCase{"ScreenOutOfRange", {"--screen", "1e300x1e300"}, "--screen must be"},
        BadOptionCase{"ScreenInfinite", {"--screen", "infx320"}, "--screen must be"},
        BadOptionCase{"Seconds", {"--run-seconds", "soon"}, "--run-seconds must be"},
        BadOptionCase{"NegativeSeconds", {"--run-seconds", "-1"}, "--run-seconds must be"},
        BadOptionCase{"SecondsOverADay", {"--run-seconds", "86400.5"}, "--run-seconds must be"},
        BadOptionCase{"SecondsOutOfRange", {"--run-seconds", "1e300"}, "--run-seconds must be"},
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

    // The largest screen, 2048 points square, parses with screenScale 1, and a full day of 86400
    // seconds is still accepted.
    auto largest = LaunchOptions::parse({"--screen", "2048x2048", "--run-seconds", "86400"}, error);
    ASSERT_TRUE(largest) << error;
    EXPECT_EQ(largest->screen->width, 2048);
    EXPECT_EQ(largest->screenScale, 1);
    EXPECT_EQ(largest->runSeconds, 86400);

    // With no arguments the bundle falls back to "Resources", while device and runSeconds stay
    // unset rather than taking a zero value.
    auto defaults = LaunchOptions::parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->bundle, "Resources");
    EXPECT_FALSE(defaults->device);
    EXPECT_FALSE(defaults->runSeconds);
}

// The program's start-up registers the runtime messages, before it even reads its options: a
// registration left to static initialisation would be dropped with the unreferenced unit.
TEST(VellimorExeStartUp, RegistersTheRuntimeMessages) {
    // Expects an empty registry, so no earlier code in this test process may have started the
    // program.
    EXPECT_EQ(runtime::registeredMessageTypes(), std::vector<std::string>{})
        << "nothing registers before the start-up";
    // --help ends the run with 0. The registration is still expected afterwards, because it comes
    // before the options are read.
    EXPECT_EQ(ApplicationMain::run({"--help"}, nullptr, "AppController"), 0);
    // Both types are expected, in this order.
    EXPECT_EQ(runtime::registeredMessageTypes(),
              (std::vector<std::string>{"runtime.FileSendProtos", "runtime.FileSendComplete"}));
}

// --- the built program ---

struct ProgramRun {
    // -1 stays when popen fails or the shell's status is not a normal exit, so it never equals the
    // expected 0, 1 or 2.
    int status = -1;
    std::string output;
};

// The command goes through /bin/sh, so args is split on spaces and paths must hold none. stderr is
// merged into output, and stdin is /dev/null, so a read of input gets end of file.
ProgramRun runVellimor(const std::string& args) {
    // A program stuck on a file it should have refused is killed, so the test ends.
    std::string command = "timeout -s KILL 120 " + std::string(VELLIMOR_BINARY_DIR) +
                          "/app/vellimor " + args + " 2>&1 </dev/null";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    int raw = pclose(pipe);
    // pclose returns a wait status; WEXITSTATUS is taken only for a normal exit.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Pixels that are not black (opaque black is what the engine's undrawn view shows).
int shownPixels(const ui::Image& image) {
    // Counts pixels whose r + g + b exceeds 0.05. For example, a grey of 0.02 per channel sums to
    // 0.06 and counts, while 0.01 per channel does not.
    int shown = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            ui::Color c = image.pixelAt(x, y);
            if (c.r + c.g + c.b > 0.05) ++shown;
        }
    return shown;
}

// Different sizes count as different without looking at any pixel; otherwise the first unequal
// pixel ends the scan.
bool samePixels(const ui::Image& a, const ui::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) return false;
    return true;
}

std::string demoBundle() { return std::string(VELLIMOR_BINARY_DIR) + "/app/Vellimor.bundle"; }

// A run of the program in a folder of its own: "{dir}" in the arguments is that folder,
// "{demo}" the demo bundle. A scenario, when given, is written to {dir}/s.scenario and run on the
// demo bundle; bundle files, when given, make the bundle at {dir}/bundle that is launched.
struct ExeCase {
    const char* name;
    std::string args;
    // Expected exit status: 2 for launch errors, 1 for a failing scenario command, 0 for a
    // finished run.
    int status;
    // Searched for in the output; an empty message matches any output, because find("") returns 0.
    const char* message;
    // Empty means no scenario file is written and no --bundle or --scenario is appended.
    std::string scenario = "";
    // A single empty name, as in EmptyBundle, makes the bundle folder with no files in it.
    std::vector<std::string> bundleFiles = {};
    const char* fifo = nullptr;  // a FIFO made at {dir}/<fifo>
};

// A scenario of only a comment, `bytes` long with its line break.
std::string commentScenario(size_t bytes) { return std::string(bytes - 1, '#') + "\n"; }

void PrintTo(const ExeCase& c, std::ostream* os) { *os << c.name; }

// The search resumes after the inserted text, so every occurrence is replaced, and a replacement
// that itself contains from is not expanded again.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Writes the files first, then builds the arguments. --home always comes last and points inside
// the TempDir, so no two runs share a home.
ProgramRun runCase(const ExeCase& c, const testsupport::TempDir& dir) {
    // The temporary ofstream is flushed and closed at the end of this statement, before the
    // program starts.
    if (!c.scenario.empty()) std::ofstream(dir.file("s.scenario")) << c.scenario;
    if (!c.bundleFiles.empty()) fs::create_directories(dir.file("bundle"));
    // Opening a FIFO for reading blocks until a writer appears. Nothing here writes to it, so the
    // run ends only through the program's refusal or the timeout in runVellimor.
    if (c.fifo) EXPECT_EQ(::mkfifo(dir.file(c.fifo).c_str(), 0600), 0);
    // Parent folders are created first, so names with slashes work. main.js gets one line of
    // script; every other file gets an empty JSON object.
    for (const auto& name : c.bundleFiles) {
        if (name.empty()) continue;
        fs::create_directories(fs::path(dir.file("bundle/" + name)).parent_path());
        std::ofstream(dir.file("bundle/" + name)) << (name == "main.js" ? "var x = 1;" : "{}");
    }
    std::string args = c.args;
    // Scenario cases always run on the demo bundle, after whatever c.args holds.
    if (!c.scenario.empty()) args += " --bundle {demo} --scenario {dir}/s.scenario";
    // --exit-after-launch ends bundle cases once launched, which lets SmallestBundle finish with 0
    // without a scenario.
    if (!c.bundleFiles.empty()) args += " --bundle {dir}/bundle --exit-after-launch";
    replaceAll(args, "{dir}", dir.path());
    replaceAll(args, "{demo}", demoBundle());
    // Placeholders are replaced before --home is appended, so the home path is never rewritten.
    return runVellimor(args + " --home " + dir.file("home"));
}

class VellimorExeRuns : public ::testing::TestWithParam<ExeCase> {};

// The full output is attached to both failures, so a wrong status shows what the program said.
TEST_P(VellimorExeRuns, EndWithTheirStatusAndSayWhy) {
    testsupport::TempDir dir;
    ProgramRun run = runCase(GetParam(), dir);
    EXPECT_EQ(run.status, GetParam().status) << run.output;
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    LaunchErrors, VellimorExeRuns,
    ::testing::Values(
        ExeCase{"BadOption", "--fly", 2, "vellimor: unknown option --fly"},
        ExeCase{"BadDevice", "--device watch", 2, "--device must be phone or pad"},
        ExeCase{"MissingBundle", "--bundle /nonexistent/bundle --exit-after-launch", 2,
                "vellimor: no bundle at /nonexistent/bundle"},
        ExeCase{"UnreadableScenario", "--scenario /nonexistent/demo.scenario", 2,
                "vellimor: cannot read the scenario /nonexistent/demo.scenario"},
        ExeCase{"ScenarioIsAFolder", "--bundle {demo} --scenario {dir}", 2,
                "vellimor: cannot read the scenario"},
        ExeCase{"ScenarioIsADevice", "--bundle {demo} --scenario /dev/zero", 2,
                "vellimor: cannot read the scenario /dev/zero: not a regular file"},
        ExeCase{"ScenarioIsAFifo",
                "--bundle {demo} --scenario {dir}/pipe.scenario",
                2,
                "/pipe.scenario: not a regular file",
                "",
                {},
                "pipe.scenario"},
        ExeCase{"ScenarioOverTheLimit", "", 2, "/s.scenario: larger than 1048576 bytes",
                commentScenario(sim::Simulator::kMaxScriptBytes + 1)},
        ExeCase{"HugeScreen", "--bundle {demo} --screen 100000x100000 --exit-after-launch", 2,
                "vellimor: --screen must be"},
        ExeCase{"ScreenOutOfRange", "--bundle {demo} --screen 1e300x320 --exit-after-launch", 2,
                "vellimor: --screen must be"},
        ExeCase{"RunSecondsOutOfRange", "--bundle {demo} --run-seconds 1e300", 2,
                "vellimor: --run-seconds must be"},
        ExeCase{"ScreenNotANumber", "--bundle {demo} --screen nanx480 --exit-after-launch", 2,
                "vellimor: --screen must be"},
        ExeCase{"ScreenInfinitelyHigh", "--bundle {demo} --screen 320xinf --exit-after-launch", 2,
                "vellimor: --screen must be"},
        ExeCase{"RunSecondsNotANumber", "--bundle {demo} --run-seconds nan --exit-after-launch", 2,
                "vellimor: --run-seconds must be"},
        ExeCase{"WaitOutOfRange", "", 2,
                "s.scenario:2: wait: the time must be at most 86400 seconds (a day)",
                "wait 0.1\nwait 1e10\n"},
        ExeCase{"MalformedScenarioLine", "", 2, "s.scenario:3: unknown command \"fly\"",
                "wait 0.1\n# fine\nfly away\n"},
        ExeCase{"EmptyBundle", "", 2, "has no Info.json", "", {""}},
        ExeCase{
            "BundleWithoutSettings", "", 2, "has no Settings.json", "", {"Info.json", "main.js"}},
        ExeCase{"BundleWithoutInfo", "", 2, "has no Info.json", "", {"Settings.json", "main.js"}},
        ExeCase{"BundleWithoutEntryScript",
                "",
                2,
                "has no entry script main.js",
                "",
                {"Info.json", "Settings.json"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A scenario command that fails ends the run with 1; a run that completes ends with 0 and, having
// an empty message, may print anything.
INSTANTIATE_TEST_SUITE_P(
    ScenarioOutcomes, VellimorExeRuns,
    ::testing::Values(
        ExeCase{"ScriptError", "", 1, "s.scenario:2: eval: the script failed",
                "wait 0.1\neval throw new Error('broken')\nwait 0.1\n"},
        ExeCase{"UnknownName", "", 1, "s.scenario:1: eval: the script failed",
                "eval no_such_function()\n"},
        ExeCase{"ScriptValue", "", 0, "", "eval 6 * 7\nwait 0.1\n"},
        // A pad's screen given in pixels: the payment centre, a card screen and Back.
        ExeCase{"PadInPixelsWalksACardScreen",
                "--device pad --system-version 6.1 --screen 2048x1536", 0, "",
                "eval jsb.reflection.callStaticMethod(\"purchasesdk\", "
                "\"pay:price:userid:payTypeString:otherOrderParams:\", \"60元宝\", \"6\", "
                "\"u1001\", \"5,6\", \"\")\nwait 0.3\ntap btnMobile\nwait 0.35\n"
                "expect-text 卡号为15位\ntap btnBack\nwait 0.35\nexpect-text 应付金额：6元\n"},
        ExeCase{"ScenarioAtTheLimit", "", 0, "", commentScenario(sim::Simulator::kMaxScriptBytes)},
        ExeCase{"SmallestBundle", "", 0, "", "", {"Info.json", "Settings.json", "main.js"}}),
    [](const auto& info) { return std::string(info.param.name); });

// -C demangles the names, and --defined-only keeps only symbols the binary defines itself. A
// "runtime::FileSendProtos::" prefix appears if any member of that class was linked in.
TEST(VellimorExe, TheProgramCarriesBothRuntimeMessageClasses) {
    std::string command =
        "nm -C --defined-only " + std::string(VELLIMOR_BINARY_DIR) + "/app/vellimor 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string symbols;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) symbols.append(buffer, n);
    // A failure of nm shows the first 500 characters of what it printed.
    ASSERT_EQ(pclose(pipe), 0) << symbols.substr(0, 500);
    for (const char* type : {"runtime::FileSendProtos::", "runtime::FileSendComplete::"})
        EXPECT_NE(symbols.find(type), std::string::npos) << type;
}

// Checks only that each option name appears somewhere in the help; the order and wording around it
// are free.
TEST(VellimorExe, HelpListsTheOptions) {
    ProgramRun run = runVellimor("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* option :
         {"--bundle", "--home", "--device", "--system-version", "--screen", "--scenario", "--stdin",
          "--run-seconds", "--exit-after-launch", "--screenshots"}) {
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
    }
}

// The scenario shakes, goes to the background and back, and saves shot.png into the --screenshots
// folder. The eval result itself is not checked; the run's status, the demo's log line and the
// files it wrote are.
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

// state.json is read whole. The values are matched with their exact "key": value spacing, so a
// change in the file's formatting fails this test.
TEST(VellimorExe, ARunEndingRightAfterLaunchLeavesTheWholeCrashReportState) {
    testsupport::TempDir dir;
    ProgramRun run = runVellimor("--bundle " + demoBundle() + " --home " + dir.file("home") +
                                 " --exit-after-launch");
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(dir.file("home/Library/CrashReport/state.json"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // What the start, the breadcrumb and the demo's user id each put there.
    for (const char* value : {"\"started\": true", "\"channel\": \"razaz_ediz\"",
                              "\"this is crumb log\"", "\"userIdentifier\": \"10001\""})
        EXPECT_NE(text.find(value), std::string::npos) << value << " in " << text;
}

// Uses the scenario kept in the source tree under scripts/demo.scenario.
TEST(VellimorExe, TheDemoOfMakeRunEndsWithTheEngineRunning) {
    testsupport::TempDir dir;
    ProgramRun run = runVellimor("--bundle " + demoBundle() + " --home " + dir.file("home") +
                                 " --scenario " + VELLIMOR_SOURCE_DIR + "/scripts/demo.scenario" +
                                 " --screenshots " + dir.path());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("demo: the engine runs"), std::string::npos) << run.output;
    // The engine draws no scene, so each picture must show something laid over the game, and
    // each something else.
    std::vector<std::pair<std::string, std::shared_ptr<ui::Image>>> shots;
    for (const char* shot : {"mall.png", "notice.png", "payment.png"}) {
        auto image = ui::Image::fromFile(dir.file(shot));
        ASSERT_TRUE(image) << shot;
        // More than a fifth of the pixels must be shown. For a 960x640 image, that means more than
        // 614400 / 5 = 122880 pixels.
        EXPECT_GT(shownPixels(*image), image->pixelWidth() * image->pixelHeight() / 5)
            << shot << " is mostly black";
        shots.emplace_back(shot, image);
    }
    // Compares each pair once, with a < b: three pictures give three comparisons.
    for (size_t a = 0; a < shots.size(); ++a)
        for (size_t b = a + 1; b < shots.size(); ++b)
            EXPECT_FALSE(samePixels(*shots[a].second, *shots[b].second))
                << shots[a].first << " and " << shots[b].first << " show the same";
}

// The scenario ends with the payment screens still open; a status of 0 shows the exit got past
// them.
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

// The context switches of every thread of a process so far: each wake-up of a thread is one.
long contextSwitches(pid_t pid) {
    long total = 0;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    // The error_code overload yields nothing instead of throwing when the process is gone, so the
    // sum is then 0.
    for (const auto& task : fs::directory_iterator(tasks, error)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            // rfind(prefix, 0) == 0 tests whether the line starts with the prefix. Voluntary and
            // nonvoluntary switches are added together.
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

// Forks the program with its stdin and stdout on pipes, so the test can send a command, then
// measure the idle program, then ask it to quit.
TEST(VellimorExe, AnIdleApplicationWaitingForInputWakesNobody) {
    testsupport::TempDir dir;
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const std::string program = std::string(VELLIMOR_BINARY_DIR) + "/app/vellimor";
    const std::string bundle = demoBundle(), home = dir.file("home");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // In the child, stdin comes from toChild, stdout goes to fromChild and stderr to /dev/null.
    // The unused ends are closed so that the parent's fclose gives the child end of file.
    // _exit(127) stops a failed execl from running the test's own code.
    if (pid == 0) {
        ::dup2(toChild[0], 0);
        ::dup2(fromChild[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::execl(program.c_str(), program.c_str(), "--bundle", bundle.c_str(), "--home",
                home.c_str(), "--stdin", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // fdopen wraps the parent's pipe ends as stdio streams, for line-based writes and reads.
    FILE* commands = ::fdopen(toChild[1], "w");
    FILE* replies = ::fdopen(fromChild[0], "r");
    ASSERT_TRUE(commands && replies);
    // A script has run (the launch's and this one), and the main thread waits for the next line.
    std::fputs("eval [1, 2, 3].map(function (x) { return x * 2; }).join()\n", commands);
    std::fflush(commands);
    char reply[256] = {};
    // One reply line is expected: "ok: " followed by the value, here 2,4,6.
    ASSERT_TRUE(std::fgets(reply, sizeof reply, replies));
    EXPECT_STREQ(reply, "ok: 2,4,6\n");

    // What the script left to finish (a last look of the heap watch, a collection) settles first.
    ::sleep(1);
    // Over 3 seconds, at most 2 * 3 = 6 switches are allowed, counted across all the program's
    // threads.
    constexpr int kSeconds = 3;
    const long before = contextSwitches(pid);
    ::sleep(kSeconds);
    const long wakeUps = contextSwitches(pid) - before;
    // At most a few a second (nothing of the application's own needs any).
    EXPECT_LE(wakeUps, 2 * kSeconds) << wakeUps << " wake-ups in " << kSeconds << " s";

    // quit, then closing the stream, ends the program. waitpid reaps it and requires exit code 0.
    std::fputs("quit\n", commands);
    std::fclose(commands);
    std::fclose(replies);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
