// Process start to the entry script done: the vellimor executable launched headless with the
// demo bundle and --exit-after-launch, on first launch (fresh home, no cache) and warm, against
// a bare SpiderMonkey embedding (with and without the same self-hosted code cache) and a
// program that does nothing but is linked like vellimor. And the launch's crash-report writes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "sdk/crashreport/CrashReporter.h"

extern char** environ;

namespace {

int spawnAndWait(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kBin = VELLIMOR_BINARY_DIR;

std::string scratch(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("vellimor-launch-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

void launch(benchmark::State& state, const std::vector<std::string>& args) {
    if (spawnAndWait(args) != 0) state.SkipWithError((args[0] + " failed").c_str());
}

void BM_TrivialLinkedLikeVellimor(benchmark::State& state) {
    for (auto _ : state) launch(state, {kBin + "/bench/app/trivial_linked"});
}

void BM_BareEmbeddingNoCache(benchmark::State& state) {
    for (auto _ : state) launch(state, {kBin + "/bench/app/bare_js_embedding"});
}

void BM_BareEmbeddingWithCache(benchmark::State& state) {
    const std::string cache = scratch("bare-cache.bin");
    std::vector<std::string> args = {kBin + "/bench/app/bare_js_embedding", "--cache", cache};
    launch(state, args);  // makes the cache
    for (auto _ : state) launch(state, args);
    std::filesystem::remove(cache);
}

std::vector<std::string> vellimor(const std::string& home) {
    return {kBin + "/app/vellimor", "--bundle", kBin + "/app/Vellimor.bundle", "--home", home,
            "--exit-after-launch"};
}

void BM_VellimorFirstLaunch(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string home = scratch("first-" + std::to_string(n++));
        std::filesystem::remove_all(home);
        state.ResumeTiming();
        launch(state, vellimor(home));
        state.PauseTiming();
        std::filesystem::remove_all(home);
        state.ResumeTiming();
    }
    state.SetLabel("baseline=BM_VellimorWarmLaunch");
}

void BM_VellimorWarmLaunch(benchmark::State& state) {
    const std::string home = scratch("warm");
    launch(state, vellimor(home));  // the first launch leaves what later ones find
    for (auto _ : state) launch(state, vellimor(home));
    std::filesystem::remove_all(home);
    state.SetLabel("baseline=BM_BareEmbeddingWithCache");
}

// The crash-report state a launch leaves (start, breadcrumb, the user id the entry script sets):
// written after each change, against gathered into one write. Same calls, same final bytes.
void crashStateLaunch(benchmark::State& state, bool gathered) {
    const std::string home = scratch(gathered ? "crash-one" : "crash-three");
    foundation::Log::setEcho(false);
    foundation::Sandbox::current().setHome(home);
    for (auto _ : state) {
        crashreport::CrashReporter::reset();
        std::optional<crashreport::CrashReporter::Batch> batch;
        if (gathered) batch.emplace();
        crashreport::CrashReporter::startWithAppId("7b3e19d04a5c2f8e61d9b0a3c4e7f215", "razaz_ediz",
                                                   nullptr);
        crashreport::CrashReporter::leaveBreadcrumb("this is crumb log");
        crashreport::CrashReporter::setUserIdentifier("10001");
    }
    std::filesystem::remove_all(home);
}

void BM_CrashStateThreeWrites(benchmark::State& state) { crashStateLaunch(state, false); }

void BM_CrashStateOneWrite(benchmark::State& state) {
    crashStateLaunch(state, true);
    state.SetLabel("baseline=BM_CrashStateThreeWrites");
}

BENCHMARK(BM_CrashStateThreeWrites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrashStateOneWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrivialLinkedLikeVellimor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareEmbeddingNoCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareEmbeddingWithCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VellimorFirstLaunch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VellimorWarmLaunch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
