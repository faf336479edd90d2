/*
 * Drives the simulated application from one-line text commands: interpret splits a line into a
 * command and its arguments and either runs it (execute) or only checks that it is well formed
 * (check). runScript, checkScript and runFile apply that to each line through eachLine, stopping
 * at the first failure with a file:line prefix, and runInteractive answers each line read from a
 * stream with ok or error. Nearly every action calls settle before it looks at views and again
 * after it acts, so pending run-loop work and layout are done first. Touch-like commands find
 * their view with findView over the shown windows and pass through reachable, which hit-tests the
 * view's centre.
 */
#include "platform/sim/Simulator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace sim {

namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Class name plus the quoted identifier, when there is one: the form views take in messages.
std::string describe(const ui::View& view) {
    std::string text = view.className();
    if (!view.identifier().empty()) text += " " + quoted(view.identifier());
    return text;
}

// A text of blanks only trims to "".
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Splits off the first word; `rest` keeps the remainder without its leading blanks.
std::string firstWord(const std::string& s, std::string& rest) {
    // firstWord("  tap  a b ") answers "tap" with rest "a b"; a single word leaves rest empty.
    std::string t = trim(s);
    size_t space = t.find_first_of(" \t");
    if (space == std::string::npos) {
        rest.clear();
        return t;
    }
    rest = trim(t.substr(space));
    return t.substr(0, space);
}

// Pre-order: a view comes before its children, and children in drawing order, so later entries lie
// above earlier ones.
void collect(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<ui::View>>& out) {
    out.push_back(view);
    for (auto& child : view->subviewsInDrawingOrder()) collect(child, out);
}

// Every view of every shown window, back to front.
std::vector<std::shared_ptr<ui::View>> allViews() {
    std::vector<std::shared_ptr<ui::View>> out;
    // Without an application there are no windows to walk.
    if (!ui::Application::exists()) return out;
    for (auto& window : ui::Application::shared().windows()) {
        if (!window->isHidden()) collect(window, out);
    }
    return out;
}

bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The whole text must be consumed and the value finite: "3x" is refused, and so is "1e400",
    // which overflows to infinity.
    return end && *end == '\0' && std::isfinite(out);
}

std::optional<ui::InterfaceOrientation> orientationNamed(const std::string& name) {
    using O = ui::InterfaceOrientation;
    // Each orientation is accepted by name or by its digit 1 to 4.
    if (name == "portrait" || name == "1") return O::Portrait;
    if (name == "upside-down" || name == "2") return O::PortraitUpsideDown;
    if (name == "landscape-right" || name == "3") return O::LandscapeRight;
    if (name == "landscape-left" || name == "4") return O::LandscapeLeft;
    return std::nullopt;
}

constexpr const char* kScrollUsage = "usage: scroll <scrollViewId> <x> <y> or scroll <id>";

// Longer waits are typing errors, and far longer ones overflow the run loop's clock.
constexpr double kMaxWaitSeconds = 24 * 60 * 60;

// Why a wait cannot be run; none when it can.
std::optional<std::string> waitRefusal(double seconds) {
    // !(seconds >= 0) also catches NaN, for which every comparison is false.
    if (!(seconds >= 0) || !std::isfinite(seconds))
        return "wait: the time must be a number of seconds, 0 or more";
    if (seconds > kMaxWaitSeconds) return "wait: the time must be at most 86400 seconds (a day)";
    return std::nullopt;
}

void dumpView(const ui::View& view, int depth, std::ostringstream& out) {
    // Two spaces of indent per level; children are listed from subviews(), and alpha is shown only
    // below 1.
    out << std::string(depth * 2, ' ') << view.className();
    if (!view.identifier().empty()) out << " #" << view.identifier();
    out << " " << view.frame().description();
    if (view.isHidden()) out << " hidden";
    if (view.alpha() < 1) out << " alpha=" << foundation::Value::numberText(view.alpha());
    std::string text = view.displayText();
    if (!text.empty()) out << " " << quoted(text);
    out << "\n";
    for (auto& child : view.subviews()) dumpView(*child, depth + 1, out);
}

}  // namespace

