/*
 * Forwards printf-style arguments to the platform log; a null format writes nothing.
 */
#include "engine/Console.h"

#include <cstdarg>

#include "platform/foundation/Log.h"

namespace cocos2d {

void log(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    foundation::Log::rawFormatV(format, args);
    va_end(args);
}

}  // namespace cocos2d
