#pragma once
// Keeps SpiderMonkey's compiled self-hosted code between VM starts: in memory for restarts in
// this process, and in a file for later launches. Compiling it is most of a cold start, so the
// bundle ships a copy made at build time for the first launch.

#include <cstdint>
#include <string>
#include <vector>

#include <jsapi.h>

namespace cocos2d {

class SelfHostedCache {
public:
    // Initialises a fresh context's self-hosted code, from the cache when it holds a usable
    // copy for this very engine library, else by compiling it (and keeping the result).
    // A copy the engine refuses is dropped and the code compiled instead. Answers whether the
    // context is ready; on false the context must be destroyed.
    static bool initialise(JSContext* cx);

    // Where the file copy lives; empty keeps the cache in memory only.
    static void setFilePath(const std::string& path);
    static std::string defaultFilePath();

    // The read-only copy made at build time, used when the file copy is missing or unusable;
    // empty for none. A copy the engine refuses is left in place and not tried again.
    static void setShippedPath(const std::string& path);
    static std::string defaultShippedPath();
    // The shipped copy's name in the bundle.
    static constexpr const char* kShippedName = "js-self-hosted.bin";

    // What a file copy must match: the engine library's identity, so a cache never outlives an
    // upgrade of the library it was made by.
    static std::string engineIdentity();

    // Tests: forget the in-memory copy.
    static void clearMemory();
    static bool hasMemoryCopy();
};

}  // namespace cocos2d
