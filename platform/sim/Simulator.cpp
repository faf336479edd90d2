#include "platform/sim/Simulator.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace sim {

namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string describe(const ui::View& view) {
    std::string text = view.className();
    if (!view.identifier().empty()) text += " " + quoted(view.identifier());
    return text;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Splits off the first word; `rest` keeps the remainder without its leading blanks.
std::string firstWord(const std::string& s, std::string& rest) {
    std::string t = trim(s);
    size_t space = t.find_first_of(" \t");
    if (space == std::string::npos) {
        rest.clear();
        return t;
    }
    rest = trim(t.substr(space));
    return t.substr(0, space);
}

void collect(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<ui::View>>& out) {
    out.push_back(view);
    for (auto& child : view->subviewsInDrawingOrder()) collect(child, out);
}

// Every view of every shown window, back to front.
std::vector<std::shared_ptr<ui::View>> allViews() {
    std::vector<std::shared_ptr<ui::View>> out;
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
    return end && *end == '\0' && std::isfinite(out);
}

void dumpView(const ui::View& view, int depth, std::ostringstream& out) {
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
    foundation::RunLoop::main().runPending();
    ui::View::layoutAllWindows();
}

std::shared_ptr<ui::View> Simulator::findView(const std::string& identifier) {
    std::shared_ptr<ui::View> found;
    for (auto& view : allViews()) {
        if (view->identifier() == identifier && view->isVisibleInTree()) found = view;
    }
    return found;
}

CommandResult Simulator::reachable(const std::shared_ptr<ui::View>& target,
                                   const std::string& what) {
    auto root = target->root();
    ui::Point centre = target->convertPointToView(target->bounds().center(), nullptr);
    if (ui::Application::shared().isIgnoringInteractionEvents()) {
        return CommandResult::failure(what + ": blocked by a running transition");
    }
    auto hit = root->hitTest(centre);
    if (hit && (hit == target || hit->isDescendantOf(*target))) return CommandResult::success();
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
    if (!field) return CommandResult::failure(what + ": no visible text field with that identifier");
    if (auto r = reachable(field, what); !r) return r;
    field->typeText(text);
    settle();
    return CommandResult::success("typed into " + describe(*field));
}

CommandResult Simulator::pressReturn(const std::string& fieldIdentifier) {
    settle();
    std::string what = "return " + fieldIdentifier;
    auto field = std::dynamic_pointer_cast<ui::TextField>(findView(fieldIdentifier));
    if (!field) return CommandResult::failure(what + ": no visible text field with that identifier");
    bool answer = field->pressReturn();
    settle();
    return CommandResult::success(std::string("return answered ") + (answer ? "YES" : "NO"));
}

CommandResult Simulator::shake() {
    settle();
    bool delivered = ui::Application::shared().sendMotion(ui::MotionType::Shake);
    settle();
    return CommandResult::success(delivered ? "shaken" : "shaken, no first responder");
}

CommandResult Simulator::openURL(const std::string& url) {
    if (url.empty()) return CommandResult::failure("open-url: a URL is needed");
    settle();
    bool answer = ui::Application::shared().deliverOpenURL(url);
    settle();
    return CommandResult::success(std::string("open-url answered ") + (answer ? "YES" : "NO"));
}

CommandResult Simulator::background() {
    ui::Application::shared().enterBackground();
    settle();
    return CommandResult::success();
}

CommandResult Simulator::foreground() {
    ui::Application::shared().enterForeground();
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
    using O = ui::InterfaceOrientation;
    O o = O::Unknown;
    if (orientation == "portrait" || orientation == "1") o = O::Portrait;
    if (orientation == "upside-down" || orientation == "2") o = O::PortraitUpsideDown;
    if (orientation == "landscape-right" || orientation == "3") o = O::LandscapeRight;
    if (orientation == "landscape-left" || orientation == "4") o = O::LandscapeLeft;
    if (o == O::Unknown) {
        return CommandResult::failure("rotate: unknown orientation " + quoted(orientation));
    }
    bool turned = ui::Application::shared().rotate(o);
    settle();
    return CommandResult::success(turned ? "rotated" : "the interface stayed");
}

CommandResult Simulator::wait(double seconds) {
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        return CommandResult::failure("wait: the time must be a number of seconds, 0 or more");
    }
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
    if (path[0] != '/' && !outputDirectory_.empty()) full = outputDirectory_ + "/" + path;
    if (!ui::Renderer::writePng(*window, ui::Screen::main().scale(), full)) {
        return CommandResult::failure("screenshot: cannot write " + full);
    }
    return CommandResult::success("wrote " + full);
}

