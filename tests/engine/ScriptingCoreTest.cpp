#include <js/GCAPI.h>
#include <js/Object.h>

#include "engine/scripting/JsBindings.h"
#include "engine/scripting/ScriptVm.h"
#include "tests/engine/EngineTestFixture.h"

using namespace cocos2d;

namespace {

std::vector<int> g_order;
void first(JSContext*, JS::HandleObject) { g_order.push_back(1); }
void second(JSContext* cx, JS::HandleObject global) {
    g_order.push_back(2);
    JS::RootedValue v(cx, JS::Int32Value(2));
    JS_SetProperty(cx, global, "registeredSecond", v);
}

class ScriptCoreTest : public EngineTestFixture {
protected:
    void SetUp() override {
        EngineTestFixture::SetUp();
        FileUtils::getInstance()->setSearchPaths(
            {std::string(VELLIMOR_SOURCE_DIR) + "/tests/engine/fixtures"});
    }
};

TEST_F(ScriptCoreTest, StartRunsRegisterCallbacksInListOrder) {
    g_order.clear();
    startScripts({second, first, second});
    EXPECT_EQ(g_order, (std::vector<int>{2, 1, 2}));
    EXPECT_EQ(eval("registeredSecond"), "2");
    EXPECT_TRUE(ScriptingCore::getInstance()->start());  // started already: nothing runs again
    EXPECT_EQ(g_order.size(), 3u);
}

TEST_F(ScriptCoreTest, ScriptErrorsAreLoggedWithFileAndLine) {
    startScripts();
    EXPECT_FALSE(ScriptingCore::getInstance()->runScript("bad_line3.js"));
    EXPECT_TRUE(logged("JS: bad_line3.js:3:ReferenceError: undefinedFunctionCall is not defined"));
    EXPECT_EQ(eval("before"), "1");  // the lines before the error ran

    EXPECT_FALSE(ScriptingCore::getInstance()->runScript("syntax_error.js"));
    EXPECT_TRUE(logged("JS: syntax_error.js:1:SyntaxError"));

    EXPECT_FALSE(ScriptingCore::getInstance()->runScript("missing.js"));
    EXPECT_TRUE(logged("JS: cannot find script missing.js"));

    EXPECT_FALSE(ScriptingCore::getInstance()->evalString("null.x"));
    EXPECT_TRUE(logged("JS: (eval):1:TypeError"));
    // Errors do not stick: the VM goes on.
    EXPECT_EQ(eval("1 + 1"), "2");
}

TEST_F(ScriptCoreTest, ScriptsReadThroughTheWholeFileReader) {
    startScripts();
    std::vector<std::string> reads;
    FileUtils::getInstance()->setWholeFileReader([&](const std::string& name, bool textMode) {
        reads.push_back(name + (textMode ? ":text" : ":bytes"));
        std::string src = "readByHook = 5;";
        return Data(std::vector<unsigned char>(src.begin(), src.end()));
    });
    EXPECT_TRUE(ScriptingCore::getInstance()->runScript("main.js"));
    EXPECT_EQ(reads, (std::vector<std::string>{"main.js:text"}));
    EXPECT_EQ(eval("readByHook"), "5");
}

TEST_F(ScriptCoreTest, ExecuteFunctionWithOwnerCallsWithThisAndArguments) {
    JSContext* cx = startScripts();
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
        "var owner = { base: 10, add: function (a, b) { return this.base + a + b; }, boom: "
        "function () { throw new Error('x'); } };"));
    JS::RootedValue owner(cx);
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString("owner", &owner));
    JS::RootedValueArray<2> args(cx);
    args[0].setInt32(1);
    args[1].setInt32(2);
    JS::RootedValue ret(cx);
    ASSERT_TRUE(ScriptingCore::getInstance()->executeFunctionWithOwner(owner, "add", args, &ret));
    EXPECT_EQ(ret.toInt32(), 13);
    EXPECT_FALSE(
        ScriptingCore::getInstance()->executeFunctionWithOwner(owner, "absent", args, &ret));
    EXPECT_FALSE(ScriptingCore::getInstance()->executeFunctionWithOwner(owner, "base", args, &ret));
    EXPECT_FALSE(ScriptingCore::getInstance()->executeFunctionWithOwner(owner, "boom", args, &ret));
    EXPECT_TRUE(logged("Error: x"));
    EXPECT_FALSE(JS_IsExceptionPending(cx));
}

