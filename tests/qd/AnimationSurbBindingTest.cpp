#include <gtest/gtest.h>
#include <js/GCAPI.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/scripting/JsBindings.h"
#include "engine/scripting/ScriptVm.h"
#include "frameworks/runtime-src/Classes/AnimationSurb.h"
#include "tests/foundation/AllocationMeter.h"
#include "tests/qd/QdFixture.h"

using cocos2d::ScriptingCore;
using foundation::Log;

namespace {

const char* kMembers[] = {"weiXinShare",    "qqZoneShare", "SinaWeiboShare",  "countUserLevel",
                          "countEnterRoom", "countPay",    "countCustomEvent"};

class QdRegistration : public QdFixture {};

TEST_F(QdRegistration, DefinesTheClassWithItsMembersInTheNamespace) {
    startWithQd();
    EXPECT_EQ(eval("typeof qd.AnimationSurb"), "function");
    EXPECT_EQ(eval("qd.AnimationSurb.length"), "0");
    EXPECT_EQ(eval("typeof qd.AnimationSurb.create"), "function");
    EXPECT_EQ(eval("qd.AnimationSurb.create.length"), "0");
    EXPECT_EQ(eval("Object.getOwnPropertyDescriptor(qd.AnimationSurb, 'create').configurable"),
              "false");
    EXPECT_EQ(eval("Object.getOwnPropertyDescriptor(qd.AnimationSurb, 'create').enumerable"),
              "true");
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
    const std::string nativeObj =
        "Object.getOwnPropertyDescriptor(qd.AnimationSurb.prototype, '__nativeObj')";
    EXPECT_EQ(eval("typeof " + nativeObj + ".get"), "function");
    EXPECT_EQ(eval("typeof " + nativeObj + ".set"), "undefined");
    EXPECT_EQ(eval(nativeObj + ".enumerable + ',' + " + nativeObj + ".configurable"), "true,false");

    cocos2d::js_type_class_t* type = cocos2d::jsb_find_type(typeid(qd::AnimationSurb).name());
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->jsclass->name, "AnimationSurb");
    EXPECT_EQ(type->parentProto->get(), nullptr);
}

void putQdFirst(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject qd(cx, JS_NewPlainObject(cx));
    JS::RootedValue keep(cx, JS::Int32Value(7));
    JS_SetProperty(cx, qd, "keep", keep);
    JS::RootedValue qdValue(cx, JS::ObjectValue(*qd));
    JS_SetProperty(cx, global, "qd", qdValue);
}

TEST_F(QdRegistration, JoinsAnExistingNamespaceAndKeepsItsProperties) {
    startScripts({putQdFirst, registerQdBindings});
    EXPECT_EQ(eval("qd.keep"), "7");
    EXPECT_EQ(eval("typeof qd.AnimationSurb.create"), "function");
}

TEST_F(QdRegistration, ASecondRegistrationKeepsTheFirstTypeEntry) {
    JSContext* cx = startWithQd();
    auto* first = cocos2d::jsb_find_type(typeid(qd::AnimationSurb).name());
    JS::RootedObject global(cx, ScriptingCore::getInstance()->getGlobalObject());
    registerQdBindings(cx, global);
    EXPECT_EQ(cocos2d::jsb_find_type(typeid(qd::AnimationSurb).name()), first);
    // Objects still come from the first class's prototype, which still has the members.
    EXPECT_EQ(attempt("qd.AnimationSurb.create().countUserLevel(2)"), "ok");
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
    size_t proxies = ScriptingCore::getInstance()->bindings().proxyCount();
    EXPECT_EQ(proxies, 2u);

    Log::clearCapture();
    EXPECT_EQ(attempt("qd.AnimationSurb.create(1)"),
              "threw: js_cocos2dx_Animationsurb_create : wrong number of arguments");
    EXPECT_FALSE(loggedErrorForm());
    EXPECT_EQ(ScriptingCore::getInstance()->bindings().proxyCount(), proxies);
}

TEST_F(AnimationSurbObjects, CreatedAndConstructedObjectsAreRootedTheirOwnWay) {
    JSContext* cx = startWithQd();
    JS::RootedValue created(cx), constructed(cx);
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString("qd.AnimationSurb.create()", &created));
    ASSERT_TRUE(ScriptingCore::getInstance()->evalString("new qd.AnimationSurb()", &constructed));
    cocos2d::js_proxy_t* createdProxy = cocos2d::jsb_get_js_proxy(&created.toObject());
    cocos2d::js_proxy_t* constructedProxy = cocos2d::jsb_get_js_proxy(&constructed.toObject());
    ASSERT_NE(createdProxy, nullptr);
    ASSERT_NE(constructedProxy, nullptr);
    EXPECT_EQ(createdProxy->rootName, "");
    EXPECT_EQ(constructedProxy->rootName, "qd::AnimationSurb");
    EXPECT_NE(createdProxy->ptr, constructedProxy->ptr);

    // Unreferenced from script, both survive a collection and still work.
    created.setUndefined();
    constructed.setUndefined();
    JS_GC(cx);
    EXPECT_EQ(cocos2d::jsb_get_js_proxy(createdProxy->obj->get()), createdProxy);
    EXPECT_EQ(cocos2d::jsb_get_js_proxy(constructedProxy->obj->get()), constructedProxy);
    EXPECT_EQ(ScriptingCore::getInstance()->bindings().proxyCount(), 2u);
}

