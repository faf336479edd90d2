#include "platform/foundation/Log.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>

#include "platform/foundation/BoundedText.h"
#include "platform/foundation/Value.h"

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

static_assert(Log::kMaxLineBytes >= Value::kDescriptionBudget,
              "a value's description fits one line");

std::string leftOutNote(size_t bytes) {
    return "... (" + std::to_string(bytes) + " more bytes not logged)";
}

// A whole server reply or script value would otherwise go to stderr and the capture as it is.
std::string capped(const std::string& text) {
    if (text.size() <= Log::kMaxLineBytes) return text;
    size_t cut = BoundedText::cutPoint(text, Log::kMaxLineBytes);
    return text.substr(0, cut) + leftOutNote(text.size() - cut);
}

// text is already within the cap.
void store(std::string line, bool prefixed) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.bytes += line.size();
    s.lines.push_back(std::move(line));
    // The oldest lines go first, so a long run's memory stays bounded; a line is far smaller
    // than the capture, so the newest stays.
    while (s.lines.size() > Log::kMaxCaptureLines || s.bytes > Log::kMaxCaptureBytes) {
        s.bytes -= s.lines.front().size();
        s.lines.pop_front();
    }
    if (!s.echo) return;
    const std::string& text = s.lines.back();
    if (prefixed) {
        auto now = std::chrono::system_clock::now();
        std::time_t t = std::chrono::system_clock::to_time_t(now);
        int ms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
            1000);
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

void Log::line(const std::string& text) { store(capped(text), true); }

void Log::raw(const std::string& text) { store(capped(text), false); }

namespace {

// Formats only what one line carries; the rest is measured by vsnprintf, never built.
std::string formatBounded(const char* fmt, va_list ap) {
    va_list again;
    va_copy(again, ap);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    std::string text;
    if (n < 0) {
        n = 0;
    } else if (static_cast<size_t>(n) < sizeof small) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        // One byte past the cap shows whether the cut would split a character; room for the
        // note is kept from the start.
        text.reserve(Log::kMaxLineBytes + 64);
        text.resize(std::min(static_cast<size_t>(n), Log::kMaxLineBytes + 1) + 1);
        std::vsnprintf(text.data(), text.size(), fmt, again);
        text.pop_back();
    }
    va_end(again);
    const auto total = static_cast<size_t>(n);
    if (total > Log::kMaxLineBytes) {
        text.resize(BoundedText::cutPoint(text, Log::kMaxLineBytes));
        text += leftOutNote(total - text.size());
    }
    return text;
}

}  // namespace

void Log::format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = formatBounded(fmt, ap);
    va_end(ap);
    store(std::move(text), true);
}

void Log::rawFormatV(const char* fmt, va_list args) {
    std::string text = formatBounded(fmt, args);
    // One entry per call: a trailing newline would only add an empty line.
    while (!text.empty() && text.back() == '\n') text.pop_back();
    store(std::move(text), false);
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
