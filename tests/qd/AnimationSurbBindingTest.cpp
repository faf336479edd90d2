/*
 * Tests the script bindings that expose qd::AnimationSurb under the qd namespace, starting with
 * the class shape, property flags, joining an existing qd object and a repeated registration.
 * Lifetime tests check that each script object is paired through a proxy with one native object.
 * That pair is freed when the object is collected or the VM is cleaned up, and is still found
 * after a compacting collection moves the object. Further tests check that the script heap limit
 * counts what the objects hold natively, and that refused calls throw set texts and log an error
 * form. The last ones check how arguments are converted before they reach the analytics kit and
 * the share adapter.
 */
#include <gtest/gtest.h>
#include <js/GCAPI.h>

#include <cstdio>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/Director.h"
#include "engine/scripting/JsBindings.h"
#include "engine/scripting/ScriptVm.h"
#include "frameworks/runtime-src/Classes/AnimationSurb.h"
#include "tests/foundation/AllocationMeter.h"
#include "tests/qd/QdFixture.h"

using cocos2d::ScriptingCore;
using foundation::Log;

namespace {

// The seven prototype methods in the order of the registration table; the key-order check below
// spells out the same order.
const char* kMembers[] = {"weiXinShare",    "qqZoneShare", "SinaWeiboShare",  "countUserLevel",
                          "countEnterRoom", "countPay",    "countCustomEvent"};

class QdRegistration : public QdFixture {};

TEST_F(QdRegistration, DefinesTheClassWithItsMembersInTheNamespace) {
    startWithQd();
    // Both the constructor and create declare no parameters (length 0); create is enumerable but
    // not configurable, so scripts cannot delete or redefine it.
    EXPECT_EQ(eval("typeof qd.AnimationSurb"), "function");
    EXPECT_EQ(eval("qd.AnimationSurb.length"), "0");
    EXPECT_EQ(eval("typeof qd.AnimationSurb.create"), "function");
    EXPECT_EQ(eval("qd.AnimationSurb.create.length"), "0");
    EXPECT_EQ(eval("Object.getOwnPropertyDescriptor(qd.AnimationSurb, 'create').configurable"),
              "false");
    EXPECT_EQ(eval("Object.getOwnPropertyDescriptor(qd.AnimationSurb, 'create').enumerable"),
              "true");
    // Each method must be a non-configurable, enumerable data property whose function has length
    // 0, whatever argument count its native side checks.
    for (const char* member : kMembers) {
        const std::string d = "Object.getOwnPropertyDescriptor(qd.AnimationSurb.prototype, '" +
                              std::string(member) + "')";
        EXPECT_EQ(eval("typeof " + d + ".value"), "function") << member;
        EXPECT_EQ(eval(d + ".value.length"), "0") << member;
        EXPECT_EQ(eval(d + ".enumerable"), "true") << member;
        EXPECT_EQ(eval(d + ".configurable"), "false") << member;
    }
    // Registered in the order of the class's table.
    EXPECT_EQ(
        eval("Object.keys(qd.AnimationSurb.prototype).filter(k => k !== '__nativeObj').join()"),
        "weiXinShare,qqZoneShare,SinaWeiboShare,countUserLevel,countEnterRoom,countPay,"
        "countCustomEvent");
    // __nativeObj is an accessor with a getter only, enumerable but not configurable, so scripts
    // can read it but not assign it.
    const std::string nativeObj =
        "Object.getOwnPropertyDescriptor(qd.AnimationSurb.prototype, '__nativeObj')";
    EXPECT_EQ(eval("typeof " + nativeObj + ".get"), "function");
    EXPECT_EQ(eval("typeof " + nativeObj + ".set"), "undefined");
    EXPECT_EQ(eval(nativeObj + ".enumerable + ',' + " + nativeObj + ".configurable"), "true,false");

    // The type entry is keyed by the C++ typeid name; its JS class is named AnimationSurb and has
    // no parent prototype.
    cocos2d::js_type_class_t* type = cocos2d::jsb_find_type(typeid(qd::AnimationSurb).name());
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->jsclass->name, "AnimationSurb");
    EXPECT_EQ(type->parentProto->get(), nullptr);
}