struct Widget {
    virtual ~Widget() = default;
};
struct FancyWidget : Widget {};

const JSClass kWidgetClass = {"Widget", JSCLASS_HAS_RESERVED_SLOTS(2), nullptr, nullptr, nullptr,
                              nullptr};

TEST_F(ScriptCoreTest, RootedProxiesPairBothWaysAndSurviveGarbageCollection) {
    JSContext* cx = startScripts();
    JS::RootedObject global(cx, ScriptingCore::getInstance()->getGlobalObject());
    JS::RootedObject proto(cx, JS_NewPlainObject(cx));
    JS::RootedObject none(cx);
    js_type_class_t* type = jsb_register_class<FancyWidget>(cx, &kWidgetClass, proto, none);
    ASSERT_NE(type, nullptr);
    // A second registration under the same name keeps the first entry.
    JS::RootedObject otherProto(cx, JS_NewPlainObject(cx));
    EXPECT_EQ(jsb_register_class<FancyWidget>(cx, &kWidgetClass, otherProto, none), type);

    FancyWidget fancy;
    Widget* asBase = &fancy;
    // The run-time type name finds the entry even through a base pointer.
    js_proxy_t* proxy = js_get_or_create_proxy(cx, asBase);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(js_get_or_create_proxy(cx, asBase), proxy);
    EXPECT_TRUE(proxy->rootName.empty());
    JSObject* obj = proxy->obj();
    EXPECT_EQ(jsb_get_js_proxy(obj), proxy);
    EXPECT_EQ(jsb_get_native_proxy(&fancy), proxy);

    // Unreferenced from script, the object is kept by its proxy and still maps after a
    // collection that may move it.
    JS::PrepareForFullGC(cx);
    JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
    EXPECT_EQ(jsb_get_js_proxy(proxy->obj()), proxy);
    EXPECT_EQ(JS::GetClass(proxy->obj()), &kWidgetClass);

    // Plain objects have no proxy; a class without a type entry gets none.
    JS::RootedObject plain(cx, JS_NewPlainObject(cx));
    EXPECT_EQ(jsb_get_js_proxy(plain), nullptr);
    int unregistered = 0;
    EXPECT_EQ(js_get_or_create_proxy(cx, &unregistered), nullptr);

    // Named roots keep their name.
    Widget plainWidget;
    JS::RootedObject obj2(cx, jsb_create_object(cx, type));
    js_proxy_t* named = jsb_new_proxy(&plainWidget, obj2, "test::Widget");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->rootName, "test::Widget");

    jsb_remove_proxy(proxy);
    EXPECT_EQ(jsb_get_native_proxy(&fancy), nullptr);
    EXPECT_EQ(ScriptingCore::getInstance()->bindings().proxyCount(), 1u);
}

// A native object a script object owns, counted so a leak or a second free shows.
struct Owned final {
    static int live;
    static int freed;
    Owned() { ++live; }
    ~Owned() {
        --live;
        ++freed;
    }
};
int Owned::live = 0;
int Owned::freed = 0;

void finalizeOwner(JS::GCContext*, JSObject* obj) { JsBindingRegistry::finalize(obj); }
const JSClassOps kOwnerOps = {nullptr, nullptr,       nullptr, nullptr, nullptr,
                              nullptr, finalizeOwner, nullptr, nullptr, nullptr};
constexpr JSClass ownerClass(const char* name, uint32_t flags, const JSClassOps* ops) {
    return {name, flags, ops, nullptr, nullptr, nullptr};
}
const JSClass kOwnerClass =
    ownerClass("Owner", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, &kOwnerOps);