TEST_F(AnimationSurbObjects, ObjectsMadeInALoopEndWithTheScriptHeapsOutOfMemory) {
    // Each object is kept for the process, natively too; what they hold there counts toward
    // the script heap, or a loop grows the process far past the limit.
    constexpr size_t kLimitMiB = 32;
    const size_t limit = kLimitMiB << 20;
    foundation::Settings::instance().set("scriptHeapLimitMiB",
                                         foundation::Value(int64_t{kLimitMiB}));
    struct Row {
        const char* name;
        const char* make;
    };
    const Row rows[] = {{"constructed", "new qd.AnimationSurb()"},
                        {"created", "qd.AnimationSurb.create()"}};
    for (const Row& row : rows) {
        JSContext* cx = startWithQd();
        ASSERT_EQ(cocos2d::ScriptVm::from(cx)->heapLimitBytes(), limit);
        Log::clearCapture();
        size_t native = 0;
        {
            testsupport::AllocationMeter meter;
            JS::RootedValue ignored(cx);
            // Three times what the limit holds, native and cells together.
            EXPECT_FALSE(ScriptingCore::getInstance()->evalString(
                std::string("for (var i = 0; i < 400000; i++) ") + row.make + ";", &ignored,
                "objects.js"))
                << row.name;
            native = meter.bytes();
        }
        EXPECT_TRUE(Log::contains("JS: objects.js:1:out of memory")) << row.name;
        const size_t objects = ScriptingCore::getInstance()->bindings().proxyCount();
        EXPECT_GT(objects, 1000u) << row.name;
        // The cells and what the objects hold natively share the one limit.
        EXPECT_LT(native, limit) << row.name << ": " << objects << " objects";
        ScriptingCore::getInstance()->cleanup();
    }
    foundation::Settings::instance().set("scriptHeapLimitMiB", foundation::Value());
}

TEST_F(AnimationSurbObjects, NewCallsCtorFromThePrototypeWithTheArgumentsAndTheObject) {
    startWithQd();
    EXPECT_EQ(eval("(function () { var o = new qd.AnimationSurb(1, 'b'); return o instanceof "
                   "qd.AnimationSurb; })()"),
              "true");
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

class AnimationSurbCalls : public QdFixture {
protected:
    void SetUp() override {
        QdFixture::SetUp();
        startWithQd();
        ASSERT_TRUE(ScriptingCore::getInstance()->evalString(
            "var s = qd.AnimationSurb.create(); var big = 'T'.repeat(" +
            std::to_string(10 * foundation::budget::kScriptTextChars) + ");"));
        Log::clearCapture();
    }
};

struct Refusal {
    const char* call;
    const char* error;
    bool logged;  // the error form's two lines
};

TEST_F(AnimationSurbCalls, RefusedCallsRaiseTheirTextAndCallNothing) {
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
        EXPECT_EQ(attempt(c.call), std::string("threw: ") + c.error) << c.call;
        EXPECT_EQ(loggedErrorForm(), c.logged) << c.call;
        if (c.logged) {
            const std::vector<std::string> lines = Log::captured();
            ASSERT_GE(lines.size(), 2u) << c.call;
            const std::string function =
                std::string(c.error).substr(0, std::string(c.error).find(" : "));
            EXPECT_NE(lines[lines.size() - 2].find("jsb_qd_auto.cpp: Line: "), std::string::npos)
                << c.call;
            EXPECT_NE(lines[lines.size() - 2].find(", Function: " + function), std::string::npos)
                << c.call;
            EXPECT_EQ(lines.back(), c.error) << c.call;
        }
    }
    EXPECT_TRUE(analytics().empty());
    EXPECT_TRUE(adapter()->requests().empty());
}

struct Passing {
    const char* call;
    const char* expectedCall;  // the kit's record
    const char* field;
    foundation::Value value;
};

TEST_F(AnimationSurbCalls, ArgumentsAreConvertedAsTheBindingsConvert) {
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
        umeng::MobClickCpp::reset();
        umeng::MobClickCpp::startWithAppkey("analytics-test-key", "test-channel");
        EXPECT_EQ(eval("String(" + std::string(c.call) + ")"), "undefined") << c.call;
        std::vector<foundation::Value> calls = analytics();
        ASSERT_EQ(calls.size(), 1u) << c.call;
        EXPECT_EQ(calls[0]["call"].stringValue(), c.expectedCall) << c.call;
        if (c.value.isString())
            EXPECT_EQ(calls[0][c.field].stringValue(), c.value.stringValue()) << c.call;
        else
            EXPECT_DOUBLE_EQ(calls[0][c.field].doubleValue(), c.value.doubleValue()) << c.call;
    }
    EXPECT_FALSE(loggedErrorForm());
}

TEST_F(AnimationSurbCalls, SharesPassTheirThreeTextsToTheAdapter) {
    EXPECT_EQ(eval("String(s.weiXinShare('http://example.com/g', 'come play', 12))"), "undefined");
    ASSERT_EQ(adapter()->requests().size(), 1u);
    const auto& request = adapter()->requests()[0];
    EXPECT_EQ(request.platform, share::ShareAdapter::kWeixinTimeline);
    EXPECT_EQ(request.text, "come play");
    EXPECT_EQ(request.image, "12");
    EXPECT_EQ(request.targetUrl, "http://example.com/g");
}

}  // namespace