// Runs as a start-up step before the bindings and leaves a plain qd object holding keep = 7, so
// registration can be shown to add to it instead of replacing it.
void putQdFirst(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject qd(cx, JS_NewPlainObject(cx));
    JS::RootedValue keep(cx, JS::Int32Value(7));
    JS_SetProperty(cx, qd, "keep", keep);
    JS::RootedValue qdValue(cx, JS::ObjectValue(*qd));
    JS_SetProperty(cx, global, "qd", qdValue);
}

TEST_F(QdRegistration, JoinsAnExistingNamespaceAndKeepsItsProperties) {
    // The step order matters: putQdFirst must run before registerQdBindings for the existing
    // object to be there.
    startScripts({putQdFirst, registerQdBindings});
    EXPECT_EQ(eval("qd.keep"), "7");
    EXPECT_EQ(eval("typeof qd.AnimationSurb.create"), "function");
}

TEST_F(QdRegistration, ASecondRegistrationKeepsTheFirstTypeEntry) {
    JSContext* cx = startWithQd();
    // The entry found before and after the second registration must be the same pointer.
    auto* first = cocos2d::jsb_find_type(typeid(qd::AnimationSurb).name());
    JS::RootedObject global(cx, ScriptingCore::getInstance()->getGlobalObject());
    registerQdBindings(cx, global);
    EXPECT_EQ(cocos2d::jsb_find_type(typeid(qd::AnimationSurb).name()), first);
    // Objects still come from the first class's prototype, which still has the members.
    EXPECT_EQ(attempt("qd.AnimationSurb.create().countUserLevel(2)"), "ok");
    // The single analytics entry shows that countUserLevel reached the native side.
    ASSERT_EQ(analytics().size(), 1u);
}

class AnimationSurbObjects : public QdFixture {};

TEST_F(AnimationSurbObjects, CreateGivesANewPairedObjectEachTimeAndRefusesArguments) {
    startWithQd();
    EXPECT_EQ(
        eval("(function () { var a = qd.AnimationSurb.create(), b = qd.AnimationSurb.create();"
             " return (a !== b) + ',' + (a instanceof qd.AnimationSurb) + ',' + a.__nativeObj + ','"
             " + b.__nativeObj; })()"),
        "true,true,true,true");
    // Two creates give two proxies; the count is kept to show that the refused call below adds
    // none.
    size_t proxies = ScriptingCore::getInstance()->bindings().proxyCount();
    EXPECT_EQ(proxies, 2u);

    Log::clearCapture();
    // create with any argument throws this text before making anything, and logs no error form.
    EXPECT_EQ(attempt("qd.AnimationSurb.create(1)"),
              "threw: js_cocos2dx_Animationsurb_create : wrong number of arguments");
    EXPECT_FALSE(loggedErrorForm());
    EXPECT_EQ(ScriptingCore::getInstance()->bindings().proxyCount(), proxies);
}

TEST_F(AnimationSurbObjects, NewCallsCtorFromThePrototypeWithTheArgumentsAndTheObject) {
    startWithQd();
    EXPECT_EQ(eval("(function () { var o = new qd.AnimationSurb(1, 'b'); return o instanceof "
                   "qd.AnimationSurb; })()"),
              "true");
    // With _ctor defined on the prototype, new calls it with the constructor's arguments and with
    // this already paired, so seen records true for __nativeObj.
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
        "var seen = [];"
        "qd.AnimationSurb.prototype._ctor = function (a, b) { seen.push(a, b, this.__nativeObj); "
        "this.mark = a; };"
        "var made = new qd.AnimationSurb(1, 'b');"));
    EXPECT_EQ(eval("seen.join()"), "1,b,true");
    EXPECT_EQ(eval("made.mark"), "1");
    EXPECT_EQ(attempt("made.countUserLevel(4)"), "ok");
    EXPECT_EQ(analytics().size(), 1u);
}

