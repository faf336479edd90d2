#include "platform/foundation/Log.h"

#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>

#include "platform/foundation/Strings.h"

namespace foundation {

namespace {
struct State {
    std::mutex mutex;
    std::deque<std::string> lines;
    size_t bytes = 0;  // text held in lines
    bool echo = true;
    std::string process = "vellimor";
};
State& state() {
    // Never destroyed: destructors that run at process exit may still log.
    static State& s = *new State;
    return s;
}

// A whole server reply or script value would otherwise go to stderr and the capture as it is.
std::string capped(const std::string& text) {
    if (text.size() <= Log::kMaxLineBytes) return text;
    size_t cut = Log::kMaxLineBytes;
    // Back to the lead byte of a sequence the cut would split (at most three steps).
    for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i)
        --cut;
    return text.substr(0, cut) + "... (" + std::to_string(text.size() - cut) +
           " more bytes not logged)";
}

void store(const std::string& full, bool prefixed) {
    std::string text = capped(full);
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.bytes += text.size();
    s.lines.push_back(text);
    // The oldest lines go first, so a long run's memory stays bounded.
    while (s.lines.size() > Log::kMaxCaptureLines || s.bytes > Log::kMaxCaptureBytes) {
        s.bytes -= s.lines.front().size();
        s.lines.pop_front();
    }
    if (!s.echo) return;
    if (prefixed) {
        auto now = std::chrono::system_clock::now();
        std::time_t t = std::chrono::system_clock::to_time_t(now);
        int ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
        std::tm tm{};
        localtime_r(&t, &tm);
        char stamp[64];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        std::fprintf(stderr, "%s.%03d %s[%d] %s\n", stamp, ms, s.process.c_str(),
                     static_cast<int>(getpid()), text.c_str());
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}
}  // namespace

void Log::line(const std::string& text) { store(text, true); }

void Log::raw(const std::string& text) { store(text, false); }

void Log::format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string out = Strings::formatV(fmt, ap);
    va_end(ap);
    line(out);
}

std::vector<std::string> Log::captured() {
    std::lock_guard lock(state().mutex);
    return std::vector<std::string>(state().lines.begin(), state().lines.end());
}

bool Log::contains(const std::string& fragment) {
    std::lock_guard lock(state().mutex);
    for (const auto& l : state().lines) {
        if (l.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void Log::clearCapture() {
    std::lock_guard lock(state().mutex);
    state().lines.clear();
    state().bytes = 0;
}

void Log::setEcho(bool echo) {
    std::lock_guard lock(state().mutex);
    state().echo = echo;
}

void Log::setProcessName(const std::string& name) {
    std::lock_guard lock(state().mutex);
    state().process = name;
}

}  // namespace foundation
