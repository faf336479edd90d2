// Engine costs against baselines measured in the same run:
//  - a bridge round trip with one string argument vs a plain native function with that argument
//  - script core start with the 23 modules and the boot script
//  - CPU used by an idle main loop at 60 frames a second (real clock, getrusage)

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/scripting/EngineBindings.h"
#include "engine/scripting/JsBindings.h"
#include "engine/scripting/ReflectionBridge.h"
#include "engine/scripting/ScriptingCore.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

using namespace cocos2d;

namespace {

size_t g_sink = 0;

bool js_plainNative(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    std::string s;
    if (!jsval_to_std_string(cx, args.get(0), &s)) return false;
    g_sink += s.size();
    args.rval().setNull();
    return true;
}

void registerPlain(JSContext* cx, JS::HandleObject global) {
    JS_DefineFunction(cx, global, "plainNative", js_plainNative, 1, 0);
}

void startCore() {
    foundation::Log::setEcho(false);
    FileUtils::getInstance()->setSearchPaths({std::string(VELLIMOR_SOURCE_DIR) + "/Resources"});
    ScriptingCore* sc = ScriptingCore::getInstance();
    addLaunchRegisterCallbacks(sc, registerPlain);
    sc->start();
    sc->runScript("script/jsb_boot.js");
}

// Answers the wall time per call of the loop body, in nanoseconds.
double runLoopScript(benchmark::State& state, const std::string& body) {
    startCore();
    ReflectionBridge::instance().registerClassMethod("bench", "take:", [](const std::vector<foundation::Value>& a) {
        g_sink += a[0].string().size();
        return ReflectionBridge::Result::nothing();
    });
    ScriptingCore* sc = ScriptingCore::getInstance();
    sc->evalString("function loop(n) { for (var i = 0; i < n; i++) { " + body + " } }");
    JSContext* cx = sc->getGlobalContext();
    JS::RootedValue global(cx, JS::ObjectValue(*sc->getGlobalObject()));
    constexpr int kBatch = 1000;
    JS::RootedValueArray<1> args(cx);
    args[0].setInt32(kBatch);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) sc->executeFunctionWithOwner(global, "loop", args);
    std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations() * kBatch);
    ScriptingCore::destroyInstance();
    ReflectionBridge::instance().unregisterClass("bench");
    double calls = static_cast<double>(state.iterations() * kBatch);
    return calls > 0 ? elapsed.count() / calls : 0;
}

// The latest plain call, the baseline the bridge round trip reports its ratio against.
double g_plainNsPerCall = 0;

void BM_PlainNativeCall(benchmark::State& state) {
    g_plainNsPerCall = runLoopScript(state, "plainNative('hello');");
}
void BM_BridgeRoundTrip(benchmark::State& state) {
    double ns = runLoopScript(state, "jsb.reflection.callStaticMethod('bench', 'take:', 'hello');");
    if (g_plainNsPerCall > 0) state.counters["x_plain"] = ns / g_plainNsPerCall;
}

void BM_ScriptCoreStart(benchmark::State& state) {
    for (auto _ : state) {
        startCore();
        state.PauseTiming();
        ScriptingCore::destroyInstance();
        state.ResumeTiming();
    }
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Reports the share of one core used while the real-clock loop idles at 60 frames a second.
void BM_IdleMainLoopAt60fps(benchmark::State& state) {
    auto loop = std::make_shared<foundation::RunLoop>();
    foundation::RunLoop::setMain(loop);
    Director* d = Director::getInstance();
    d->setAnimationInterval(1.0 / 60.0);
    d->startAnimation();
    double share = 0;
    for (auto _ : state) {
        double cpu0 = cpuSeconds();
        auto wall0 = std::chrono::steady_clock::now();
        loop->runFor(foundation::seconds(3.0));
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        share = (cpuSeconds() - cpu0) / wall;
    }
    state.counters["core_share_percent"] = share * 100.0;
    state.counters["frames"] = static_cast<double>(d->getTotalFrames());
    Director::destroyInstance();
    foundation::RunLoop::setMain(nullptr);
}

}  // namespace

BENCHMARK(BM_PlainNativeCall);
BENCHMARK(BM_BridgeRoundTrip);
BENCHMARK(BM_ScriptCoreStart)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_IdleMainLoopAt60fps)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
