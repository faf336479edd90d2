// Process start to the entry script done: the vellimor executable launched headless with the
// demo bundle and --exit-after-launch, against starting and reaping a trivial process.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

void BM_TrivialProcess(benchmark::State& state) {
    for (auto _ : state) {
        if (spawnAndWait({"/bin/true"}) != 0) state.SkipWithError("/bin/true failed");
    }
}
BENCHMARK(BM_TrivialProcess)->Unit(benchmark::kMillisecond);

void BM_VellimorStartToEntryScriptDone(benchmark::State& state) {
    std::string exe = std::string(VELLIMOR_BINARY_DIR) + "/app/vellimor";
    std::string bundle = std::string(VELLIMOR_BINARY_DIR) + "/app/Vellimor.bundle";
    std::string home =
        std::filesystem::temp_directory_path() / ("vellimor-bench-" + std::to_string(::getpid()));
    for (auto _ : state) {
        if (spawnAndWait({exe, "--bundle", bundle, "--home", home, "--exit-after-launch"}) != 0) {
            state.SkipWithError("vellimor failed to launch");
            break;
        }
    }
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_VellimorStartToEntryScriptDone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