// Classes an owner may not be of: the finaliser could not end the pairing (there is none, or it
// runs off the main thread), or the registry has no slot to be found by.
const JSClass kNoFinaliserClass = ownerClass("NoFinaliser", JSCLASS_HAS_RESERVED_SLOTS(2), nullptr);
const JSClass kBackgroundClass = ownerClass(
    "Background", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_BACKGROUND_FINALIZE, &kOwnerOps);
const JSClass kOneSlotClass =
    ownerClass("OneSlot", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE, &kOwnerOps);

class OwnedPairingTest : public ScriptCoreTest {
protected:
    void SetUp() override {
        ScriptCoreTest::SetUp();
        Owned::live = Owned::freed = 0;
        cx = startScripts();
        JS::RootedObject proto(cx, JS_NewPlainObject(cx));
        JS::RootedObject none(cx);
        type = jsb_register_class<Owned>(cx, &kOwnerClass, proto, none);
        ASSERT_NE(type, nullptr);
    }

    JsBindingRegistry& bindings() { return ScriptingCore::getInstance()->bindings(); }

    // A new owner object paired with a new native object holding `bytes`; kept by the global
    // under `name` when one is given.
    Owned* makeOwner(size_t bytes = sizeof(Owned), const char* name = nullptr) {
        JS::RootedObject obj(cx, jsb_create_object(cx, type));
        auto* native = new Owned();
        if (!bindings().newProxy(cx, native, obj, nullptr, bytes, NativeOwner::ScriptObject,
                                 jsb_delete_native<Owned>))
            return nullptr;
        if (name) {
            JS::RootedObject global(cx, ScriptingCore::getInstance()->getGlobalObject());
            JS::RootedValue v(cx, JS::ObjectValue(*obj));
            JS_SetProperty(cx, global, name, v);
        }
        return native;
    }

    JSObject* global(const char* name) {
        JS::RootedObject g(cx, ScriptingCore::getInstance()->getGlobalObject());
        JS::RootedValue v(cx);
        JS_GetProperty(cx, g, name, &v);
        return v.isObject() ? &v.toObject() : nullptr;
    }

    JSContext* cx = nullptr;
    js_type_class_t* type = nullptr;
};

TEST_F(OwnedPairingTest, AnObjectNoScriptReachesIsCollectedAndItsMemoryLeavesTheCount) {
    ScriptVm* vm = ScriptingCore::getInstance()->vm();
    JS_GC(cx);
    const size_t start = vm->heapBytes();
    constexpr size_t kBytes = 1 << 20;
    Owned* kept = makeOwner(kBytes, "kept");
    for (int i = 0; i < 16; ++i) ASSERT_NE(makeOwner(kBytes), nullptr);
    EXPECT_EQ(Owned::live, 17);
    // Counted while alive, 17 MiB of it.
    EXPECT_GE(vm->heapBytes(), start + 17 * kBytes);

    JS_GC(cx);
    EXPECT_EQ(Owned::live, 1);
    EXPECT_EQ(Owned::freed, 16);
    EXPECT_EQ(bindings().proxyCount(), 1u);
    EXPECT_GE(vm->heapBytes(), start + kBytes);
    EXPECT_LT(vm->heapBytes(), start + 2 * kBytes);
    ASSERT_NE(bindings().nativeProxy(kept), nullptr);
    EXPECT_EQ(bindings().nativeProxy(kept)->obj(), global("kept"));

    ASSERT_TRUE(ScriptingCore::getInstance()->evalString("kept = null;"));
    JS_GC(cx);
    EXPECT_EQ(Owned::live, 0);
    EXPECT_EQ(bindings().proxyCount(), 0u);
    EXPECT_LT(vm->heapBytes(), start + kBytes);
}

