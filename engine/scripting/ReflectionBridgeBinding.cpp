// Script side of the reflection bridge: jsb.reflection.callStaticMethod(className, methodName,
// ...).

#include <js/String.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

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

// Reads a script string as UTF-8 up to its first NUL, as the bindings' text conversion does.
// Plain ASCII is copied straight from the engine's characters (store(chars, length)); other text
// goes through the engine's encoder.
// A string over its budget is refused (logged) before it is flattened or read.
template <class Store>
bool readText(JSContext* cx, JS::HandleValue v, Store&& store) {
    if (!jsb_text_fits_budget(v.toString(), kFunction)) return false;
    JSLinearString* linear = JS::StringToLinearString(cx, v.toString());
    if (!linear) return false;
    if (JS::LinearStringHasLatin1Chars(linear)) {
        JS::AutoCheckCannotGC nogc;
        const JS::Latin1Char* chars = JS::GetLatin1LinearStringChars(nogc, linear);
        size_t length = JS::GetLinearStringLength(linear);
        size_t n = 0;
        while (n < length && chars[n] != 0 && chars[n] < 0x80) ++n;
        if (n == length || chars[n] == 0) {
            store(reinterpret_cast<const char*>(chars), n);
            return true;
        }
    }
    JS::RootedString str(cx, v.toString());
    std::string text;
    if (!jsb_text_within_budget(cx, str, text, kFunction)) return false;
    store(text.data(), text.size());
    return true;
}

// A class or method name read from script without touching the heap when it is short.
class ScriptName {
public:
    bool read(JSContext* cx, JS::HandleValue v) {
        return readText(cx, v, [this](const char* chars, size_t length) {
            if (length <= sizeof(buffer_)) {
                std::memcpy(buffer_, chars, length);
                view_ = std::string_view(buffer_, length);
            } else {
                spill_.assign(chars, length);
                view_ = spill_;
            }
        });
    }
    std::string_view view() const { return view_; }
    std::string str() const { return std::string(view_); }

private:
    char buffer_[128];
    std::string spill_;
    std::string_view view_;
};

// The characters of a script string as they are stored, when stored one byte each; empty
// otherwise. Only valid while nothing can collect garbage.
std::string_view storedLatin1(const JS::AutoRequireNoGC& nogc, JSLinearString* linear) {
    if (!JS::LinearStringHasLatin1Chars(linear)) return {};
    return std::string_view(
        reinterpret_cast<const char*>(JS::GetLatin1LinearStringChars(nogc, linear)),
        JS::GetLinearStringLength(linear));
}

// Whether a name reads as its stored characters (ASCII without NUL), so a later call can
// recognise it by comparing them in place.
bool plainName(std::string_view stored) {
    return !stored.empty() && std::all_of(stored.begin(), stored.end(), [](char c) {
        return c != 0 && static_cast<unsigned char>(c) < 0x80;
    });
}

// Writes a text argument over the storage an earlier call's text left in the entry, sparing a
// second copy of the characters.
void setText(foundation::Value& entry, const char* chars, size_t length) {
    if (entry.isString()) {
        // The entry is ours and mutable; only its accessor is const.
        std::string& text = const_cast<std::string&>(entry.string());
        text.clear();
        text.append(chars, length);  // simpler than assign, which must allow for overlap
    } else {
        entry = foundation::Value(std::string_view(chars, length));
    }
}

void setReturnValue(JSContext* cx, JS::MutableHandleValue rval,
                    const ReflectionBridge::Result& result) {
    using Kind = ReflectionBridge::Result::Kind;
    switch (result.kind()) {
        case Kind::Nothing:
        case Kind::Other:
            rval.setNull();
            return;
        case Kind::Bool:
            rval.setBoolean(result.boolValue());
            return;
        case Kind::Int:
            rval.setInt32(result.intValue());
            return;
        case Kind::Float:
            rval.setNumber(static_cast<double>(result.floatValue()));
            return;
        case Kind::Object:
            rval.set(resultToScript(cx, result.objectValue()));
            return;
    }
}