void Simulator::settle() {
    // Pending run-loop work comes first, so the layout that follows sees what it changed.
    foundation::RunLoop::main().runPending();
    ui::View::layoutAllWindows();
}

std::shared_ptr<ui::View> Simulator::findView(const std::string& identifier) {
    std::shared_ptr<ui::View> found;
    for (auto& view : allViews()) {
        // The last match in back-to-front order wins: the frontmost visible view with that
        // identifier.
        if (view->identifier() == identifier && view->isVisibleInTree()) found = view;
    }
    return found;
}

CommandResult Simulator::reachable(const std::shared_ptr<ui::View>& target,
                                   const std::string& what) {
    auto root = target->root();
    // The centre is taken in the coordinates of the view's root, where the hit test runs.
    ui::Point centre = target->convertPointToView(target->bounds().center(), nullptr);
    if (ui::Application::shared().isIgnoringInteractionEvents()) {
        return CommandResult::failure(what + ": blocked by a running transition");
    }
    auto hit = root->hitTest(centre);
    // A hit on the target or on any view inside it counts as reachable.
    if (hit && (hit == target || hit->isDescendantOf(*target))) return CommandResult::success();
    // Otherwise the walk up the superviews names the first animating or touch-refusing view as the
    // reason.
    for (auto v = target; v; v = v->superview()) {
        if (v->isAnimating()) {
            return CommandResult::failure(what + ": blocked, " + describe(*v) + " is animating");
        }
        if (!v->isUserInteractionEnabled()) {
            return CommandResult::failure(what + ": " + describe(*v) + " takes no touches");
        }
    }
    if (!hit) return CommandResult::failure(what + ": nothing takes touches at its centre");
    return CommandResult::failure(what + ": blocked by " + describe(*hit));
}

CommandResult Simulator::tap(const std::string& identifier) {
    settle();
    std::string what = "tap " + identifier;
    auto target = findView(identifier);
    if (!target) return CommandResult::failure(what + ": no visible view with that identifier");
    if (auto r = reachable(target, what); !r) return r;
    auto window = target->window();
    if (!window) return CommandResult::failure(what + ": the view is in no window");
    ui::Point centre = target->convertPointToView(target->bounds().center(), window.get());
    // The view that took the tap is reported; it may be a view inside the target.
    auto taker = window->sendTap(centre);
    if (!taker) return CommandResult::failure(what + ": no view took the tap");
    settle();
    return CommandResult::success("tapped " + describe(*taker));
}

CommandResult Simulator::pick(const std::string& tableIdentifier, int row) {
    settle();
    std::string what = "pick " + tableIdentifier;
    auto table = std::dynamic_pointer_cast<ui::TableView>(findView(tableIdentifier));
    if (!table) return CommandResult::failure(what + ": no visible table with that identifier");
    if (auto r = reachable(table, what); !r) return r;
    // selectRowByTap answers false when the table has no such row.
    if (!table->selectRowByTap(row)) {
        return CommandResult::failure(what + ": no row " + std::to_string(row));
    }
    settle();
    return CommandResult::success("picked row " + std::to_string(row));
}

CommandResult Simulator::type(const std::string& fieldIdentifier, const std::string& text) {
    settle();
    std::string what = "type " + fieldIdentifier;
    auto field = std::dynamic_pointer_cast<ui::TextField>(findView(fieldIdentifier));
    if (!field)
        return CommandResult::failure(what + ": no visible text field with that identifier");
    if (auto r = reachable(field, what); !r) return r;
    field->typeText(text);
    settle();
    return CommandResult::success("typed into " + describe(*field));
}

CommandResult Simulator::pressReturn(const std::string& fieldIdentifier) {
    settle();
    std::string what = "return " + fieldIdentifier;
    auto field = std::dynamic_pointer_cast<ui::TextField>(findView(fieldIdentifier));
    if (!field)
        return CommandResult::failure(what + ": no visible text field with that identifier");
    // Unlike type, no reachability check is made, and the command succeeds whatever the field
    // answers.
    bool answer = field->pressReturn();
    settle();
    return CommandResult::success(std::string("return answered ") + (answer ? "YES" : "NO"));
}

