/*
 * Turns the argument strings into LaunchOptions in one pass and stops at the first error, with its
 * message in error. A value comes either after "=" or as the next argument. Numbers must be the
 * whole text and finite. Screen sides and run time are checked against fixed limits, and the
 * screen scale is chosen from the screen's size. usage prints the same limits the checks use.
 */
#include "app/LaunchOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/foundation/Budgets.h"
#include "platform/ui/Screen.h"

namespace {

// from_chars must consume the whole text: "12abc" and "+5" fail, and "inf" or "nan" parse but are
// rejected by isfinite.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// A side in points: drawn at one pixel a point, it fits the screen budget.
constexpr double kMaxScreenSide = foundation::budget::kScreenSide;
// The platform's scale, where a screen's pixels at it fit the budget.
const double kRetinaScale = ui::Screen().scale();
// Longer runs overflow the run loop's clock.
constexpr double kMaxRunSeconds = 24 * 60 * 60;

// "WxH" with positive numbers up to the largest side.
std::optional<ui::Size> parseScreen(const std::string& text) {
    // Splits at the first 'x': "568x320" gives 568 and 320, while "0x10" fails because its width
    // is 0.
    auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    double width = 0, height = 0;
    if (!parseNumber(text.substr(0, x), width) || !parseNumber(text.substr(x + 1), height))
        return std::nullopt;
    if (width <= 0 || height <= 0 || width > kMaxScreenSide || height > kMaxScreenSide)
        return std::nullopt;
    return ui::Size{width, height};
}

// A system version: digits with dots, starting with a digit ("5.1", "7.0.3").
bool isVersion(const std::string& text) {
    // "7.0.3" passes; ".5" fails because the first character must be a digit.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    for (char ch : text) {
        if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != '.') return false;
    }
    return true;
}

}  // namespace

std::optional<LaunchOptions> LaunchOptions::parse(const std::vector<std::string>& args,
                                                  std::string& error) {
    LaunchOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        // Only "--" options are split at '=', so "-h=1" stays whole and is reported as an unknown
        // option.
        if (arg.rfind("--", 0) == 0) {
            if (auto eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        // A flag with an inline value fails: "--stdin=yes" gives "--stdin takes no value".
        auto flag = [&](bool& target) {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        // Takes the inline value or the next argument; an empty value such as "--bundle=" fails
        // just like a missing one.
        auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
            } else if (i + 1 < args.size()) {
                out = args[++i];
            } else {
                error = arg + " needs a value";
                return false;
            }
            if (out.empty()) {
                error = arg + " needs a value";
                return false;
            }
            return true;
        };

        // Scratch text for options that are parsed before they are stored.
        std::string text;
        if (arg == "--help" || arg == "-h") {
            if (!flag(options.help)) return std::nullopt;
        } else if (arg == "--stdin") {
            if (!flag(options.commandsFromStdin)) return std::nullopt;
        } else if (arg == "--exit-after-launch") {
            if (!flag(options.exitAfterLaunch)) return std::nullopt;
        } else if (arg == "--bundle") {
            if (!value(options.bundle)) return std::nullopt;
        } else if (arg == "--home") {
            if (!value(options.home)) return std::nullopt;
        } else if (arg == "--scenario") {
            if (!value(options.scenario)) return std::nullopt;
        } else if (arg == "--screenshots") {
            if (!value(options.screenshots)) return std::nullopt;
        } else if (arg == "--device") {
            if (!value(text)) return std::nullopt;
            if (text == "phone") {
                options.device = ui::UserInterfaceIdiom::Phone;
            } else if (text == "pad") {
                options.device = ui::UserInterfaceIdiom::Pad;
            } else {
                error = "--device must be phone or pad, not \"" + text + "\"";
                return std::nullopt;
            }
        } else if (arg == "--system-version") {
            if (!value(text)) return std::nullopt;
            if (!isVersion(text)) {
                error = "--system-version must be a version such as 7.0, not \"" + text + "\"";
                return std::nullopt;
            }
            options.systemVersion = text;
        } else if (arg == "--screen") {
            if (!value(text)) return std::nullopt;
            options.screen = parseScreen(text);
            if (!options.screen) {
                error = "--screen must be WIDTHxHEIGHT in points, each side above 0 and up to " +
                        std::to_string(static_cast<int>(kMaxScreenSide)) +
                        ", such as 568x320, not \"" + text + "\"";
                return std::nullopt;
            }
            // The scale stays the platform's retina scale only while the longer side times that
            // scale still fits the side budget; otherwise it is 1, so a side over half the budget
            // at scale 2 is drawn at one pixel per point.
            const double side = std::max(options.screen->width, options.screen->height);
            options.screenScale = side * kRetinaScale <= kMaxScreenSide ? kRetinaScale : 1;
        } else if (arg == "--run-seconds") {
            if (!value(text)) return std::nullopt;
            double seconds = 0;
            // The range is 0 to 86400 inclusive; "-1" and "90000" are refused.
            if (!parseNumber(text, seconds) || seconds < 0 || seconds > kMaxRunSeconds) {
                error = "--run-seconds must be a number of seconds from 0 to 86400, not \"" + text +
                        "\"";
                return std::nullopt;
            }
            options.runSeconds = seconds;
        } else if (arg.rfind("-", 0) == 0) {
            error = "unknown option " + arg;
            return std::nullopt;
        } else {
            error = "unexpected argument \"" + arg + "\"";
            return std::nullopt;
        }
    }
    // Options are returned even when --help was given; the caller prints usage and exits.
    return options;
}

std::string LaunchOptions::usage() {
    // The side limit in the text comes from the same constant that parseScreen checks.
    return "usage: vellimor [options]\n"
           "  --bundle DIR            the application bundle (default: Resources)\n"
           "  --home DIR              the sandbox home (Documents, Library)\n"
           "  --device phone|pad      the device idiom\n"
           "  --system-version V      the system version, such as 7.0 or 5.1\n" +
           std::string(
               "  --screen WxH            the screen in points, such as 568x320; sides up to ") +
           std::to_string(static_cast<int>(kMaxScreenSide)) +
           "\n"
           "  --scenario FILE         runs the simulator commands of FILE after launch; a regular\n"
           "                          file of at most 1 MiB\n"
           "  --stdin                 reads simulator commands from standard input\n"
           "  --run-seconds N         runs the main loop for N seconds (up to 86400), then exits\n"
           "  --exit-after-launch     exits as soon as the launch is done\n"
           "  --screenshots DIR       where relative screenshot paths are written\n"
           "  --help                  shows this text\n"
           "Without a scenario, --stdin, --run-seconds or --exit-after-launch it runs until "
           "killed.\n";
}
