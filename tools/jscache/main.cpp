// Build step: compiles the script engine's self-hosted code once and writes the cache file the
// bundle ships, so a first launch starts as fast as a warm one.
//   jscache <output file>

#include <jsapi.h>
#include <js/Initialization.h>

#include <cstdio>
#include <string>

#include "engine/scripting/SelfHostedCache.h"
#include "platform/foundation/Sandbox.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jscache <output file>\n");
        return 2;
    }
    const std::string out = argv[1];
    // Always compiled afresh: an old copy must not be carried into a new build.
    ::remove(out.c_str());
    cocos2d::SelfHostedCache::setFilePath(out);
    cocos2d::SelfHostedCache::setShippedPath("");
    if (!JS_Init()) return 1;
    JSContext* cx = JS_NewContext(JS::DefaultHeapMaxBytes);
    const bool ok = cx && cocos2d::SelfHostedCache::initialise(cx);
    if (cx) JS_DestroyContext(cx);
    JS_ShutDown();
    std::string written;
    if (!ok || !foundation::Sandbox::readFile(out, written) || written.empty()) {
        std::fprintf(stderr, "jscache: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
