// Engine costs against baselines measured in the same run:
//  - bridge calls with 0, 1 and 4 string arguments against native functions that read the same
//    strings without allocating, calling one method or alternating between methods and classes
//  - script core start with the 23 modules and the boot script
//  - CPU used by an idle main loop at 60 frames a second (real clock, getrusage)
//  - n custom listeners added from script in one evaluation, against the same closures pushed
//    into a script array; per listener, the two should stay flat as n doubles
//
// Each bridge case names its native baseline in its label; bench/ratios.py gives the ratios.

#include <benchmark/benchmark.h>
#include <js/String.h>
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

// Reads each string argument in place: the engine's own characters, no copy, no allocation.
bool js_native(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    for (unsigned i = 0; i < argc; ++i) {
        if (!args[i].isString()) continue;
        JSLinearString* linear = JS::StringToLinearString(cx, args[i].toString());
        if (!linear) return false;
        if (JS::LinearStringHasLatin1Chars(linear)) {
            JS::AutoCheckCannotGC nogc;
            const JS::Latin1Char* chars = JS::GetLatin1LinearStringChars(nogc, linear);
            const size_t length = JS::GetLinearStringLength(linear);
            for (size_t k = 0; k < length; ++k) g_sink += chars[k];
        }
    }
    args.rval().setNull();
    return true;
}

void registerNative(JSContext* cx, JS::HandleObject global) {
    for (const char* name : {"nativeA", "nativeB", "nativeC", "nativeD"}) {
        JS_DefineFunction(cx, global, name, js_native, 0, 0);
    }
}

void startCore() {
    foundation::Log::setEcho(false);
    FileUtils::getInstance()->setSearchPaths({std::string(VELLIMOR_SOURCE_DIR) + "/Resources"});
    ScriptingCore* sc = ScriptingCore::getInstance();
    addLaunchRegisterCallbacks(sc, registerNative);
    sc->start();
    sc->runScript("script/jsb_boot.js");
}

ReflectionBridge::Result take(const std::vector<foundation::Value>& args) {
    for (const auto& a : args) {
        for (char c : a.string()) g_sink += static_cast<unsigned char>(c);
    }
    return ReflectionBridge::Result::nothing();
}

// Two classes with the selectors for 0, 1 and 4 arguments each, under two names per class.
const char* const kClasses[] = {"benchA", "benchB"};
const char* const kSelectors[] = {
    "take", "give", "take:", "give:", "take:and:and:and:", "give:and:and:and:"};

// Runs `loop(n)` with the body below, n calls per timed iteration.
void runLoopScript(benchmark::State& state, const std::string& body, const std::string& baseline) {
    startCore();
    for (const char* c : kClasses) {
        for (const char* m : kSelectors)
            ReflectionBridge::instance().registerClassMethod(c, m, take);
    }
    ScriptingCore* sc = ScriptingCore::getInstance();
    sc->evalString("function loop(n) { for (var i = 0; i < n; i++) { " + body + " } }");
    JSContext* cx = sc->getGlobalContext();
    JS::RootedValue global(cx, JS::ObjectValue(*sc->getGlobalObject()));
    constexpr int kBatch = 1000;
    JS::RootedValueArray<1> args(cx);
    args[0].setInt32(kBatch);
    for (auto _ : state) sc->executeFunctionWithOwner(global, "loop", args);
    state.SetItemsProcessed(state.iterations() * kBatch);
    if (!baseline.empty()) state.SetLabel("baseline=" + baseline);
    ScriptingCore::destroyInstance();
    for (const char* c : kClasses) ReflectionBridge::instance().unregisterClass(c);
}

// Four call sites taken in turn, each with its own function or class and method, so neither the
// script engine's call caches nor the bridge's last-lookup cache see one target only.
std::string alternating(const std::string (&calls)[4]) {
    std::string body = "switch (i & 3) {";
    for (int k = 0; k < 4; ++k) {
        body += " case " + std::to_string(k) + ": " + calls[k] + " break;";
    }
    return body + " }";
}

std::string bridgeCall(const char* cls, const char* selector, const char* args) {
    return std::string("jsb.reflection.callStaticMethod('") + cls + "', '" + selector + "'" + args +
           ");";
}

// Each pair: the same arguments, one call site or four in turn.
struct Case {
    std::string name;
    std::string native;
    std::string bridge;
};

std::vector<Case> callCases() {
    struct Arity {
        const char* name;
        const char* args;  // as the script passes them, after the names
        const char* take;
        const char* give;
    } arities[] = {
        {"0args", "", "take", "give"},
        {"1arg", ", 'hello'", "take:", "give:"},
        {"4args", ", 'hello', 'world', 'one', 'two'", "take:and:and:and:", "give:and:and:and:"}};
    std::vector<Case> cases;
    for (const Arity& a : arities) {
        const std::string nativeArgs = a.args[0] ? std::string(a.args + 2) : "";
        auto native = [&](const char* fn) { return std::string(fn) + "(" + nativeArgs + ");"; };
        cases.push_back({a.name, native("nativeA"), bridgeCall("benchA", a.take, a.args)});
        const std::string natives[] = {native("nativeA"), native("nativeB"), native("nativeC"),
                                       native("nativeD")};
        const std::string bridges[] = {
            bridgeCall("benchA", a.take, a.args), bridgeCall("benchB", a.take, a.args),
            bridgeCall("benchA", a.give, a.args), bridgeCall("benchB", a.give, a.args)};
        cases.push_back(
            {std::string(a.name) + "_alternating", alternating(natives), alternating(bridges)});
    }
    return cases;
}

void registerCallCases() {
    for (const Case& c : callCases()) {
        const std::string native = std::string("BM_NativeCall/") + c.name;
        benchmark::RegisterBenchmark(
            native.c_str(), [c](benchmark::State& state) { runLoopScript(state, c.native, ""); });
        benchmark::RegisterBenchmark(
            (std::string("BM_BridgeCall/") + c.name).c_str(),
            [c, native](benchmark::State& state) { runLoopScript(state, c.bridge, native); });
    }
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
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        share = (cpuSeconds() - cpu0) / wall;
    }
    state.counters["core_share_percent"] = share * 100.0;
    state.counters["frames"] = static_cast<double>(d->getTotalFrames());
    Director::destroyInstance();
    foundation::RunLoop::setMain(nullptr);
}

// Adds n listeners from script in one evaluation, then one dispatch reaches them all; the
// baseline makes the same closures and keeps them in a script array.
void addListeners(benchmark::State& state, const char* keep) {
    startCore();
    const auto n = static_cast<int>(state.range(0));
    ScriptingCore* sc = ScriptingCore::getInstance();
    sc->evalString(std::string("var kept = []; function add(n) { for (var i = 0; i < n; ++i) ") +
                   keep + "function () {}); }");
    const std::string call = "add(" + std::to_string(n) + ")";
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    for (auto _ : state) {
        sc->evalString(call);
        dispatcher->dispatchCustomEvent("tick");
        state.PauseTiming();
        sc->evalString("kept = [];");
        dispatcher->removeAllEventListeners();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    ScriptingCore::destroyInstance();
    Director::destroyInstance();
}

void BM_AddCustomListeners(benchmark::State& state) {
    addListeners(state, "cc.eventManager.addCustomListener('tick', ");
    state.SetLabel("baseline=BM_KeepClosures/" + std::to_string(state.range(0)));
}

void BM_KeepClosures(benchmark::State& state) { addListeners(state, "kept.push("); }

}  // namespace

BENCHMARK(BM_AddCustomListeners)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepClosures)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptCoreStart)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_IdleMainLoopAt60fps)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    registerCallCases();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
