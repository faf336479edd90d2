#include <js/CompilationAndEvaluation.h>
#include <js/GCAPI.h>
#include <js/Object.h>
#include <js/SourceText.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/scripting/EngineBindings.h"
#include "engine/scripting/JsBindings.h"
#include "engine/scripting/KeptValue.h"
#include "engine/scripting/ScriptVm.h"
#include "platform/foundation/Settings.h"
#include "tests/engine/EngineTestFixture.h"

using namespace cocos2d;

namespace {

int g_finalized = 0;
void countFinalized(JS::GCContext*, JSObject*) { ++g_finalized; }
const JSClassOps kTrackedOps = {nullptr, nullptr,        nullptr, nullptr, nullptr,
                                nullptr, countFinalized, nullptr, nullptr, nullptr};
const JSClass kTrackedClass = {
    "Tracked", JSCLASS_FOREGROUND_FINALIZE, &kTrackedOps, nullptr, nullptr, nullptr};

class ScriptVmTest : public EngineTestFixture {
protected:
    ScriptingCore* core() { return ScriptingCore::getInstance(); }

    // Runs text straight on the context, as native code calling the engine itself does: no
    // entry of the core, so queued promise jobs stay pending.
    void evaluateBare(const std::string& source) {
        JSContext* cx = core()->getGlobalContext();
        JS::CompileOptions options(cx);
        JS::SourceText<mozilla::Utf8Unit> text;
        JS::RootedValue ignored(cx);
        ASSERT_TRUE(text.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed));
        ASSERT_TRUE(JS::Evaluate(cx, options, text, &ignored));
    }

    // A VM with the cc classes, then the test's script evaluated through the core.
    bool startWithCore(const char* script) {
        startScripts({registerCoreClasses, registerCoreExtras});
        return core()->evalString(script);
    }

    // String() of a global, read without entering scripts (nothing pending runs).
    std::string global(const char* name) {
        JSContext* cx = core()->getGlobalContext();
        JS::RootedObject g(cx, core()->getGlobalObject());
        JS::RootedValue v(cx);
        if (!JS_GetProperty(cx, g, name, &v)) return "<error>";
        return jsb_value_description(cx, v);
    }
};

TEST_F(ScriptVmTest, TheContextFindsItsVm) {
    JSContext* cx = startScripts();
    ScriptVm* vm = ScriptVm::from(cx);
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm, core()->vm());
    EXPECT_EQ(vm->context(), cx);
    EXPECT_EQ(vm->global(), core()->getGlobalObject());
    EXPECT_EQ(&vm->bindings(), &core()->bindings());
}

TEST_F(ScriptVmTest, KeptValueSurvivesCollectionsUntilReleased) {
    JSContext* cx = startScripts();
    g_finalized = 0;
    KeptValue kept;
    {
        JS::RootedValue v(cx, JS::ObjectValue(*JS_NewObject(cx, &kTrackedClass)));
        kept = KeptValue(cx, v);
    }
    JS_GC(cx);
    EXPECT_EQ(g_finalized, 0);
    {
        JS::RootedValue out(cx);
        ASSERT_TRUE(kept.get(&out));
        ASSERT_TRUE(out.isObject());
        EXPECT_EQ(JS::GetClass(&out.toObject()), &kTrackedClass);
    }
    EXPECT_EQ(kept.context(), cx);

    // Moving hands the value over; the source is empty and releases nothing.
    KeptValue moved(std::move(kept));
    EXPECT_FALSE(kept.isAlive());
    kept.reset();
    JS_GC(cx);
    EXPECT_EQ(g_finalized, 0);
    ASSERT_TRUE(moved.isAlive());

    moved.reset();
    JS_GC(cx);
    EXPECT_EQ(g_finalized, 1);
    JS::RootedValue out(cx, JS::Int32Value(5));
    EXPECT_FALSE(moved.get(&out));
    EXPECT_EQ(out.toInt32(), 5);

    // A dropped handle releases its value as well.
    {
        JS::RootedValue v(cx, JS::ObjectValue(*JS_NewObject(cx, &kTrackedClass)));
        KeptValue scoped(cx, v);
    }
    JS_GC(cx);
    EXPECT_EQ(g_finalized, 2);
}