std::string Simulator::dump() {
    settle();
    std::ostringstream out;
    if (!ui::Application::exists()) return "";
    for (auto& window : ui::Application::shared().windows()) dumpView(*window, 0, out);
    return out.str();
}

CommandResult Simulator::expectText(const std::string& text) {
    if (text.empty()) return CommandResult::failure("expect-text: a text is needed");
    settle();
    for (auto& view : allViews()) {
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

CommandResult Simulator::eval(const std::string& script) {
    if (!evalHook_) return CommandResult::failure("eval: no script engine is attached");
    settle();
    std::string answer = evalHook_(script);
    settle();
    return CommandResult::success(answer);
}

CommandResult Simulator::execute(const std::string& line) {
    std::string rest;
    std::string command = firstWord(line, rest);
    if (command.empty() || command[0] == '#') return CommandResult::success();

    auto needsNone = [&](CommandResult (Simulator::*run)()) {
        if (!rest.empty()) return CommandResult::failure(command + " takes no argument");
        return (this->*run)();
    };
    auto needsOneWord = [&](const std::string& usage) -> std::optional<CommandResult> {
        if (rest.empty() || rest.find_first_of(" \t") != std::string::npos) {
            return CommandResult::failure("usage: " + usage);
        }
        return std::nullopt;
    };

    if (command == "tap") {
        if (auto bad = needsOneWord("tap <id>")) return *bad;
        return tap(rest);
    }
    if (command == "pick") {
        std::string rowText;
        std::string table = firstWord(rest, rowText);
        double row = 0;
        if (table.empty() || !parseNumber(rowText, row) || row < 0 || row != std::floor(row) ||
            row > 1e6) {
            return CommandResult::failure("usage: pick <tableId> <row>");
        }
        return pick(table, static_cast<int>(row));
    }
    if (command == "type") {
        std::string text;
        std::string field = firstWord(rest, text);
        if (field.empty() || text.empty()) return CommandResult::failure("usage: type <id> <text>");
        return type(field, text);
    }
    if (command == "return") {
        if (auto bad = needsOneWord("return <id>")) return *bad;
        return pressReturn(rest);
    }
    if (command == "shake") return needsNone(&Simulator::shake);
    if (command == "open-url") {
        if (auto bad = needsOneWord("open-url <url>")) return *bad;
        return openURL(rest);
    }
    if (command == "background") return needsNone(&Simulator::background);
    if (command == "foreground") return needsNone(&Simulator::foreground);
    if (command == "resign-active") return needsNone(&Simulator::resignActive);
    if (command == "become-active") return needsNone(&Simulator::becomeActive);
    if (command == "memory-warning") return needsNone(&Simulator::memoryWarning);
    if (command == "rotate") {
        if (auto bad = needsOneWord("rotate <orientation>")) return *bad;
        return rotate(rest);
    }
    if (command == "wait") {
        double seconds = 0;
        if (!parseNumber(rest, seconds)) return CommandResult::failure("usage: wait <seconds>");
        return wait(seconds);
    }
    if (command == "screenshot") {
        if (auto bad = needsOneWord("screenshot <path>")) return *bad;
        return screenshot(rest);
    }
    if (command == "dump") {
        if (!rest.empty()) return CommandResult::failure("dump takes no argument");
        return CommandResult::success(dump());
    }
    if (command == "expect-text") return expectText(rest);
    if (command == "expect-no-text") return expectNoText(rest);
    if (command == "eval") {
        if (rest.empty()) return CommandResult::failure("usage: eval <script>");
        return eval(rest);
    }
    return CommandResult::failure("unknown command " + quoted(command));
}

CommandResult Simulator::runScript(const std::string& text, const std::string& fileName) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        CommandResult result = execute(line);
        if (!result) {
            return CommandResult::failure(fileName + ":" + std::to_string(number) + ": " +
                                          result.message);
        }
    }
    return CommandResult::success(std::to_string(number) + " lines");
}

CommandResult Simulator::runFile(const std::string& path) {
    std::string text;
    if (!foundation::Sandbox::readFile(path, text)) {
        return CommandResult::failure(path + ": cannot read the scenario file");
    }
    return runScript(text, path);
}

int Simulator::runInteractive(std::istream& in, std::ostream& out) {
    int failures = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (trim(line) == "quit") break;
        CommandResult result = execute(line);
        if (!result) ++failures;
        out << (result ? "ok" : "error");
        if (!result.message.empty()) out << ": " << result.message;
        out << std::endl;
    }
    return failures;
}

}  // namespace sim
