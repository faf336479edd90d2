#include <js/GCAPI.h>
#include <js/Object.h>

#include "engine/scripting/JsBindings.h"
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
        FileUtils::getInstance()->setSearchPaths({std::string(VELLIMOR_SOURCE_DIR) + "/tests/engine/fixtures"});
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
        "var owner = { base: 10, add: function (a, b) { return this.base + a + b; }, boom: function () { throw new Error('x'); } };"));
    JS::RootedValue owner(cx);
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString("owner", &owner));
    JS::RootedValueArray<2> args(cx);
    args[0].setInt32(1);
    args[1].setInt32(2);
    JS::RootedValue ret(cx);
    ASSERT_TRUE(ScriptingCore::getInstance()->executeFunctionWithOwner(owner, "add", args, &ret));
    EXPECT_EQ(ret.toInt32(), 13);
    EXPECT_FALSE(ScriptingCore::getInstance()->executeFunctionWithOwner(owner, "absent", args, &ret));
    EXPECT_FALSE(ScriptingCore::getInstance()->executeFunctionWithOwner(owner, "base", args, &ret));
    EXPECT_FALSE(ScriptingCore::getInstance()->executeFunctionWithOwner(owner, "boom", args, &ret));
    EXPECT_TRUE(logged("Error: x"));
    EXPECT_FALSE(JS_IsExceptionPending(cx));
}

struct Widget {
    virtual ~Widget() = default;
};
struct FancyWidget : Widget {};

const JSClass kWidgetClass = {"Widget", JSCLASS_HAS_RESERVED_SLOTS(2), nullptr, nullptr, nullptr, nullptr};

TEST_F(ScriptCoreTest, ProxiesPairBothWaysAndSurviveGarbageCollection) {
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
    JSObject* obj = proxy->obj->get();
    EXPECT_EQ(jsb_get_js_proxy(obj), proxy);
    EXPECT_EQ(jsb_get_native_proxy(&fancy), proxy);

    // Unreferenced from script, the object is kept by its proxy and still maps after a
    // collection that may move it.
    JS_GC(cx);
    EXPECT_EQ(jsb_get_js_proxy(proxy->obj->get()), proxy);
    EXPECT_EQ(JS::GetClass(proxy->obj->get()), &kWidgetClass);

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

}  // namespace