// The lookup when the call site has none remembered: reads both names (they may need the
// engine's encoder) and remembers the result when `rememberable`. Null once the error is raised.
const ReflectionBridge::Method* findByName(JSContext* cx, const JS::CallArgs& args, JsArgs& a,
                                           ReflectionBridge::CallScope& scope, bool rememberable) {
    ScriptName className, selector;
    if (!className.read(cx, args[0])) {
        a.fail("Error className");
        return nullptr;
    }
    if (!selector.read(cx, args[1])) {
        a.fail("Error methodName");
        return nullptr;
    }
    const ReflectionBridge::Method* method =
        rememberable
            ? scope.find(className.view(), selector.view(), args[0].toString(), args[1].toString())
            : scope.find(className.view(), selector.view());
    if (!method)
        a.fail("no class method \"" + selector.str() + "\" in class \"" + className.str() + "\"");
    return method;
}

bool js_reflection_callStaticMethod(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, kFunction);
    if (argc < 2)
        return a.raise(jsb_format("wrong number of arguments: %u, was expecting at least 2", argc));
    if (!args[0].isString()) return a.fail("Error className");
    if (!args[1].isString()) return a.fail("Error methodName");
    // Flattened here so that the lookup below can read both names in place; never a name over
    // its budget.
    if (!jsb_text_fits_budget(args[0].toString(), kFunction)) return a.fail("Error className");
    if (!jsb_text_fits_budget(args[1].toString(), kFunction)) return a.fail("Error methodName");
    if (!JS::StringToLinearString(cx, args[0].toString())) return a.fail("Error className");
    if (!JS::StringToLinearString(cx, args[1].toString())) return a.fail("Error methodName");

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

    ReflectionBridge::CallScope scope(ReflectionBridge::instance());
    // Script literals are the same string objects call after call: their identities pick the
    // remembered lookup and their characters confirm it.
    const ReflectionBridge::Method* method = nullptr;
    bool rememberable = false;
    {
        JS::AutoCheckCannotGC nogc;
        JSString* classString = args[0].toString();
        JSString* selectorString = args[1].toString();
        std::string_view cls = storedLatin1(nogc, JS::StringToLinearString(cx, classString));
        std::string_view sel = storedLatin1(nogc, JS::StringToLinearString(cx, selectorString));
        method = scope.remembered(classString, selectorString, cls, sel);
        rememberable = !method && plainName(cls) && plainName(sel);
    }
    if (!method && !(method = findByName(cx, args, a, scope, rememberable))) return false;

    std::vector<foundation::Value>& params = scope.arguments();
    const size_t parameters = method->parameterCount;
    params.resize(parameters);
    size_t p = 0;
    for (; p < parameters && p < count && p + 2 < argc; ++p) {
        JS::HandleValue v = args[p + 2];
        foundation::Value& entry = params[p];
        if (v.isString()) {
            auto store = [&entry](const char* chars, size_t length) {
                setText(entry, chars, length);
            };
            if (!readText(cx, v, store))
                return a.fail(jsb_format("Error argument %u", unsigned(p)));
        } else if (v.isNumber()) {
            entry = foundation::Value(static_cast<float>(v.toNumber()));
        } else if (v.isBoolean()) {
            entry = foundation::Value(v.toBoolean());
        } else {
            entry = foundation::Value();
        }
    }
    for (; p < parameters; ++p) params[p] = foundation::Value();

    std::string unsupported;
    try {
        ReflectionBridge::Result result = method->function(params);
        if (result.kind() != ReflectionBridge::Result::Kind::Other) {
            setReturnValue(cx, args.rval(), result);
            return true;
        }
        unsupported = result.typeName();
    } catch (const std::exception& e) {
        return a.fail(std::string("class method failed: ") + e.what());
    } catch (...) {
        return a.fail("class method failed");
    }
    ScriptName className, selector;
    if (!className.read(cx, args[0]) || !selector.read(cx, args[1])) return false;
    return a.fail("unsupported return type \"" + unsupported + "\" of \"" + selector.str() +
                  "\" in class \"" + className.str() + "\"");
}

}  // namespace

void registerReflectionBridge(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject jsb(cx, jsb_namespace(cx, global, "jsb"));
    if (!jsb) return;
    JS::RootedObject reflection(cx, JS_NewPlainObject(cx));
    if (!reflection) return;
    JS_DefineFunction(cx, reflection, "callStaticMethod", js_reflection_callStaticMethod, 2,
                      JSPROP_ENUMERATE);
    JS_DefineProperty(cx, jsb, "reflection", reflection, JSPROP_ENUMERATE);
}

}  // namespace cocos2d