TEST_F(ScriptVmTest, KeptValueOfAnEarlierVmIsInertAfterARestart) {
    JSContext* cx = startScripts();
    KeptValue kept;
    KeptValue second;
    {
        JS::RootedValue v(cx);
        ASSERT_TRUE(core()->evalString("({ n: 1 })", &v));
        kept = KeptValue(cx, v);
        second = KeptValue(cx, v);
    }
    core()->cleanup();
    EXPECT_FALSE(kept.isAlive());
    EXPECT_EQ(kept.context(), nullptr);

    JSContext* cx2 = startScripts();
    ASSERT_NE(cx2, nullptr);
    JS::RootedValue out(cx2);
    EXPECT_FALSE(kept.get(&out));
    EXPECT_TRUE(out.isUndefined());
    // Moving, releasing and dropping an inert handle touch neither VM.
    KeptValue moved(std::move(second));
    EXPECT_FALSE(moved.isAlive());
    kept.reset();
    // A handle made in the new VM works as usual.
    JS::RootedValue fresh(cx2, JS::Int32Value(9));
    KeptValue current(cx2, fresh);
    ASSERT_TRUE(current.get(&out));
    EXPECT_EQ(out.toInt32(), 9);
    // A context that belongs to no VM keeps nothing.
    EXPECT_FALSE(KeptValue(nullptr, fresh).isAlive());
}

TEST_F(ScriptVmTest, PromiseJobsRunBeforeTheEvaluationReturns) {
    struct Row {
        const char* script;
        const char* expected;  // `seen` as the next evaluation reads it
    };
    const Row rows[] = {
        {"Promise.resolve(1).then(x => { seen = x + 1; });", "2"},
        {"Promise.resolve(1).then(x => x * 3).then(x => { seen = x; });", "3"},
        {"(async function () { await null; seen = 'awaited'; })();", "awaited"},
        {"(async function () { seen = await Promise.resolve('value'); })();", "value"},
        {"new Promise(r => r('made')).then(v => { seen = v; });", "made"},
    };
    startScripts();
    for (const Row& row : rows) {
        ASSERT_TRUE(core()->evalString("var seen = 'not yet';")) << row.script;
        ASSERT_TRUE(core()->evalString(row.script)) << row.script;
        EXPECT_EQ(global("seen"), row.expected) << row.script;
        EXPECT_EQ(eval("seen"), row.expected) << row.script;
    }
}

TEST_F(ScriptVmTest, PromiseJobsRunAfterEveryEntryIntoScripts) {
    ASSERT_TRUE(startWithCore(
        "var seen = [];"
        "var owner = { go: function () { Promise.resolve('call').then(v => seen.push(v)); } };"
        "cc.eventManager.addCustomListener('e', function () { Promise.resolve('event').then(v => "
        "seen.push(v)); });"));

    JSContext* cx = core()->getGlobalContext();
    {
        JS::RootedValue owner(cx);
        ASSERT_TRUE(core()->evalString("owner", &owner));
        ASSERT_TRUE(core()->executeFunctionWithOwner(owner, "go", JS::HandleValueArray::empty()));
    }
    EXPECT_EQ(global("seen"), "call");

    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(global("seen"), "call,event");

    // Jobs queued outside the core's entries run with the next frame.
    evaluateBare("Promise.resolve('frame').then(v => seen.push(v));");
    EXPECT_EQ(global("seen"), "call,event");
    Director::getInstance()->drawScene();
    EXPECT_EQ(global("seen"), "call,event,frame");
}

TEST_F(ScriptVmTest, PromiseJobsWaitUntilTheOutermostScriptReturns) {
    ASSERT_TRUE(startWithCore(
        "var order = [];"
        "cc.eventManager.addCustomListener('e', function () { order.push('listener'); });"
        "Promise.resolve().then(() => order.push('job'));"
        "cc.eventManager.dispatchCustomEvent('e');"
        "order.push('end');"));
    EXPECT_EQ(global("order"), "listener,end,job");
}

