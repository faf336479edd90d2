// Rendering the real payment screens built from their nibs at scale 2: the start screen with all
// seven channels and the phone-card screen. The steady state renders a built screen again and
// again; the first render runs in a fresh process (this program started again with
// --first-render), where fonts and images are set up on first use, as in the app.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "payment/PayParams.h"
#include "payment/screens/PurchaseMobileCard.h"
#include "payment/screens/PurchaseStartCtrl.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "tests/support/ProductResources.h"
#include "tests/support/TempDir.h"

// Passed to posix_spawn so the child runs with this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds elapsed since t on the steady clock, as a fraction.
double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Counts v and all of its descendants: a view with two childless subviews gives 3.
int countViews(const ui::View& v) {
    int n = 1;
    for (const auto& s : v.subviews()) n += countViews(*s);
    return n;
}

// Process-wide setup shared by every benchmark and by the child. It turns log echo off, sets a
// main run loop and a 320x568 main screen, then loads the product resources and a sandbox home in
// a temporary folder. If either of those fails, the process exits with 1.
struct Environment {
    Environment() {
        foundation::Log::setEcho(false);
        foundation::RunLoop::setMain(std::make_shared<foundation::RunLoop>());
        ui::Screen::main().setBounds({0, 0, 320, 568});
        if (!testsupport::loadProductResources() || !testsupport::useSandboxHome(home.path())) {
            std::fprintf(stderr, "cannot load the product resources\n");
            std::exit(1);
        }
    }
    // Constructed before the constructor body runs, so its path is ready for useSandboxHome; it
    // lives as long as the environment.
    testsupport::TempDir home;
};

Environment& environment() {
    // Built on the first call only; in the child, that first call falls inside the timed build.
    static Environment env;
    return env;
}

// Parameters for both screens: pay types 1 to 7, a product name, price 6, a user id and an empty
// order parameter.
PayBag startBag() {
    PayBag bag = makePayBag();
    (*bag)[kPARAM_PAYTYPES] = foundation::ValueList{1, 2, 3, 4, 5, 6, 7};
    (*bag)[kPARAM_PRODUCTNAME] = "60元宝";
    (*bag)[kPARAM_PRICE] = "6";
    (*bag)[kPARAM_USERID] = "u1";
    (*bag)[kPARAM_ORDER_PARAM] = "";
    return bag;
}

enum class Screen { Start, Card };

// The screen's view, loaded from its nib and laid out.
std::shared_ptr<ui::View> buildScreen(Screen which) {
    environment();
    std::shared_ptr<PurchaseViewCtrl> controller;
    if (which == Screen::Start) {
        controller = PurchaseStartCtrl::getInstance();
    } else {
        controller = PurchaseMobileCard::getInstance();
    }
    controller->setParamInfo(startBag());
    auto view = controller->view();
    // Layout is done here, before any timing loop, so the steady loop starts from a laid-out view.
    view->layoutIfNeeded();
    return view;
}

void steady(benchmark::State& state, Screen which) {
    // Built once outside the timed loop; every iteration renders this same view at scale 2.
    auto view = buildScreen(which);
    for (auto _ : state) {
        auto image = ui::Renderer::renderToImage(*view, 2);
        if (!image) state.SkipWithError("no image");
        benchmark::DoNotOptimize(image);
    }
    state.counters["views"] = countViews(*view);
}

void BM_RenderStartScreen(benchmark::State& state) { steady(state, Screen::Start); }
void BM_RenderCardScreen(benchmark::State& state) { steady(state, Screen::Card); }
BENCHMARK(BM_RenderStartScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCardScreen)->Unit(benchmark::kMillisecond);

// In the fresh process: builds the screen, renders it once, prints both times in milliseconds.
int firstRenderChild(Screen which) {
    // Build and render are timed apart. The build includes the environment setup, since this is
    // the process's first call.
    auto t0 = Clock::now();
    auto view = buildScreen(which);
    const double build = msSince(t0);
    auto t1 = Clock::now();
    auto image = ui::Renderer::renderToImage(*view, 2);
    const double render = msSince(t1);
    // A non-zero exit makes runChild fail, which skips the parent's benchmark.
    if (!image) return 1;
    std::printf("%f %f\n", build, render);
    std::fflush(stdout);
    // Straight out: tearing the process down is not part of a first render.
    std::_Exit(0);
}

// Set from argv[0] in main. posix_spawn does not search PATH, so the child is started from this
// path as given.
const char* g_self = nullptr;

// Runs this program with the first-render flag and reads the two times it prints. It returns false
// if the pipe, the spawn, the exit status or the parse fails.
bool runChild(Screen which, double& build, double& render) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string flag = which == Screen::Start ? "--first-render=start" : "--first-render=card";
    char* argv[] = {const_cast<char*>(g_self), const_cast<char*>(flag.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, g_self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    // The parent closed its write end above, so read returns 0 once the child exits. At most 127
    // bytes are read, which keeps the zero-filled buffer terminated for sscanf.
    char text[128] = {0};
    size_t got = 0;
    ssize_t n;
    while (got + 1 < sizeof(text) && (n = ::read(fds[0], text + got, sizeof(text) - 1 - got)) > 0) {
        got += static_cast<size_t>(n);
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(text, "%lf %lf", &build, &render) == 2;
}

// The upper middle value: for ten samples this is index 5, the sixth smallest. An empty list gives
// 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The time of one iteration is the whole child process; the counters are what it measured itself.
void first(benchmark::State& state, Screen which) {
    std::vector<double> builds, renders;
    for (auto _ : state) {
        double build = 0, render = 0;
        // On failure the loop stops; the medians then cover only the runs already finished, or are
        // 0 if there were none.
        if (!runChild(which, build, render)) {
            state.SkipWithError("the fresh process failed");
            break;
        }
        builds.push_back(build);
        renders.push_back(render);
    }
    state.counters["first_build_ms"] = median(builds);
    state.counters["first_render_ms"] = median(renders);
}

void BM_FirstRenderStartScreenFreshProcess(benchmark::State& state) { first(state, Screen::Start); }
void BM_FirstRenderCardScreenFreshProcess(benchmark::State& state) { first(state, Screen::Card); }
// Ten fresh processes per benchmark, each a whole spawn, build, render and exit.
BENCHMARK(BM_FirstRenderStartScreenFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstRenderCardScreenFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    g_self = argv[0];
    // Child mode is checked before benchmark::Initialize, so the flag is not reported as
    // unrecognised.
    if (argc == 2 && std::strcmp(argv[1], "--first-render=start") == 0) {
        return firstRenderChild(Screen::Start);
    }
    if (argc == 2 && std::strcmp(argv[1], "--first-render=card") == 0) {
        return firstRenderChild(Screen::Card);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