TEST_F(OwnedPairingTest, EveryWayAPairingEndsFreesItsNativeObjectOnce) {
    // Removed while its object lives: freed then; the object's own collection frees nothing.
    Owned* removed = makeOwner(sizeof(Owned), "removed");
    bindings().removeProxy(bindings().nativeProxy(removed));
    EXPECT_EQ(Owned::freed, 1);
    EXPECT_EQ(bindings().jsProxy(global("removed")), nullptr);
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString("removed = null;"));
    JS_GC(cx);
    EXPECT_EQ(Owned::freed, 1);

    // A native object paired with another object moves with its pairing: the first object's
    // collection frees nothing, the second's frees it.
    Owned* moved = makeOwner(sizeof(Owned), "first");
    {
        JS::RootedObject second(cx, jsb_create_object(cx, type));
        ASSERT_NE(bindings().newProxy(cx, moved, second, nullptr, sizeof(Owned),
                                      NativeOwner::ScriptObject, jsb_delete_native<Owned>),
                  nullptr);
        EXPECT_EQ(bindings().jsProxy(global("first")), nullptr);
        EXPECT_EQ(bindings().jsProxy(second)->ptr, moved);
        ASSERT_TRUE(ScriptingCore::getInstance()->evalString("first = null;"));
        JS_GC(cx);
        EXPECT_EQ(Owned::freed, 1);
        EXPECT_EQ(Owned::live, 1);
    }
    JS_GC(cx);
    EXPECT_EQ(Owned::freed, 2);
    EXPECT_EQ(Owned::live, 0);

    // An object paired with another native object lets its first one go.
    Owned* replaced = makeOwner(sizeof(Owned), "owner");
    {
        JS::RootedObject owner(cx, global("owner"));
        ASSERT_NE(bindings().newProxy(cx, new Owned(), owner, nullptr, sizeof(Owned),
                                      NativeOwner::ScriptObject, jsb_delete_native<Owned>),
                  nullptr);
    }
    EXPECT_EQ(bindings().nativeProxy(replaced), nullptr);
    EXPECT_EQ(Owned::freed, 3);
    EXPECT_EQ(Owned::live, 1);

    // The VM going away frees what live objects own.
    ScriptingCore::getInstance()->cleanup();
    EXPECT_EQ(Owned::freed, 4);
    EXPECT_EQ(Owned::live, 0);
}

TEST_F(OwnedPairingTest, APairingThatCannotBeMadeFreesTheNativeObjectAtOnce) {
    struct Row {
        const char* name;
        const JSClass* cls;  // null: a plain object
    };
    const Row rows[] = {
        {"plain object", nullptr},
        {"no finaliser", &kNoFinaliserClass},
        {"finalised off the main thread", &kBackgroundClass},
        {"no slot for the registry", &kOneSlotClass},
    };
    JS::RootedObject none(cx);
    for (const Row& row : rows) {
        JS::RootedObject obj(cx);
        if (row.cls) {
            // Registered, so only the class's own make-up refuses it.
            JS::RootedObject proto(cx, JS_NewPlainObject(cx));
            ASSERT_NE(bindings().registerType(cx, row.name, row.cls, proto, none), nullptr);
            obj = JS_NewObjectWithGivenProto(cx, row.cls, proto);
        } else {
            obj = JS_NewPlainObject(cx);
        }
        ASSERT_NE(obj, nullptr) << row.name;
        const int freed = Owned::freed;
        EXPECT_EQ(bindings().newProxy(cx, new Owned(), obj, nullptr, sizeof(Owned),
                                      NativeOwner::ScriptObject, jsb_delete_native<Owned>),
                  nullptr)
            << row.name;
        EXPECT_EQ(Owned::freed, freed + 1) << row.name;
    }
    // Made for a native object whose class has no type entry.
    struct Unlisted final {
        ~Unlisted() { ++Owned::freed; }
    };
    const int freed = Owned::freed;
    EXPECT_EQ(js_get_or_create_proxy(cx, new Unlisted(), NativeOwner::ScriptObject), nullptr);
    EXPECT_EQ(Owned::freed, freed + 1);
    // One that has, for contrast: made, kept until collected.
    js_proxy_t* made = js_get_or_create_proxy(cx, new Owned(), NativeOwner::ScriptObject);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(JS::GetClass(made->obj()), &kOwnerClass);
    EXPECT_EQ(Owned::live, 1);
    JS_GC(cx);
    EXPECT_EQ(Owned::live, 0);
}

}  // namespace
