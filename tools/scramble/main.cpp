// scramble: the asset pipeline step that stores PNG resources the way the engine reader expects.
//   scramble --settings Settings.json in.png out.png
//   scramble --settings Settings.json --in-place a.png [b.png ...]

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine-ext/DescrambleKey.h"
#include "platform/foundation/Log.h"
#include "tools/scramble/ImageScrambler.h"

namespace {

void usage(FILE* to) {
    std::fputs(
        "usage: scramble --settings <Settings.json> <in.png> <out.png>\n"
        "       scramble --settings <Settings.json> --in-place <file.png>...\n"
        "Scrambles plain PNG files with the \"descramble\" constants of the settings.\n",
        to);
}

}  // namespace

// Options and file names may come in any order, and a repeated --settings keeps the last value.
int main(int argc, char** argv) {
    foundation::Log::setEcho(false);
    std::string settings;
    bool inPlace = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--settings") {
            if (i + 1 >= argc) {
                std::fputs("scramble: --settings needs a file\n", stderr);
                return 2;
            }
            settings = argv[++i];
        } else if (arg == "--in-place") {
            inPlace = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "scramble: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    // Without --in-place exactly two files are needed, input then output; with --in-place any
    // nonzero count works. Exit code 2 means a usage error and 1 means a failure to load settings
    // or process a file.
    if (settings.empty() || files.empty() || (!inPlace && files.size() != 2)) {
        usage(stderr);
        return 2;
    }
    std::string error;
    auto key = engine_ext::DescrambleKey::fromSettingsFile(settings, error);
    if (!key) {
        std::fprintf(stderr, "scramble: %s\n", error.c_str());
        return 1;
    }
    tools::ImageScrambler scrambler(*key);
    std::vector<std::pair<std::string, std::string>> jobs;
    if (inPlace) {
        // Each file is both source and destination, so running the tool again on the same files
        // fails the PNG signature check instead of scrambling them twice.
        for (const auto& f : files) jobs.emplace_back(f, f);
    } else {
        jobs.emplace_back(files[0], files[1]);
    }
    int status = 0;
    // A failed file does not stop the loop, so every job is tried, and any single failure makes
    // the exit status 1.
    for (const auto& [in, out] : jobs) {
        if (!scrambler.scrambleFile(in, out, error)) {
            std::fprintf(stderr, "scramble: %s\n", error.c_str());
            status = 1;
        }
    }
    return status;
}