// The two roads by which a script makes an object.
struct Road {
    const char* name;
    // Script text evaluated as an expression, so it can be spliced into larger scripts.
    const char* make;
};
const Road kRoads[] = {{"constructed", "new qd.AnimationSurb()"},
                       {"created", "qd.AnimationSurb.create()"}};

// The number of script-native pairings the bindings hold right now.
size_t proxyCount() { return ScriptingCore::getInstance()->bindings().proxyCount(); }

// A full collection that also compacts the heap, moving what survives.
void collectAndCompact(JSContext* cx) {
    // Marks every zone, so that the shrinking collection compacts all of them and not only those
    // already scheduled.
    JS::PrepareForFullGC(cx);
    JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
}

TEST_F(AnimationSurbObjects, ObjectsNoScriptReachesAreCollectedWithTheirNativeObjects) {
    JSContext* cx = startWithQd();
    // Objects from earlier fixtures may still be alive, so every native count is checked relative
    // to this one.
    const size_t nativesBefore = qd::AnimationSurb::liveCount();
    for (const Road& road : kRoads) {
        // One object is kept in a global and 1000 are made inside a function, so only the kept one
        // stays reachable: 1001 proxies and 1001 natives before the collection.
        ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
            std::string("var kept = ") + road.make +
            "; (function () { for (var i = 0; i < 1000; i++) " + road.make + "; })();"))
            << road.name;
        EXPECT_EQ(proxyCount(), 1001u) << road.name;
        EXPECT_EQ(qd::AnimationSurb::liveCount(), nativesBefore + 1001) << road.name;

        // The collection must free both the proxy and the native object of each of the 1000
        // unreachable objects.
        JS_GC(cx);
        // Only the kept one is left, paired and working.
        EXPECT_EQ(proxyCount(), 1u) << road.name;
        EXPECT_EQ(qd::AnimationSurb::liveCount(), nativesBefore + 1) << road.name;
        EXPECT_EQ(attempt("kept.countUserLevel(5)"), "ok") << road.name;
        EXPECT_EQ(eval("kept.__nativeObj"), "true") << road.name;

        // Dropping the last reference and collecting again brings both counts back to where they
        // started.
        ASSERT_TRUE(ScriptingCore::getInstance()->evalString("kept = null;"));
        JS_GC(cx);
        EXPECT_EQ(proxyCount(), 0u) << road.name;
        EXPECT_EQ(qd::AnimationSurb::liveCount(), nativesBefore) << road.name;
    }
    // One countUserLevel entry for each road.
    EXPECT_EQ(analytics().size(), 2u);

    // The VM going away frees the native objects of those still alive.
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
        "var a = qd.AnimationSurb.create(), b = new qd.AnimationSurb();"));
    EXPECT_EQ(qd::AnimationSurb::liveCount(), nativesBefore + 2);
    ScriptingCore::getInstance()->cleanup();
    EXPECT_EQ(qd::AnimationSurb::liveCount(), nativesBefore);
}

