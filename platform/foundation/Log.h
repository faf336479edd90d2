#pragma once
// Stands for the platform log: one line per call with a time stamp and the process name, to
// stderr. Keeps an in-memory capture that tests read line by line. A line carries at most
// kMaxLineBytes of its text, and the capture keeps only the newest lines within its bounds.

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/foundation/Budgets.h"

namespace foundation {

class Log {
public:
    // Writes one entry in the platform form: "<date time> <process>[<pid>] <text>".
    static void line(const std::string& text);
    // printf-style convenience; only what one line carries is formatted, the rest only counted.
    static void format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    // Writes text as it is, one entry, no prefix (the engine's own log uses this).
    static void raw(const std::string& text);
    // raw() from a printf-style format, formatted only up to the cap as format() is; trailing
    // line breaks are dropped.
    static void rawFormatV(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

    // The texts logged since the last clear (without the time stamp prefix).
    static std::vector<std::string> captured();
    static bool contains(const std::string& fragment);
    static void clearCapture();
    // Tests silence stderr; the capture keeps working.
    static void setEcho(bool echo);
    static void setProcessName(const std::string& name);

    // Longer texts keep their start (never cut inside a UTF-8 sequence) and say how many bytes
    // were left out.
    static constexpr size_t kMaxLineBytes = budget::kLogLineBytes;
    static constexpr size_t kMaxCaptureLines = 100000;
    static constexpr size_t kMaxCaptureBytes = 8 * 1024 * 1024;
};

}  // namespace foundation
