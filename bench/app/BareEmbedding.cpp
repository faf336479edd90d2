// A bare SpiderMonkey embedding: start the engine, make one global, evaluate one line, exit.
// The launch benchmark's floor for the script engine. With --cache <file> it keeps its
// self-hosted code in that file through the app's own cache; without, it compiles it each time.

#include <jsapi.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Initialization.h>
#include <js/SourceText.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/scripting/SelfHostedCache.h"

namespace {

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps};

bool evaluateOneLine(JSContext* cx) {
    JS::RealmOptions options;
    JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr,
                                                   JS::FireOnNewGlobalHook, options));
    if (!global) return false;
    JSAutoRealm realm(cx, global);
    if (!JS::InitRealmStandardClasses(cx)) return false;
    const char* line = "var done = 'entry script done';";
    JS::CompileOptions compile(cx);
    compile.setFileAndLine("bare.js", 1);
    JS::SourceText<mozilla::Utf8Unit> source;
    if (!source.init(cx, line, std::strlen(line), JS::SourceOwnership::Borrowed)) return false;
    JS::RootedValue result(cx);
    return JS::Evaluate(cx, compile, source, &result);
}

}  // namespace

int main(int argc, char** argv) {
    std::string cache;
    if (argc == 3 && std::strcmp(argv[1], "--cache") == 0) cache = argv[2];
    if (!JS_Init()) return 1;
    JSContext* cx = JS_NewContext(JS::DefaultHeapMaxBytes);
    if (!cx) return 1;
    bool ready;
    if (cache.empty()) {
        ready = JS::InitSelfHostedCode(cx);
    } else {
        cocos2d::SelfHostedCache::setFilePath(cache);
        ready = cocos2d::SelfHostedCache::initialise(cx);
    }
    const bool ok = ready && evaluateOneLine(cx);
    JS_DestroyContext(cx);
    JS_ShutDown();
    if (ok) std::puts("entry script done");
    return ok ? 0 : 1;
}