TEST_F(AnimationSurbObjects, KeptObjectsWorkAfterCollectionsThatMoveThem) {
    JSContext* cx = startWithQd();
    // A few kept among many dropped: compacting moves the kept ones out of the emptied arenas.
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
        "var keep = [];"
        "(function () { for (var i = 0; i < 20000; i++) { var o = i % 2 ? new qd.AnimationSurb() "
        ": qd.AnimationSurb.create(); if (i % 1000 < 2) keep.push(o); } })();"));
    // i % 1000 < 2 keeps i = 0, 1, 1000, 1001, up to 19000 and 19001. That is two in every
    // thousand over 20000 iterations, 40 in all, alternating create (even i) and new (odd i).
    constexpr uint32_t kKept = 40;
    // Reads keep[0..39] from the global on each call, so after a moving collection it answers the
    // objects' new addresses.
    auto keptObjects = [&] {
        std::vector<JSObject*> objects;
        JS::RootedValue keep(cx);
        JS::RootedObject global(cx, ScriptingCore::getInstance()->getGlobalObject());
        EXPECT_TRUE(JS_GetProperty(cx, global, "keep", &keep));
        JS::RootedObject array(cx, &keep.toObject());
        for (uint32_t i = 0; i < kKept; ++i) {
            JS::RootedValue v(cx);
            EXPECT_TRUE(JS_GetElement(cx, array, i, &v));
            objects.push_back(&v.toObject());
        }
        return objects;
    };
    const std::vector<JSObject*> before = keptObjects();
    std::vector<void*> natives;
    // The native pointers are recorded before compaction and serve as the identity to compare
    // against afterwards.
    for (JSObject* obj : before) natives.push_back(cocos2d::jsb_get_js_proxy(obj)->ptr);

    // Three shrinking collections; at least one kept object must have moved, which is checked
    // below.
    for (int i = 0; i < 3; ++i) collectAndCompact(cx);
    // Only the 40 kept pairings remain after the dropped objects are collected.
    EXPECT_EQ(proxyCount(), kKept);
    const std::vector<JSObject*> after = keptObjects();
    size_t moved = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) ++moved;
        // Both ways lead to the object where it is now, and to the same native object.
        cocos2d::js_proxy_t* proxy = cocos2d::jsb_get_js_proxy(after[i]);
        ASSERT_NE(proxy, nullptr) << i;
        EXPECT_EQ(proxy->ptr, natives[i]) << i;
        EXPECT_EQ(proxy->obj(), after[i]) << i;
        EXPECT_EQ(cocos2d::jsb_get_native_proxy(natives[i]), proxy) << i;
        // A pairing found again by its native object answers the object where it is now.
        auto* native = static_cast<qd::AnimationSurb*>(natives[i]);
        EXPECT_EQ(
            cocos2d::js_get_or_create_proxy(cx, native, cocos2d::NativeOwner::ScriptObject)->obj(),
            after[i])
            << i;
    }
    // If nothing moved, the lookups above say nothing about moved objects, so at least one move is
    // required.
    EXPECT_GT(moved, 0u) << "nothing moved: the test shows nothing";

    // Each kept object calls through to its native object with its index as the level, so the last
    // analytics entry holds kKept - 1 = 39.
    EXPECT_EQ(attempt("keep.forEach(function (o, i) { o.countUserLevel(i); if (o.__nativeObj !== "
                      "true) throw new Error('no native object'); })"),
              "ok");
    const std::vector<foundation::Value> calls = analytics();
    ASSERT_EQ(calls.size(), kKept);
    EXPECT_EQ(calls.back()["level"].integerValue(), kKept - 1);
}

TEST_F(AnimationSurbObjects, AShareCompletedAfterItsObjectIsCollectedStillReachesTheScript) {
    JSContext* cx = startWithQd();
    // With no outcome set, both shares stay pending (pendingCount is 2 below) until
    // completePending is called after the collection.
    adapter()->setOutcome(std::nullopt);
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
        "var shared = []; function share_callback(p) { shared.push(p); }"
        "(function () { qd.AnimationSurb.create().weiXinShare('u', 't', 'i'); new "
        "qd.AnimationSurb().qqZoneShare('u', 't', 'i'); })();"));
    // Both objects were made inside a function, so this collection frees them and their natives
    // before either share finishes.
    JS_GC(cx);
    EXPECT_EQ(qd::AnimationSurb::liveCount(), 0u);
    ASSERT_EQ(adapter()->pendingCount(), 2u);
    EXPECT_TRUE(adapter()->completePending(200));
    EXPECT_TRUE(adapter()->completePending(200));
    // The queued callbacks are delivered by running the loop and drawing a scene, and both must
    // reach share_callback, which records 2 and 4.
    loop->runPending();
    cocos2d::Director::getInstance()->drawScene();
    EXPECT_EQ(eval("shared.join()"), "2,4");
}

