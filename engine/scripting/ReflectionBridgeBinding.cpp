// Script side of the reflection bridge: jsb.reflection.callStaticMethod(className, methodName, ...).

#include "engine/scripting/EngineBindings.h"
#include "engine/scripting/JsArgs.h"
#include "engine/scripting/ReflectionBridge.h"

namespace cocos2d {

namespace {

constexpr const char* kFunction = "js_reflection_callStaticMethod";

JS::Value resultToScript(JSContext* cx, const foundation::Value& v) {
    using K = foundation::Value::Kind;
    switch (v.kind()) {
    case K::Absent:
    case K::Dict:
        return JS::NullValue();
    case K::String:
        return std_string_to_jsval(cx, v.string());
    case K::Bool:
        return JS::BooleanValue(v.boolValue());
    case K::Int:
    case K::UInt:
    case K::Double:
    case K::Float:
        return JS::NumberValue(v.doubleValue());
    case K::List:
    case K::Object:
        break;
    }
    return std_string_to_jsval(cx, v.description());
}

bool js_reflection_callStaticMethod(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, kFunction);
    if (argc < 2) return a.raise(jsb_format("wrong number of arguments: %u, was expecting at least 2", argc));
    std::string className, selector;
    if (!args[0].isString()) return a.fail("Error className");
    if (!args[1].isString()) return a.fail("Error methodName");
    if (!a.text(0, className, "Error className") || !a.text(1, selector, "Error methodName")) return false;

    ReflectionBridge& bridge = ReflectionBridge::instance();

    // Arguments are numbered from 0; null and undefined leave no entry, so the method gets
    // entries 0 .. count-1 and a gap shifts the last one out. Objects fail before any call.
    unsigned count = 0;
    for (unsigned i = 2; i < argc; ++i) {
        JS::HandleValue v = args[i];
        if (v.isNullOrUndefined()) continue;
        if (!v.isString() && !v.isNumber() && !v.isBoolean())
            return a.fail(jsb_format("argument %u is not a string, number or boolean", i - 2));
        ++count;
    }
    std::vector<foundation::Value> params(ReflectionBridge::parameterCount(selector));
    for (unsigned p = 0; p < params.size() && p < count && p + 2 < argc; ++p) {
        JS::HandleValue v = args[p + 2];
        if (v.isString()) {
            std::string s;
            if (!a.text(p + 2, s, jsb_format("Error argument %u", p))) return false;
            params[p] = foundation::Value(std::move(s));
        } else if (v.isNumber()) {
            params[p] = foundation::Value(static_cast<float>(v.toNumber()));
        } else if (v.isBoolean()) {
            params[p] = foundation::Value(v.toBoolean());
        }
    }

    std::optional<ReflectionBridge::Result> result;
    try {
        result = bridge.call(className, selector, std::move(params));
    } catch (const std::exception& e) {
        return a.fail(std::string("class method failed: ") + e.what());
    } catch (...) {
        return a.fail("class method failed");
    }
    if (!result) return a.fail("no class method \"" + selector + "\" in class \"" + className + "\"");

    using Kind = ReflectionBridge::Result::Kind;
    switch (result->kind()) {
    case Kind::Nothing:
        args.rval().setNull();
        return true;
    case Kind::Bool:
        args.rval().setBoolean(result->boolValue());
        return true;
    case Kind::Int:
        args.rval().setInt32(result->intValue());
        return true;
    case Kind::Float:
        args.rval().setNumber(static_cast<double>(result->floatValue()));
        return true;
    case Kind::Object:
        args.rval().set(resultToScript(cx, result->objectValue()));
        return true;
    case Kind::Other:
        break;
    }
    return a.fail("unsupported return type \"" + result->typeName() + "\" of \"" + selector + "\" in class \"" +
                  className + "\"");
}

}  // namespace

void registerReflectionBridge(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject jsb(cx, jsb_namespace(cx, global, "jsb"));
    if (!jsb) return;
    JS::RootedObject reflection(cx, JS_NewPlainObject(cx));
    if (!reflection) return;
    JS_DefineFunction(cx, reflection, "callStaticMethod", js_reflection_callStaticMethod, 2, JSPROP_ENUMERATE);
    JS_DefineProperty(cx, jsb, "reflection", reflection, JSPROP_ENUMERATE);
}

}  // namespace cocos2d
