// What the application's own files cost against the plain system calls doing the same work on the
// same bytes in the same run: an atomic write in a folder of 10 and of 10,000 files against open,
// write, fsync and rename; an image load against a plain decode of the same PNG file; a journal
// append against a write to a descriptor opened with O_APPEND.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Journal.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Image.h"
#include "tests/support/TempDir.h"

namespace {

// A screenshot-sized payload is not needed: what differs is the work around the bytes.
const std::string kBytes(4096, 'p');

// One folder per size, filled once for the whole run with files that are not temporaries.
const std::string& folderOf(size_t files) {
    static std::map<size_t, std::unique_ptr<testsupport::TempDir>> folders;
    auto& dir = folders[files];
    if (!dir) {
        dir = std::make_unique<testsupport::TempDir>();
        for (size_t i = 0; i < files; ++i)
            std::ofstream(dir->file("shot-" + std::to_string(i) + ".png")) << "x";
    }
    return dir->path();
}

void BM_PlainAtomicWrite(benchmark::State& state) {
    const std::string folder = folderOf(static_cast<size_t>(state.range(0)));
    const std::string path = folder + "/plain.png";
    const std::string temporary = path + ".tmp";
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 ||
            ::write(fd, kBytes.data(), kBytes.size()) != static_cast<ssize_t>(kBytes.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 ||
            ::rename(temporary.c_str(), path.c_str()) != 0) {
            state.SkipWithError("plain write failed");
            break;
        }
    }
}
BENCHMARK(BM_PlainAtomicWrite)->Arg(10)->Arg(10000);

void BM_AtomicWrite(benchmark::State& state) {
    const std::string folder = folderOf(static_cast<size_t>(state.range(0)));
    const std::string path = folder + "/shot.png";
    for (auto _ : state) {
        if (!foundation::Sandbox::writeFileAtomically(path, kBytes, 0644)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetLabel("baseline=BM_PlainAtomicWrite/" + std::to_string(state.range(0)));
}
BENCHMARK(BM_AtomicWrite)->Arg(10)->Arg(10000);

// The web view's background, 568x320: the size the payment screens load.
const std::string kPng = VELLIMOR_SOURCE_DIR "/Resources/res/tov/webView/webViewBg_ios.png";

void BM_PlainPngDecode(benchmark::State& state) {
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create_from_png(kPng.c_str());
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_surface_destroy(surface);
    }
}
BENCHMARK(BM_PlainPngDecode);

void BM_ImageFromFile(benchmark::State& state) {
    for (auto _ : state) {
        auto image = ui::Image::fromFile(kPng);
        if (!image) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(image->surface());
    }
    state.SetLabel("baseline=BM_PlainPngDecode");
}
BENCHMARK(BM_ImageFromFile);

// An analytics call as the kit writes it, about two hundred bytes.
const std::string kLine =
    R"({"call":"event","eventId":"buy","label":"gold","attributes":{"quantity":"5","type":"gold"},)"
    R"("level":3,"session":412.5,"channel":"c","appKey":"0123456789abcdef0123456789abcdef"})";
constexpr size_t kJournalBytes = size_t{1} << 20;

void BM_PlainAppend(benchmark::State& state) {
    testsupport::TempDir dir;
    const std::string line = kLine + "\n";
    const std::string path = dir.file("plain.jsonl");
    const auto open = [&] {
        return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    };
    int fd = open();
    size_t size = 0;
    for (auto _ : state) {
        // Moved aside at the journal's part size and opened anew, as the journal rotates.
        if (size + line.size() > kJournalBytes / 2) {
            ::close(fd);
            ::rename(path.c_str(), (path + ".1").c_str());
            fd = open();
            size = 0;
        }
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            state.SkipWithError("append failed");
            break;
        }
        size += line.size();
    }
    ::close(fd);
}
BENCHMARK(BM_PlainAppend);

void BM_JournalAppend(benchmark::State& state) {
    testsupport::TempDir dir;
    foundation::Journal journal(dir.file("journal.jsonl"), kJournalBytes);
    for (auto _ : state) {
        if (!journal.append(kLine)) {
            state.SkipWithError("append failed");
            break;
        }
    }
    state.SetLabel("baseline=BM_PlainAppend");
}
BENCHMARK(BM_JournalAppend);

}  // namespace

int main(int argc, char** argv) {
    foundation::Log::setEcho(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