CommandResult Simulator::dragTo(ui::ScrollView& scrollView, double x, double y,
                                const std::string& what) {
    const ui::Size content = scrollView.contentSize();
    const ui::Size visible = scrollView.bounds().size;
    // The offset is held to 0 through content minus visible size, and to 0 when the content is
    // smaller: with content height 1000 and visible height 400, y 900 becomes 600 and y -5 becomes
    // 0.
    const ui::Point offset{std::clamp(x, 0.0, std::max(0.0, content.width - visible.width)),
                           std::clamp(y, 0.0, std::max(0.0, content.height - visible.height))};
    scrollView.setContentOffset(offset);
    settle();
    return CommandResult::success(what + ": offset " + foundation::Value::numberText(offset.x) +
                                  " " + foundation::Value::numberText(offset.y));
}

CommandResult Simulator::scroll(const std::string& scrollViewIdentifier, double x, double y) {
    settle();
    std::string what = "scroll " + scrollViewIdentifier;
    auto view = findView(scrollViewIdentifier);
    if (!view) return CommandResult::failure(what + ": no visible view with that identifier");
    auto scrollView = std::dynamic_pointer_cast<ui::ScrollView>(view);
    if (!scrollView)
        return CommandResult::failure(what + ": " + describe(*view) + " is not a scroll view");
    if (auto r = reachable(scrollView, what); !r) return r;
    return dragTo(*scrollView, x, y, what);
}

CommandResult Simulator::scrollIntoView(const std::string& identifier) {
    settle();
    std::string what = "scroll " + identifier;
    auto target = findView(identifier);
    if (!target) return CommandResult::failure(what + ": no visible view with that identifier");
    std::shared_ptr<ui::ScrollView> scrollView;
    // The nearest scroll view above the target is the one that moves.
    for (auto v = target->superview(); v && !scrollView; v = v->superview())
        scrollView = std::dynamic_pointer_cast<ui::ScrollView>(v);
    if (!scrollView) return CommandResult::failure(what + ": no scroll view holds it");
    if (auto r = reachable(scrollView, what); !r) return r;
    // Both rectangles in the scroll view's bounds, whose origin is the content offset.
    const ui::Rect wanted = target->convertRectToView(target->bounds(), scrollView.get());
    const ui::Rect shown = scrollView->bounds();
    auto along = [](double wantedMin, double wantedSize, double shownMin, double shownSize) {
        // A rectangle starting before the shown part, or larger than it, gets its start aligned;
        // one running past the end gets its end aligned; otherwise the offset stays. Shown 0 to
        // 400, wanted at 500 of height 50: 550 - 400 = 150.
        if (wantedMin < shownMin || wantedSize > shownSize) return wantedMin;
        if (wantedMin + wantedSize > shownMin + shownSize)
            return wantedMin + wantedSize - shownSize;
        return shownMin;
    };
    return dragTo(*scrollView, along(wanted.minX(), wanted.width(), shown.minX(), shown.width()),
                  along(wanted.minY(), wanted.height(), shown.minY(), shown.height()), what);
}

CommandResult Simulator::shake() {
    settle();
    bool delivered = ui::Application::shared().sendMotion(ui::MotionType::Shake);
    settle();
    // An undelivered shake still succeeds; the message tells why nobody received it.
    if (delivered) return CommandResult::success("shaken");
    const bool background =
        ui::Application::shared().applicationState() == ui::ApplicationState::Background;
    return CommandResult::success(background ? "shaken, nobody receives motion in the background"
                                             : "shaken, no first responder");
}

CommandResult Simulator::openURL(const std::string& url) {
    // The empty URL is refused before any settling.
    if (url.empty()) return CommandResult::failure("open-url: a URL is needed");
    settle();
    bool answer = ui::Application::shared().deliverOpenURL(url);
    settle();
    return CommandResult::success(std::string("open-url answered ") + (answer ? "YES" : "NO"));
}