TEST_F(ScriptVmTest, PendingJobsDieWithTheirVm) {
    startScripts({registerCoreClasses, registerCoreExtras});
    evaluateBare("Promise.resolve().then(() => cc.log('stale job ran'));");
    EXPECT_EQ(ScriptVm::from(core()->getGlobalContext())->jobs().size(), 1u);
    core()->cleanup();

    startScripts({registerCoreClasses, registerCoreExtras});
    EXPECT_TRUE(ScriptVm::from(core()->getGlobalContext())->jobs().empty());
    ASSERT_TRUE(core()->evalString("Promise.resolve().then(() => cc.log('new job ran'));"));
    Director::getInstance()->drawScene();
    EXPECT_TRUE(logged("new job ran"));
    EXPECT_FALSE(logged("stale job ran"));
}

TEST_F(ScriptVmTest, AnEntryThatOutlivesItsVmTouchesNothing) {
    startScripts();
    {
        // Native code inside a script call when the VM goes away under it, and a new VM (maybe
        // where the old one was) is up before that code returns.
        ScriptVm::Entry outer(core()->getGlobalContext());
        ScriptVm::Entry inner(core()->getGlobalContext());
        core()->cleanup();
        startScripts();
    }
    // The new VM's own entries are untouched: its promise jobs still run when a call ends.
    ASSERT_TRUE(core()->evalString(
        "var seen = 'not yet'; Promise.resolve().then(() => { seen = 'ran'; });"));
    EXPECT_EQ(global("seen"), "ran");
}

TEST_F(ScriptVmTest, RejectionsNobodyHandlesAreReported) {
    struct Row {
        const char* script;
        const char* logged;  // empty: nothing is reported
    };
    const Row rows[] = {
        {"Promise.reject(new Error('nobody caught'));", "Error: nobody caught"},
        {"Promise.resolve().then(() => { throw new Error('job broke'); });", "Error: job broke"},
        {"(async function () { await null; throw new Error('async broke'); })();",
         "Error: async broke"},
        {"Promise.reject(7);", "7"},
        {"Promise.reject(new Error('caught')).catch(e => { seen = e.message; });", ""},
        {"var p = Promise.reject(new Error('late')); Promise.resolve().then(() => p.catch(() => "
         "{}));",
         ""},
    };
    startScripts();
    for (const Row& row : rows) {
        foundation::Log::clearCapture();
        EXPECT_TRUE(core()->evalString(row.script)) << row.script;
        if (*row.logged) {
            EXPECT_TRUE(logged("JS: unhandled promise rejection")) << row.script;
            EXPECT_TRUE(logged(row.logged)) << row.script;
        } else {
            EXPECT_FALSE(logged("unhandled promise rejection")) << row.script;
        }
        EXPECT_FALSE(JS_IsExceptionPending(core()->getGlobalContext())) << row.script;
        EXPECT_EQ(eval("1 + 1"), "2") << row.script;
    }
    EXPECT_EQ(eval("seen"), "caught");
}

// Waits, a few seconds at most, for the heap watch to fall asleep.
bool heapWatchFallsAsleep(ScriptVm* vm) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!vm->heapWatchAsleep()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(ScriptVmTest, TheHeapWatchSleepsAfterEveryRunOfScripts) {
    ASSERT_TRUE(startWithCore(
        "var seen = 0; cc.eventManager.addCustomListener('e', function () { seen++; });"));
    ScriptVm* vm = core()->vm();
    struct Row {
        const char* name;
        std::function<void()> run;
    };
    const Row rows[] = {
        {"evaluation", [&] { ASSERT_TRUE(core()->evalString("seen++;")); }},
        {"job-queue run of a frame",
         [&] {
             evaluateBare("Promise.resolve().then(() => seen++);");
             Director::getInstance()->drawScene();
         }},
        {"evaluation whose jobs run as it ends",
         [&] { ASSERT_TRUE(core()->evalString("Promise.resolve().then(() => seen++);")); }},
        {"event delivered to a script",
         [&] { Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("e"); }},
    };
    int runs = 0;
    for (const Row& row : rows) {
        ASSERT_TRUE(heapWatchFallsAsleep(vm)) << "before " << row.name;
        row.run();
        EXPECT_EQ(global("seen"), std::to_string(++runs)) << row.name;
        EXPECT_TRUE(heapWatchFallsAsleep(vm)) << "after " << row.name;
    }
}

