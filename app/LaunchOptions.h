#pragma once
// The vellimor executable's command line: where the bundle and the sandbox are, which device
// it pretends to be, and what drives it after launch.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Device.h"
#include "platform/ui/Geometry.h"

class LaunchOptions {
public:
    std::string bundle = "Resources";
    std::string home;  // empty: the sandbox's own default
    std::optional<ui::UserInterfaceIdiom> device;
    std::string systemVersion;  // empty: the device's default
    std::optional<ui::Size> screen;
    // Pixels a point for `screen`: the platform's 2 where that fits the screen budget, else 1,
    // so the largest screen given in points (a pad's 2048x1536) is drawn at its pixel size.
    double screenScale = 2;
    std::string scenario;
    bool commandsFromStdin = false;
    std::optional<double> runSeconds;
    bool exitAfterLaunch = false;
    std::string screenshots;  // where relative screenshot paths go
    bool help = false;

    // Options as "--name value" or "--name=value". None, with the reason in error, for an
    // unknown option, a missing or malformed value, or a stray argument.
    static std::optional<LaunchOptions> parse(const std::vector<std::string>& args,
                                              std::string& error);
    static std::string usage();
};
