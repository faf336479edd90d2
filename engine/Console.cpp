#include "engine/Console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/foundation/Log.h"

namespace cocos2d {

void log(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    // One entry per call: a trailing newline would only add an empty line.
    while (!text.empty() && text.back() == '\n') text.pop_back();
    foundation::Log::raw(text);
}

}  // namespace cocos2d
