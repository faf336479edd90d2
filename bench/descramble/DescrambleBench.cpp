// De-scrambling throughput against memcpy over the same 1 MiB buffer, and a scrambled .png read
// through the engine against the same bytes read as a non-png file.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine-ext/DescrambleKey.h"
#include "engine-ext/ImageDescrambling.h"
#include "engine-ext/PngDescramblingReader.h"
#include "engine/FileUtils.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace {

constexpr size_t kSize = 1 << 20;

const engine_ext::DescrambleKey& key() {
    static engine_ext::DescrambleKey k = [] {
        std::string error;
        auto loaded = engine_ext::DescrambleKey::fromSettingsFile(
            VELLIMOR_SOURCE_DIR "/Resources/Settings.json", error);
        if (!loaded) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        return *loaded;
    }();
    return k;
}

std::vector<unsigned char> randomBuffer() {
    std::vector<unsigned char> bytes(kSize);
    std::mt19937 gen(42);
    for (auto& b : bytes) b = static_cast<unsigned char>(gen());
    return bytes;
}

void BM_Memcpy1MiB(benchmark::State& state) {
    auto source = randomBuffer();
    std::vector<unsigned char> target(kSize);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kSize);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_Memcpy1MiB);

void BM_Descramble1MiB(benchmark::State& state) {
    auto buffer = randomBuffer();
    for (auto _ : state) {
        engine_ext::descrambleImageBytes(buffer.data(), kSize, key());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_Descramble1MiB);

// Both files hold the same 1 MiB; only the name decides whether the step runs.
struct Files {
    std::string dir;
    Files() {
        foundation::Log::setEcho(false);
        dir = (std::filesystem::temp_directory_path() / "vellimor-descramble-bench").string();
        std::filesystem::create_directories(dir);
        auto bytes = randomBuffer();
        std::string content(bytes.begin(), bytes.end());
        foundation::Sandbox::writeFileAtomically(dir + "/image.png", content, 0644);
        foundation::Sandbox::writeFileAtomically(dir + "/image.bin", content, 0644);
        engine_ext::PngDescramblingReader::install(key());
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

Files& files() {
    static Files f;
    return f;
}

void readFile(benchmark::State& state, const char* name) {
    const std::string path = files().dir + "/" + name;
    for (auto _ : state) {
        cocos2d::Data data = cocos2d::FileUtils::getInstance()->getDataFromFile(path);
        benchmark::DoNotOptimize(data.getBytes());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

void BM_ReadPlainNonPng1MiB(benchmark::State& state) { readFile(state, "image.bin"); }
BENCHMARK(BM_ReadPlainNonPng1MiB);

void BM_ReadScrambledPng1MiB(benchmark::State& state) { readFile(state, "image.png"); }
BENCHMARK(BM_ReadScrambledPng1MiB);

}  // namespace

BENCHMARK_MAIN();