// The VM's heap as the engine counts it, for scripts that watch their own growth.
bool heapSize(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setNumber(static_cast<double>(ScriptVm::from(cx)->heapBytes()));
    return true;
}

class HeapLimitTest : public ScriptVmTest {
protected:
    void TearDown() override {
        foundation::Settings::instance().set("scriptHeapLimitMiB", foundation::Value());
        ScriptVmTest::TearDown();
    }
};

TEST_F(HeapLimitTest, TheLimitComesFromTheSettingsAndAnOutOfRangeValueIsLogged) {
    using foundation::Value;
    struct Row {
        Value setting;
        int64_t mib;
        bool logged;
    };
    const Row rows[] = {
        {Value(), ScriptVm::kDefaultHeapLimitMiB, false},
        {Value(24), 24, false},
        {Value("20"), 20, false},
        {Value(ScriptVm::kMinHeapLimitMiB), ScriptVm::kMinHeapLimitMiB, false},
        {Value(ScriptVm::kMaxHeapLimitMiB), ScriptVm::kMaxHeapLimitMiB, false},
        {Value(ScriptVm::kMinHeapLimitMiB - 1), ScriptVm::kDefaultHeapLimitMiB, true},
        {Value(ScriptVm::kMaxHeapLimitMiB + 1), ScriptVm::kDefaultHeapLimitMiB, true},
        {Value(-5), ScriptVm::kDefaultHeapLimitMiB, true},
        {Value("lots"), ScriptVm::kDefaultHeapLimitMiB, true},
        {Value(foundation::ValueList{Value(64)}), ScriptVm::kDefaultHeapLimitMiB, true},
    };
    for (const Row& row : rows) {
        foundation::Log::clearCapture();
        foundation::Settings::instance().set("scriptHeapLimitMiB", row.setting);
        startScripts();
        EXPECT_EQ(core()->vm()->heapLimitBytes(), static_cast<size_t>(row.mib) << 20)
            << row.setting.description();
        EXPECT_EQ(logged("scriptHeapLimitMiB"), row.logged) << row.setting.description();
        core()->cleanup();
    }
}

