// De-scrambling against memcpy over the same footprint, at the sizes games ship (most images are
// under 256 KiB, where the word pass runs), on each instruction set the step has; and the
// engine's whole-file reader against one plain whole-file read of the same file.
//
// Each case names its baseline in its label; bench/ratios.py turns medians into ratios.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine-ext/DescrambleCursor.h"
#include "engine-ext/DescrambleKernels.h"
#include "engine-ext/DescrambleKey.h"
#include "engine-ext/PngDescramblingReader.h"
#include "engine/FileUtils.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace {

using engine_ext::DescrambleIsa;

// 255 KiB and 300,000 bytes sit on either side of the 16-bit word count's wrap.
const std::vector<int64_t> kSizes = {4 << 10, 64 << 10, 255 << 10, 300000, 1 << 20, 16 << 20};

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

std::vector<unsigned char> randomBuffer(size_t size) {
    std::vector<unsigned char> bytes(size);
    std::mt19937 gen(42);
    for (auto& b : bytes) b = static_cast<unsigned char>(gen());
    return bytes;
}

std::string sizeName(int64_t size) { return std::to_string(size); }

constexpr size_t kMoveOffset = 64;

// The in-place step reads and writes all size bytes of one buffer. So does moving the whole
// buffer down by one cache line within itself: size - 64 bytes read and as many written. (Copying
// one half over the other would touch each byte once, not twice, and flatter the step.)
void BM_MemcpySameFootprint(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    auto buffer = randomBuffer(size);
    for (auto _ : state) {
        std::memmove(buffer.data(), buffer.data() + kMoveOffset, size - kMoveOffset);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.SetLabel("memmove of the whole buffer by " + std::to_string(kMoveOffset) +
                   " bytes: reads and writes the bytes the step does");
}

// Times one in-place step over a random buffer of range(0) bytes.
template <typename Step>
void inPlace(benchmark::State& state, DescrambleIsa isa, const std::string& baseline, Step step) {
    if (isa > engine_ext::bestDescrambleIsa()) {
        state.SkipWithError("not on this processor");
        return;
    }
    const size_t size = static_cast<size_t>(state.range(0));
    auto buffer = randomBuffer(size);
    for (auto _ : state) {
        step(buffer.data(), size);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    if (!baseline.empty()) state.SetLabel("baseline=" + baseline + "/" + sizeName(state.range(0)));
}

void descramble(benchmark::State& state, DescrambleIsa isa) {
    inPlace(state, isa, "BM_MemcpySameFootprint", [isa](unsigned char* p, size_t size) {
        engine_ext::DescrambleCursor(key(), size, isa).apply(p, size);
    });
}

void BM_Descramble(benchmark::State& state) { descramble(state, DescrambleIsa::Avx512Vbmi); }
void BM_DescrambleNoVbmi(benchmark::State& state) { descramble(state, DescrambleIsa::Avx2); }
void BM_DescramblePortable(benchmark::State& state) { descramble(state, DescrambleIsa::Portable); }

// The byte pass alone, against the portable table loop.
void table(benchmark::State& state, DescrambleIsa isa) {
    inPlace(
        state, isa, isa == DescrambleIsa::Portable ? "" : "BM_TablePassPortable",
        [isa](unsigned char* p, size_t size) { engine_ext::kernels::table(p, size, key(), isa); });
}

void BM_TablePassPortable(benchmark::State& state) { table(state, DescrambleIsa::Portable); }
void BM_TablePassAvx2(benchmark::State& state) { table(state, DescrambleIsa::Avx2); }

void sizes(benchmark::internal::Benchmark* b) {
    for (int64_t size : kSizes) b->Arg(size);
}

BENCHMARK(BM_MemcpySameFootprint)->Apply(sizes);
BENCHMARK(BM_Descramble)->Apply(sizes);
BENCHMARK(BM_DescrambleNoVbmi)->Apply(sizes);
BENCHMARK(BM_DescramblePortable)->Apply(sizes);
BENCHMARK(BM_TablePassPortable)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_TablePassAvx2)->Arg(64 << 10)->Arg(1 << 20);

// The same bytes stored as image.png and image.bin for each size.
struct Files {
    std::string dir;
    Files() {
        foundation::Log::setEcho(false);
        dir = (std::filesystem::temp_directory_path() /
               ("vellimor-descramble-bench-" + std::to_string(::getpid())))
                  .string();
        std::filesystem::create_directories(dir);
        for (int64_t size : kSizes) {
            auto bytes = randomBuffer(static_cast<size_t>(size));
            std::string content(bytes.begin(), bytes.end());
            foundation::Sandbox::writeFileAtomically(path(size, "png"), content, 0644);
            foundation::Sandbox::writeFileAtomically(path(size, "bin"), content, 0644);
        }
        engine_ext::PngDescramblingReader::install(key());
    }
    ~Files() { std::filesystem::remove_all(dir); }
    std::string path(int64_t size, const char* suffix) const {
        return dir + "/image" + std::to_string(size) + "." + suffix;
    }
};

Files& files() {
    static Files f;
    return f;
}

// One plain whole-file read: open, size, one allocation left uninitialised, one read.
void BM_PlainWholeFileRead(benchmark::State& state) {
    const std::string path = files().path(state.range(0), "bin");
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            state.SkipWithError("cannot open");
            break;
        }
        auto bytes =
            std::make_unique_for_overwrite<unsigned char[]>(static_cast<size_t>(info.st_size));
        ssize_t n = ::read(fd, bytes.get(), static_cast<size_t>(info.st_size));
        ::close(fd);
        if (n != info.st_size) state.SkipWithError("short read");
        benchmark::DoNotOptimize(bytes.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void readThroughEngine(benchmark::State& state, const char* suffix, const std::string& baseline) {
    const std::string path = files().path(state.range(0), suffix);
    for (auto _ : state) {
        cocos2d::Data data = cocos2d::FileUtils::getInstance()->getDataFromFile(path);
        if (data.getSize() != static_cast<size_t>(state.range(0))) state.SkipWithError("bad read");
        benchmark::DoNotOptimize(data.getBytes());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.SetLabel("baseline=" + baseline + "/" + sizeName(state.range(0)));
}

void BM_ReaderNonPng(benchmark::State& state) {
    readThroughEngine(state, "bin", "BM_PlainWholeFileRead");
}
void BM_ReaderScrambledPng(benchmark::State& state) {
    readThroughEngine(state, "png", "BM_ReaderNonPng");
}

BENCHMARK(BM_PlainWholeFileRead)->Apply(sizes);
BENCHMARK(BM_ReaderNonPng)->Apply(sizes);
BENCHMARK(BM_ReaderScrambledPng)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