// The phone loses focus before it leaves for the background, and regains it after it comes
// back; the in-between states stay reachable through resign-active and become-active.
CommandResult Simulator::background() {
    auto& application = ui::Application::shared();
    application.resignActive();
    application.enterBackground();
    settle();
    return CommandResult::success();
}

CommandResult Simulator::foreground() {
    auto& application = ui::Application::shared();
    application.enterForeground();
    application.becomeActive();
    settle();
    return CommandResult::success();
}

CommandResult Simulator::resignActive() {
    ui::Application::shared().resignActive();
    settle();
    return CommandResult::success();
}

CommandResult Simulator::becomeActive() {
    ui::Application::shared().becomeActive();
    settle();
    return CommandResult::success();
}

CommandResult Simulator::memoryWarning() {
    ui::Application::shared().receiveMemoryWarning();
    settle();
    return CommandResult::success();
}

CommandResult Simulator::rotate(const std::string& orientation) {
    auto o = orientationNamed(orientation);
    if (!o) return CommandResult::failure("rotate: unknown orientation " + quoted(orientation));
    // An orientation the interface refuses is still a success, reported as staying.
    bool turned = ui::Application::shared().rotate(*o);
    settle();
    return CommandResult::success(turned ? "rotated" : "the interface stayed");
}

CommandResult Simulator::wait(double seconds) {
    // The limit is checked here as well, since wait can be called without interpret.
    if (auto refusal = waitRefusal(seconds)) return CommandResult::failure(*refusal);
    foundation::RunLoop::main().runFor(foundation::seconds(seconds));
    settle();
    return CommandResult::success();
}

CommandResult Simulator::screenshot(const std::string& path) {
    if (path.empty()) return CommandResult::failure("screenshot: a file path is needed");
    settle();
    auto window = ui::Application::shared().keyWindow();
    if (!window) return CommandResult::failure("screenshot: there is no key window");
    std::string full = path;
    // A relative path is joined to outputDirectory_ when one is set; an absolute path is used as
    // given.
    if (path[0] != '/' && !outputDirectory_.empty()) full = outputDirectory_ + "/" + path;
    // The key window is rendered at the main screen's scale.
    if (!ui::Renderer::writePng(*window, ui::Screen::main().scale(), full)) {
        return CommandResult::failure("screenshot: cannot write " + full);
    }
    return CommandResult::success("wrote " + full);
}

std::string Simulator::dump() {
    settle();
    std::ostringstream out;
    // Hidden windows are listed too, unlike in allViews.
    if (!ui::Application::exists()) return "";
    for (auto& window : ui::Application::shared().windows()) dumpView(*window, 0, out);
    return out.str();
}

CommandResult Simulator::expectText(const std::string& text) {
    if (text.empty()) return CommandResult::failure("expect-text: a text is needed");
    settle();
    for (auto& view : allViews()) {
        // The first visible view whose display text contains the text, back to front, answers.
        if (view->isVisibleInTree() && view->displayText().find(text) != std::string::npos) {
            return CommandResult::success("found in " + describe(*view));
        }
    }
    return CommandResult::failure("expect-text: no visible view shows " + quoted(text));
}

CommandResult Simulator::expectNoText(const std::string& text) {
    if (text.empty()) return CommandResult::failure("expect-no-text: a text is needed");
    settle();
    for (auto& view : allViews()) {
        if (view->isVisibleInTree() && view->displayText().find(text) != std::string::npos) {
            return CommandResult::failure("expect-no-text: " + describe(*view) + " shows " +
                                          quoted(text));
        }
    }
    return CommandResult::success();
}

void Simulator::setEvalHook(TextEvalHook hook) {
    if (!hook) {
        evalHook_ = nullptr;
        return;
    }
    // A text hook is wrapped so its answer always comes back as a success with that text.
    evalHook_ = [hook = std::move(hook)](const std::string& script) {
        return CommandResult::success(hook(script));
    };
}

CommandResult Simulator::eval(const std::string& script) {
    if (!evalHook_) return CommandResult::failure("eval: no script engine is attached");
    settle();
    CommandResult result = evalHook_(script);
    settle();
    // Only failures get the prefix; a success message stays as the hook gave it.
    if (!result) result.message = "eval: " + result.message;
    return result;
}

