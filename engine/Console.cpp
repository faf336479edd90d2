#include "engine/Console.h"

#include <cstdarg>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"

namespace cocos2d {

void log(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    std::string text = foundation::Strings::formatV(format, args);
    va_end(args);
    // One entry per call: a trailing newline would only add an empty line.
    while (!text.empty() && text.back() == '\n') text.pop_back();
    foundation::Log::raw(text);
}

}  // namespace cocos2d