TEST_F(HeapLimitTest, RunawayAllocationStopsNearTheLimitWithItsLocationAndTheVmGoesOn) {
    constexpr size_t kLimitMiB = 32;
    // Each keeps everything it makes, up to four times the limit when nothing stops it.
    struct Row {
        const char* name;
        const char* make;  // one kept value from i
        int count;
    };
    const Row rows[] = {
        {"objects", "{ n: i, s: 'x' }", 4'000'000},
        {"arrays of numbers", "new Array(1024).fill(i)", 16 * 1024},
        {"strings", "(i + 'x'.repeat(4096)).toUpperCase()", 32 * 1024},
        {"typed arrays", "new Float64Array(1024)", 16 * 1024},
        {"map entries", "[i, [i]]", 4'000'000},
    };
    foundation::Settings::instance().set("scriptHeapLimitMiB",
                                         foundation::Value(int64_t{kLimitMiB}));
    startScripts();
    JSContext* cx = core()->getGlobalContext();
    JS::RootedObject globalObject(cx, core()->getGlobalObject());
    ASSERT_TRUE(JS_DefineFunction(cx, globalObject, "heapSize", heapSize, 0, 0));
    const size_t limit = kLimitMiB << 20;
    ASSERT_EQ(core()->vm()->heapLimitBytes(), limit);

    for (const Row& row : rows) {
        foundation::Log::clearCapture();
        const std::string script =
            "var peak = 0;\n"
            "(function () { var kept = row === 'map entries' ? new Map() : []; for (var i = 0; i "
            "< " +
            std::to_string(row.count) + "; i++) { var v = " + row.make +
            "; if (kept instanceof Map) kept.set(i, v); else kept.push(v); if (i % 256 == 0) peak "
            "= "
            "Math.max(peak, heapSize()); } })();\n"
            "peak = -1;\n";
        ASSERT_TRUE(core()->evalString("var row = '" + std::string(row.name) + "';")) << row.name;
        JS::RootedValue ignored(cx);
        EXPECT_FALSE(core()->evalString(script, &ignored, "runaway.js")) << row.name;
        EXPECT_TRUE(logged("JS: runaway.js:2:out of memory")) << row.name;
        EXPECT_FALSE(JS_IsExceptionPending(cx)) << row.name;

        // Measured while it ran: the heap never got far past the limit. Stopped at the limit it
        // peaks near 1.25 times it; a heap let grow to twice the limit is caught.
        const double peak = std::stod(global("peak"));
        EXPECT_GT(peak, 0) << row.name;
        EXPECT_LT(peak, 1.5 * static_cast<double>(limit)) << row.name;
        // The runaway's garbage goes; the VM allocates and runs as before.
        JS_GC(cx);
        EXPECT_LT(core()->vm()->heapBytes(), limit / 4) << row.name;
        EXPECT_EQ(
            eval("(function () { var a = []; for (var i = 0; i < 100000; i++) a.push({ i: i }); "
                 "return a.length; })()"),
            "100000")
            << row.name;
    }
}

TEST_F(HeapLimitTest, OneArrayGrownOnlyWithNumbersStopsNearTheLimit) {
    // Its elements grow without making a cell, so no collection ever counts them on its own.
    constexpr size_t kLimitMiB = 32;
    const size_t limit = kLimitMiB << 20;
    foundation::Settings::instance().set("scriptHeapLimitMiB",
                                         foundation::Value(int64_t{kLimitMiB}));
    startScripts();
    JSContext* cx = core()->getGlobalContext();
    ASSERT_EQ(core()->vm()->heapLimitBytes(), limit);
    // Eight times the limit if nothing stopped it.
    const std::string count = std::to_string(limit);
    struct Row {
        const char* name;
        std::string script;
    } rows[] = {
        {"push", "(function () { var a = [];\nfor (var i = 0; i < " + count +
                     "; i++) { a.push(i * 0.5); if ((i & 0xffff) == 0) n = a.length; } })();\n"},
        {"index", "(function () { var a = [];\nfor (var i = 0; i < " + count +
                      "; i++) { a[i] = i; if ((i & 0xffff) == 0) n = a.length; } })();\n"},
    };
    for (const Row& row : rows) {
        foundation::Log::clearCapture();
        ASSERT_TRUE(core()->evalString("var n = 0;"));
        JS::RootedValue ignored(cx);
        EXPECT_FALSE(core()->evalString(row.script, &ignored, "numbers.js")) << row.name;
        EXPECT_TRUE(logged("JS: numbers.js:2:out of memory")) << row.name;
        // What it held when it stopped, eight bytes a number; the array is garbage now. Its
        // storage grows by half at a time and is measured from outside the engine, so it may
        // stop one step past 1.5 times the limit; a heap let grow to twice the limit is caught by
        // the runaway test above.
        const double kept = std::stod(global("n")) * 8;
        EXPECT_GT(kept, 0) << row.name;
        EXPECT_LT(kept, 2.0 * static_cast<double>(limit)) << row.name;
        JS_GC(cx);
        EXPECT_LT(core()->vm()->heapBytes(), limit / 4) << row.name;
        EXPECT_EQ(eval("[1, 2, 3].map(function (x) { return x * 2; }).join()"), "2,4,6")
            << row.name;
    }
}

}  // namespace