class AnimationSurbHeap : public QdFixture {
protected:
    // The heap-limit setting is cleared so that later tests start with the default limit.
    void TearDown() override {
        foundation::Settings::instance().set("scriptHeapLimitMiB", foundation::Value());
        QdFixture::TearDown();
    }

    // Starts with a heap limit of the test's own, read from the setting as the game reads it.
    JSContext* startWithLimit(int64_t mib) {
        foundation::Settings::instance().set("scriptHeapLimitMiB", foundation::Value(mib));
        JSContext* cx = startWithQd();
        // The setting is in MiB, and heapLimitBytes must be mib << 20; 32 gives 33554432 bytes.
        EXPECT_EQ(cocos2d::ScriptVm::from(cx)->heapLimitBytes(), static_cast<size_t>(mib) << 20);
        return cx;
    }

    // Keeps objects of the road until the heap limit stops the script; answers how many fit.
    size_t fillTheHeap(JSContext* cx, const Road& road) {
        Log::clearCapture();
        JS::RootedValue ignored(cx);
        EXPECT_FALSE(ScriptingCore::getInstance()->evalString(
            std::string("var keep = []; for (;;) keep.push(") + road.make + ");", &ignored,
            "objects.js"))
            << road.name;
        EXPECT_TRUE(Log::contains("JS: objects.js:1:out of memory")) << road.name;
        return proxyCount();
    }
};

TEST_F(AnimationSurbHeap, KeptObjectsEndWithTheScriptHeapsOutOfMemoryAndFreeItOnceDropped) {
    // What the objects hold natively counts toward the script heap while they live, or a loop
    // that keeps them grows the process far past the limit.
    constexpr int64_t kLimitMiB = 32;
    for (const Road& road : kRoads) {
        // Each road gets a new VM, since cleanup at the end of the loop ends the previous one.
        JSContext* cx = startWithLimit(kLimitMiB);
        size_t native = 0, objects = 0;
        {
            // The meter counts native allocation during the fill only; its scope ends before the
            // drop below.
            testsupport::AllocationMeter meter;
            objects = fillTheHeap(cx, road);
            native = meter.bytes();
        }
        // More than 1000 objects must fit, while native allocation stays under 32 << 20 bytes.
        EXPECT_GT(objects, 1000u) << road.name;
        // The cells and what the objects hold natively share the one limit.
        EXPECT_LT(native, static_cast<size_t>(kLimitMiB) << 20)
            << road.name << ": " << objects << " objects";
        // Every filled object is still alive natively until it is dropped.
        EXPECT_EQ(qd::AnimationSurb::liveCount(), objects) << road.name;

        // Let go, they go, and the VM allocates as before.
        ASSERT_TRUE(ScriptingCore::getInstance()->evalString("keep = null;")) << road.name;
        JS_GC(cx);
        EXPECT_EQ(proxyCount(), 0u) << road.name;
        EXPECT_EQ(qd::AnimationSurb::liveCount(), 0u) << road.name;
        // 500000 small objects must fit now, showing that the heap was given back after the drop.
        EXPECT_EQ(eval("(function () { var a = []; for (var i = 0; i < 500000; i++) a.push({ i: i "
                       "}); return a.length; })()"),
                  "500000")
            << road.name;
        ScriptingCore::getInstance()->cleanup();
    }
}

