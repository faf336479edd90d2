#include "engine/scripting/JsBindings.h"

#include <js/Conversions.h>
#include <js/Object.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/Console.h"
#include "platform/foundation/Strings.h"

namespace cocos2d {

JsBindingRegistry& jsb_bindings(JSContext* cx) {
    if (ScriptVm* vm = ScriptVm::from(cx)) return vm->bindings();
    return ScriptingCore::getInstance()->bindings();
}

js_proxy_t* jsb_new_proxy(void* nativeObj, JS::HandleObject jsObj, const char* rootName) {
    ScriptingCore* core = ScriptingCore::getInstance();
    return core->bindings().newProxy(core->getGlobalContext(), nativeObj, jsObj, rootName);
}

js_proxy_t* jsb_get_native_proxy(void* nativeObj) { return ScriptingCore::getInstance()->bindings().nativeProxy(nativeObj); }

js_proxy_t* jsb_get_js_proxy(JSObject* jsObj) { return ScriptingCore::getInstance()->bindings().jsProxy(jsObj); }

void jsb_remove_proxy(js_proxy_t* proxy) { ScriptingCore::getInstance()->bindings().removeProxy(proxy); }

js_type_class_t* jsb_find_type(const std::string& typeName) {
    return ScriptingCore::getInstance()->bindings().findType(typeName);
}

JSObject* jsb_create_object(JSContext* cx, const js_type_class_t* type) {
    if (!cx || !type || !type->jsclass) return nullptr;
    JS::RootedObject proto(cx, type->proto ? type->proto->get() : nullptr);
    return JS_NewObjectWithGivenProto(cx, type->jsclass, proto);
}

bool jsval_to_std_string(JSContext* cx, JS::HandleValue v, std::string* ret) {
    if (!cx || !ret || !(v.isString() || v.isNumber())) return false;
    JS::RootedString str(cx, JS::ToString(cx, v));
    if (!str) return false;
    JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, str);
    if (!utf8) return false;
    *ret = utf8.get();
    return true;
}

bool jsval_to_int32(JSContext* cx, JS::HandleValue v, int32_t* ret) {
    if (!cx || !ret) return false;
    double d = 0;
    if (!JS::ToNumber(cx, v, &d) || std::isnan(d)) return false;
    double t = std::trunc(d);
    if (t >= std::numeric_limits<int32_t>::min() && t <= std::numeric_limits<int32_t>::max())
        *ret = static_cast<int32_t>(t);
    else
        *ret = JS::ToInt32(d);  // a plain cast would be undefined here
    return true;
}

bool jsval_to_long_long(JSContext* cx, JS::HandleValue v, long long* ret) {
    if (!cx || !ret) return false;
    JS::RootedString str(cx, JS::ToString(cx, v));
    JSB_PRECONDITION2(str, cx, false, "jsval_to_long_long : Error processing arguments");
    JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, str);
    JSB_PRECONDITION2(utf8, cx, false, "jsval_to_long_long : Error processing arguments");
    // strtoll reads exactly the rule: white space, sign, digits, stop; none give 0; clamped.
    *ret = std::strtoll(utf8.get(), nullptr, 10);
    return true;
}

bool jsval_to_whole_number(JSContext* cx, JS::HandleValue v, double* ret) {
    long long n = 0;
    if (!ret || !jsval_to_long_long(cx, v, &n)) return false;
    *ret = static_cast<double>(n);
    return true;
}

JS::Value std_string_to_jsval(JSContext* cx, const std::string& text) {
    JSString* str = JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text.data(), text.size()));
    return str ? JS::StringValue(str) : JS::NullValue();
}

std::string jsb_value_description(JSContext* cx, JS::HandleValue v) {
    JS::RootedString str(cx, JS::ToString(cx, v));
    if (!str) {
        JS_ClearPendingException(cx);
        return "";
    }
    JS::UniqueChars utf8 = JS_EncodeStringToUTF8(cx, str);
    return utf8 ? std::string(utf8.get()) : std::string();
}

void jsb_report_error(JSContext* cx, const char* file, int line, const char* function, const std::string& text) {
    log("jsb: ERROR: File %s: Line: %d, Function: %s", file ? file : "", line, function ? function : "");
    log("%s", text.c_str());
    jsb_raise_error(cx, text);
}

void jsb_raise_error(JSContext* cx, const std::string& text) {
    if (cx && !JS_IsExceptionPending(cx)) JS_ReportErrorUTF8(cx, "%s", text.c_str());
}

std::string jsb_format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = foundation::Strings::formatV(format, args);
    va_end(args);
    return text;
}

}  // namespace cocos2d
