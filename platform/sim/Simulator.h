#pragma once
// Stands for the phone's touch screen, sensors and system events: the event source of this
// platform and the driver of the end-to-end tests. Leaves out multi-touch, gestures and real
// keyboards; taps go through real hit testing so covering views block them.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Budgets.h"

namespace ui {
class ScrollView;
class View;
class Window;
}  // namespace ui

namespace sim {

struct CommandResult {
    bool ok = true;
    std::string message;  // what happened, or why it failed
    explicit operator bool() const { return ok; }
    static CommandResult success(std::string message = "") { return {true, std::move(message)}; }
    static CommandResult failure(std::string message) { return {false, std::move(message)}; }
};

class Simulator {
public:
    // Runs script text; a failure is the script's error.
    using EvalHook = std::function<CommandResult(const std::string& script)>;
    // A hook that only answers text: every evaluation counts as a success.
    using TextEvalHook = std::function<std::string(const std::string& script)>;

    // Taps a view by identifier: a hit test at its centre must reach it or one of its
    // subviews; the window then delivers the tap at that point (Window::sendTap).
    CommandResult tap(const std::string& identifier);
    CommandResult pick(const std::string& tableIdentifier, int row);
    CommandResult type(const std::string& fieldIdentifier, const std::string& text);
    CommandResult pressReturn(const std::string& fieldIdentifier);
    // Moves a scroll view's content to that offset as a finger drag would: it stops at the
    // content's edges, and taps then hit what has come into view.
    CommandResult scroll(const std::string& scrollViewIdentifier, double x, double y);
    // Scrolls the nearest scroll view holding the view, by as little as needed, until the view
    // shows (its top-left part when it is larger than the visible area).
    CommandResult scrollIntoView(const std::string& identifier);
    CommandResult shake();
    CommandResult openURL(const std::string& url);
    CommandResult background();
    CommandResult foreground();
    CommandResult resignActive();
    CommandResult becomeActive();
    CommandResult memoryWarning();
    // "portrait", "upside-down", "landscape-right", "landscape-left" or the number 1 to 4.
    CommandResult rotate(const std::string& orientation);
    // Runs the main run loop for that long (at most a day): virtual time on a manual clock.
    CommandResult wait(double seconds);
    CommandResult screenshot(const std::string& path);
    // The view tree of every window, one view a line, indented by depth.
    std::string dump();
    // Whether some visible view shows a text that contains `text`.
    CommandResult expectText(const std::string& text);
    CommandResult expectNoText(const std::string& text);
    CommandResult eval(const std::string& script);
    void setEvalHook(EvalHook hook) { evalHook_ = std::move(hook); }
    void setEvalHook(TextEvalHook hook);

    // A relative screenshot path is taken from this folder (default: the working directory).
    void setOutputDirectory(std::string dir) { outputDirectory_ = std::move(dir); }

    // One command line of the scenario language (see tests/scenarios/README.md). Blank lines
    // and "#" comments succeed and do nothing.
    CommandResult execute(const std::string& line);
    // Whether the line is a well-formed command, without running it.
    CommandResult check(const std::string& line);
    // Runs every line; the first failure stops it with "<file>:<line>: <reason>".
    CommandResult runScript(const std::string& text, const std::string& fileName);
    // Checks every line without running any, so a malformed script is refused before it starts.
    CommandResult checkScript(const std::string& text, const std::string& fileName);
    CommandResult runFile(const std::string& path);
    // Scenario files are short command lists (a few kilobytes); a megabyte holds tens of
    // thousands of lines, and nothing larger is read into memory.
    static constexpr size_t kMaxScriptBytes = foundation::budget::kScenarioFileBytes;
    // Reads a scenario file: a regular file (not a folder, FIFO or device) of at most
    // kMaxScriptBytes. On failure the message reads "cannot read the scenario <path>: <why>".
    static CommandResult readScriptFile(const std::string& path, std::string& text);
    // Commands from a stream (stdin), one answer a line; goes on after errors until "quit".
    // Answers the number of failed commands.
    int runInteractive(std::istream& in, std::ostream& out);

    // The front-most visible view with that identifier in any window.
    std::shared_ptr<ui::View> findView(const std::string& identifier);

private:
    CommandResult interpret(const std::string& line, bool perform);
    CommandResult eachLine(const std::string& text, const std::string& fileName,
                           CommandResult (Simulator::*step)(const std::string&));
    CommandResult reachable(const std::shared_ptr<ui::View>& target, const std::string& what);
    CommandResult dragTo(ui::ScrollView& scrollView, double x, double y, const std::string& what);
    void settle();

    EvalHook evalHook_;
    std::string outputDirectory_;
};

}  // namespace sim