TEST_F(AnimationSurbHeap, RoundsOfObjectsNothingKeepsStayWithinTheLimit) {
    // Uses the smallest limit ScriptVm allows, which keeps fit and the rounds small.
    JSContext* cx = startWithLimit(cocos2d::ScriptVm::kMinHeapLimitMiB);
    cocos2d::ScriptVm* vm = cocos2d::ScriptVm::from(cx);
    // Collected first so that start measures the heap without leftovers from start-up.
    JS_GC(cx);
    const size_t start = vm->heapBytes();
    // How many objects the limit holds at once.
    const size_t fit = fillTheHeap(cx, kRoads[0]);
    ASSERT_GT(fit, 1000u);
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString("keep = null;"));
    // Eight rounds of twice that by both roads, then one of ten times it.
    std::vector<std::pair<const Road*, size_t>> rounds;
    // Even rounds use construction and odd rounds use create, each making 2 × fit objects that
    // nothing keeps; the last round makes 10 × fit with create.
    for (int i = 0; i < 8; ++i) rounds.emplace_back(&kRoads[i % 2], 2 * fit);
    rounds.emplace_back(&kRoads[1], 10 * fit);
    for (size_t i = 0; i < rounds.size(); ++i) {
        const auto& [road, count] = rounds[i];
        Log::clearCapture();
        EXPECT_TRUE(ScriptingCore::getInstance()->evalString("(function () { for (var i = 0; i < " +
                                                             std::to_string(count) + "; i++) " +
                                                             road->make + "; })();"))
            << "round " << i << ", " << road->name;
        // No round may run out of memory, so each round's garbage must be reclaimed within the
        // limit.
        EXPECT_FALSE(Log::contains("out of memory")) << "round " << i << ", " << road->name;
    }
    // The heap is back near where it started, and nothing native is left behind.
    JS_GC(cx);
    const size_t end = vm->heapBytes();
    // After a collection the heap must be less than 1 MiB (1 << 20 bytes) above start.
    EXPECT_LT(end, start + (1u << 20)) << "started at " << start << " bytes";
    EXPECT_EQ(proxyCount(), 0u);
    EXPECT_EQ(qd::AnimationSurb::liveCount(), 0u);
    // Printed for reading the run's figures; nothing checks it.
    std::printf(
        "[ heap     ] %zu objects fit in %lld MiB; heap %zu bytes at start, %zu after %zu "
        "rounds and a collection\n",
        fit, static_cast<long long>(cocos2d::ScriptVm::kMinHeapLimitMiB), start, end,
        rounds.size());
}

class AnimationSurbCalls : public QdFixture {
protected:
    void SetUp() override {
        QdFixture::SetUp();
        // Each test starts with one created object s and a text big ten times kScriptTextChars,
        // then clears the log so that only the call under test shows.
        startWithQd();
        ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
            "var s = qd.AnimationSurb.create(); var big = 'T'.repeat(" +
            std::to_string(10 * foundation::budget::kScriptTextChars) + ");"));
        Log::clearCapture();
    }
};

struct Refusal {
    const char* call;
    // The text the call must throw.
    const char* error;
    bool logged;  // the error form's two lines
};