CommandResult Simulator::execute(const std::string& line) { return interpret(line, true); }

CommandResult Simulator::check(const std::string& line) { return interpret(line, false); }

CommandResult Simulator::interpret(const std::string& line, bool perform) {
    std::string rest;
    std::string command = firstWord(line, rest);
    // Blank lines and lines starting with # are comments and always succeed.
    if (command.empty() || command[0] == '#') return CommandResult::success();

    // Checking stops once the line is known to be well formed.
    auto run = [&](const std::function<CommandResult()>& action) {
        // With perform false the arguments have been checked by now, and success is answered
        // without acting.
        return perform ? action() : CommandResult::success();
    };
    auto needsNone = [&](CommandResult (Simulator::*action)()) {
        if (!rest.empty()) return CommandResult::failure(command + " takes no argument");
        return run([&] { return (this->*action)(); });
    };
    auto needsOneWord = [&](const std::string& usage) -> std::optional<CommandResult> {
        // An empty argument or one holding a blank is refused with the usage.
        if (rest.empty() || rest.find_first_of(" \t") != std::string::npos) {
            return CommandResult::failure("usage: " + usage);
        }
        return std::nullopt;
    };

    if (command == "tap") {
        if (auto bad = needsOneWord("tap <id>")) return *bad;
        return run([&] { return tap(rest); });
    }
    if (command == "pick") {
        std::string rowText;
        std::string table = firstWord(rest, rowText);
        double row = 0;
        // The row must be a whole number from 0 to 1e6, so the int conversion stays in range:
        // "2.5" and "-1" are refused.
        if (table.empty() || !parseNumber(rowText, row) || row < 0 || row != std::floor(row) ||
            row > 1e6) {
            return CommandResult::failure("usage: pick <tableId> <row>");
        }
        return run([&] { return pick(table, static_cast<int>(row)); });
    }
    if (command == "type") {
        std::string text;
        std::string field = firstWord(rest, text);
        // The text is the rest of the line after the field's identifier and may hold spaces.
        if (field.empty() || text.empty()) return CommandResult::failure("usage: type <id> <text>");
        return run([&] { return type(field, text); });
    }
    if (command == "return") {
        if (auto bad = needsOneWord("return <id>")) return *bad;
        return run([&] { return pressReturn(rest); });
    }
    if (command == "scroll") {
        std::string offsetText;
        std::string target = firstWord(rest, offsetText);
        if (target.empty()) return CommandResult::failure(kScrollUsage);
        // Only an identifier scrolls that view into sight; with offsets, both must be numbers, so
        // "scroll a 1 2 3" gives the usage.
        if (offsetText.empty()) return run([&] { return scrollIntoView(target); });
        std::string yText;
        std::string xText = firstWord(offsetText, yText);
        double x = 0, y = 0;
        if (!parseNumber(xText, x) || !parseNumber(yText, y))
            return CommandResult::failure(kScrollUsage);
        return run([&] { return scroll(target, x, y); });
    }
    if (command == "shake") return needsNone(&Simulator::shake);
    if (command == "open-url") {
        if (auto bad = needsOneWord("open-url <url>")) return *bad;
        return run([&] { return openURL(rest); });
    }
    if (command == "background") return needsNone(&Simulator::background);
    if (command == "foreground") return needsNone(&Simulator::foreground);
    if (command == "resign-active") return needsNone(&Simulator::resignActive);
    if (command == "become-active") return needsNone(&Simulator::becomeActive);
    if (command == "memory-warning") return needsNone(&Simulator::memoryWarning);
    if (command == "rotate") {
        if (auto bad = needsOneWord("rotate <orientation>")) return *bad;
        // The orientation is checked while parsing, so check already refuses an unknown name.
        if (!orientationNamed(rest)) {
            return CommandResult::failure("rotate: unknown orientation " + quoted(rest));
        }
        return run([&] { return rotate(rest); });
    }
    if (command == "wait") {
        double seconds = 0;
        if (!parseNumber(rest, seconds)) return CommandResult::failure("usage: wait <seconds>");
        // The time limit is checked while parsing as well, so check reports it too.
        if (auto refusal = waitRefusal(seconds)) return CommandResult::failure(*refusal);
        return run([&] { return wait(seconds); });
    }
    if (command == "screenshot") {
        if (auto bad = needsOneWord("screenshot <path>")) return *bad;
        return run([&] { return screenshot(rest); });
    }
    if (command == "dump") {
        if (!rest.empty()) return CommandResult::failure("dump takes no argument");
        return run([&] { return CommandResult::success(dump()); });
    }
    if (command == "expect-text" || command == "expect-no-text") {
        // The text is the rest of the line and may hold spaces.
        if (rest.empty()) return CommandResult::failure(command + ": a text is needed");
        return run(
            [&] { return command == "expect-text" ? expectText(rest) : expectNoText(rest); });
    }
    if (command == "eval") {
        if (rest.empty()) return CommandResult::failure("usage: eval <script>");
        return run([&] { return eval(rest); });
    }
    return CommandResult::failure("unknown command " + quoted(command));
}

