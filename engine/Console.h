#pragma once
// The engine log: printf-style, one line, written raw to the platform log.

namespace cocos2d {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace cocos2d