TEST_F(AnimationSurbCalls, RefusedCallsRaiseTheirTextAndCallNothing) {
    // The cases cover four kinds of refusal. Wrong argument counts mostly name the count and the
    // expected number, though countPay does not. Others are an argument that cannot be converted,
    // this not paired with a native object, and a text over its budget.
    const Refusal cases[] = {
        {"s.countUserLevel()",
         "js_cocos2dx_AnimationsurbCountUserLevel_getDescription : wrong number of arguments: 0, "
         "was expecting 1",
         false},
        {"s.weiXinShare('u', 't')",
         "js_cocos2dx_AnimationsurbWeiXinShare_getDescription : wrong number of arguments: 2, was "
         "expecting 3",
         false},
        {"s.countPay(1, 2)",
         "js_cocos2dx_AnimationsurbCountPay_getDescription : wrong number of arguments", false},
        {"s.countCustomEvent('a', 'b', 'c', 'd')",
         "js_cocos2dx_AnimationsurbCountCustomEvent_getDescription : wrong number of arguments: 4, "
         "was expecting 3",
         false},
        {"s.weiXinShare('u', 't', null)",
         "js_cocos2dx_AnimationsurbWeiXinShare_getDescription : Error shareImage", true},
        {"s.qqZoneShare(undefined, 't', 'i')",
         "js_cocos2dx_AnimationsurbQQZoneShare_getDescription : Error shareUrl", true},
        {"s.SinaWeiboShare('u', true, 'i')",
         "js_cocos2dx_AnimationsurbSinaWeiboShare_getDescription : Error shareTxt", true},
        {"s.countEnterRoom(undefined)",
         "js_cocos2dx_AnimationsurbCountEnterRoom_getDescription : roomLevel", true},
        {"s.countUserLevel('seven')",
         "js_cocos2dx_AnimationsurbCountUserLevel_getDescription : Error level", true},
        {"s.countPay(1, {}, 2)", "js_cocos2dx_AnimationsurbCountPay_getDescription : Error source",
         true},
        {"s.countCustomEvent('buy', null, '1')",
         "js_cocos2dx_AnimationsurbCountCustomEvent_getDescription : Error arg0", true},
        {"s.countCustomEvent('buy', 'gold', {})",
         "js_cocos2dx_AnimationsurbCountCustomEvent_getDescription : Error arg1", true},
        {"qd.AnimationSurb.prototype.countPay.call({}, 1, 2, 3)",
         "js_cocos2dx_AnimationsurbCountPay_getDescription : Invalid Native Object", true},
        {"qd.AnimationSurb.prototype.weiXinShare('u', 't', 'i')",
         "js_cocos2dx_AnimationsurbWeiXinShare_getDescription : Invalid Native Object", true},
        // Texts over their budget are refused as any text that cannot be converted.
        {"s.weiXinShare('u', big, 'i')",
         "js_cocos2dx_AnimationsurbWeiXinShare_getDescription : Error shareTxt", true},
        {"s.countEnterRoom(big)",
         "js_cocos2dx_AnimationsurbCountEnterRoom_getDescription : roomLevel", true},
        {"s.countCustomEvent('buy', 'gold', big)",
         "js_cocos2dx_AnimationsurbCountCustomEvent_getDescription : Error arg1", true},
        // The native object is looked for before the arguments are counted.
        {"s.countEnterRoom.call({})",
         "js_cocos2dx_AnimationsurbCountEnterRoom_getDescription : Invalid Native Object", true},
    };
    for (const Refusal& c : cases) {
        Log::clearCapture();
        // attempt answers "threw: " followed by the message when the call throws.
        EXPECT_EQ(attempt(c.call), std::string("threw: ") + c.error) << c.call;
        EXPECT_EQ(loggedErrorForm(), c.logged) << c.call;
        if (c.logged) {
            const std::vector<std::string> lines = Log::captured();
            ASSERT_GE(lines.size(), 2u) << c.call;
            // The function name is the error text before " : ". The second-to-last log line must
            // name it along with jsb_qd_auto.cpp, and the last line must be the error itself.
            const std::string function =
                std::string(c.error).substr(0, std::string(c.error).find(" : "));
            EXPECT_NE(lines[lines.size() - 2].find("jsb_qd_auto.cpp: Line: "), std::string::npos)
                << c.call;
            EXPECT_NE(lines[lines.size() - 2].find(", Function: " + function), std::string::npos)
                << c.call;
            EXPECT_EQ(lines.back(), c.error) << c.call;
        }
    }
    // No refused call may reach analytics or the share adapter.
    EXPECT_TRUE(analytics().empty());
    EXPECT_TRUE(adapter()->requests().empty());
}

struct Passing {
    const char* call;
    const char* expectedCall;  // the kit's record
    // The entry in the analytics record to compare; the type of value decides whether it is
    // compared as text or as a number.
    const char* field;
    foundation::Value value;
};