CommandResult Simulator::runScript(const std::string& text, const std::string& fileName) {
    return eachLine(text, fileName, &Simulator::execute);
}

CommandResult Simulator::checkScript(const std::string& text, const std::string& fileName) {
    return eachLine(text, fileName, &Simulator::check);
}

CommandResult Simulator::eachLine(const std::string& text, const std::string& fileName,
                                  CommandResult (Simulator::*step)(const std::string&)) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Lines are numbered from 1; an empty text succeeds with "0 lines".
    while (std::getline(in, line)) {
        ++number;
        CommandResult result = (this->*step)(line);
        if (!result) {
            return CommandResult::failure(fileName + ":" + std::to_string(number) + ": " +
                                          result.message);
        }
    }
    return CommandResult::success(std::to_string(number) + " lines");
}

CommandResult Simulator::readScriptFile(const std::string& path, std::string& text) {
    int error = 0;
    if (foundation::Sandbox::readFile(path, text, &error, kMaxScriptBytes))
        return CommandResult::success();
    // A file over kMaxScriptBytes gets a message with the limit; other errors are described by the
    // sandbox.
    std::string why = error == foundation::Sandbox::kTooLarge
                          ? "larger than " + std::to_string(kMaxScriptBytes) + " bytes"
                          : foundation::Sandbox::describeReadError(error);
    return CommandResult::failure("cannot read the scenario " + path + ": " + why);
}

CommandResult Simulator::runFile(const std::string& path) {
    std::string text;
    if (auto read = readScriptFile(path, text); !read) return read;
    return runScript(text, path);
}

int Simulator::runInteractive(std::istream& in, std::ostream& out) {
    int failures = 0;
    std::string line;
    while (true) {
        // A line is read only up to the scenario limit: whatever comes down stdin, memory
        // stays bounded; the rest of a longer line is skipped and answered as an error.
        line.clear();
        bool tooLong = false;
        int c = 0;
        // The line is read one character at a time up to a newline or the end of input.
        while ((c = in.get()) != std::char_traits<char>::eof() && c != '\n') {
            if (line.size() < kMaxScriptBytes)
                line.push_back(static_cast<char>(c));
            else
                tooLong = true;
        }
        // End of input with nothing read ends the loop; a last line without a newline is still
        // run.
        if (c == std::char_traits<char>::eof() && line.empty() && !tooLong) break;
        // quit ends the session and is not counted as a failure.
        if (!tooLong && trim(line) == "quit") break;
        CommandResult result =
            tooLong ? CommandResult::failure("line longer than " + std::to_string(kMaxScriptBytes) +
                                             " bytes")
                    : execute(line);
        if (!result) ++failures;
        out << (result ? "ok" : "error");
        if (!result.message.empty()) out << ": " << result.message;
        // endl flushes, so whoever reads the output sees each answer as soon as it is written.
        out << std::endl;
    }
    return failures;
}

}  // namespace sim