TEST_F(AnimationSurbCalls, ArgumentsAreConvertedAsTheBindingsConvert) {
    // countEnterRoom takes text, so numbers arrive as their string. countUserLevel takes an
    // integer: 3.9 gives 3, -3.9 gives -3, true gives 1, null gives 0 and '7' gives 7. countPay's
    // cash and coin arrive as whole numbers: 6.5 gives 6, 1e21 gives 1, '12abc' gives 12, and
    // 'abc' and undefined give 0. countCustomEvent with a nonempty third argument sends
    // attributes; with an empty one it sends a plain event named by the first.
    const Passing cases[] = {
        {"s.countEnterRoom(3)", "startLevel", "level", foundation::Value("3")},
        {"s.countEnterRoom(1.5)", "startLevel", "level", foundation::Value("1.5")},
        {"s.countEnterRoom('房间 3')", "startLevel", "level", foundation::Value("房间 3")},
        {"s.countUserLevel('7')", "setUserLevel", "level", foundation::Value(7)},
        {"s.countUserLevel(3.9)", "setUserLevel", "level", foundation::Value(3)},
        {"s.countUserLevel(-3.9)", "setUserLevel", "level", foundation::Value(-3)},
        {"s.countUserLevel(true)", "setUserLevel", "level", foundation::Value(1)},
        {"s.countUserLevel(null)", "setUserLevel", "level", foundation::Value(0)},
        {"s.countPay(6.5, 1, '100')", "pay", "cash", foundation::Value(6.0)},
        {"s.countPay(6.5, 1, '100')", "pay", "coin", foundation::Value(100.0)},
        {"s.countPay(6.5, '1', 100)", "pay", "source", foundation::Value(1)},
        {"s.countPay('abc', 1, 1)", "pay", "cash", foundation::Value(0.0)},
        {"s.countPay('12abc', 1, 1)", "pay", "cash", foundation::Value(12.0)},
        {"s.countPay(undefined, 1, 1)", "pay", "cash", foundation::Value(0.0)},
        {"s.countPay(1e21, 1, 1)", "pay", "cash", foundation::Value(1.0)},
        {"s.countPay(' -42', 1, 1)", "pay", "cash", foundation::Value(-42.0)},
        {"s.countCustomEvent('buy', 'gold', 5)", "eventWithAttributes", "attributes",
         foundation::Value("quantity,5|type,gold")},
        {"s.countCustomEvent(7, 'gold', '')", "event", "eventId", foundation::Value("7")},
    };
    for (const Passing& c : cases) {
        // The analytics kit is reset and started again for each case, so analytics() holds only
        // that call.
        umeng::MobClickCpp::reset();
        umeng::MobClickCpp::startWithAppkey("analytics-test-key", "test-channel");
        // Every method must return undefined to the script.
        EXPECT_EQ(eval("String(" + std::string(c.call) + ")"), "undefined") << c.call;
        std::vector<foundation::Value> calls = analytics();
        ASSERT_EQ(calls.size(), 1u) << c.call;
        EXPECT_EQ(calls[0]["call"].stringValue(), c.expectedCall) << c.call;
        // Text values are compared exactly, numbers with EXPECT_DOUBLE_EQ.
        if (c.value.isString())
            EXPECT_EQ(calls[0][c.field].stringValue(), c.value.stringValue()) << c.call;
        else
            EXPECT_DOUBLE_EQ(calls[0][c.field].doubleValue(), c.value.doubleValue()) << c.call;
    }
    EXPECT_FALSE(loggedErrorForm());
}

TEST_F(AnimationSurbCalls, SharesPassTheirThreeTextsToTheAdapter) {
    // weiXinShare goes to kWeixinTimeline with its arguments taken as url, text and image, and the
    // number 12 arrives as the image text "12".
    EXPECT_EQ(eval("String(s.weiXinShare('http://example.com/g', 'come play', 12))"), "undefined");
    ASSERT_EQ(adapter()->requests().size(), 1u);
    const auto& request = adapter()->requests()[0];
    EXPECT_EQ(request.platform, share::ShareAdapter::kWeixinTimeline);
    EXPECT_EQ(request.text, "come play");
    EXPECT_EQ(request.image, "12");
    EXPECT_EQ(request.targetUrl, "http://example.com/g");
}

}  // namespace
