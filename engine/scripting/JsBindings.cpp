/*
 * Free functions over the per-VM JsBindingRegistry. The jsb_* proxy and type wrappers always use
 * the script core's registry and global context, while jsb_bindings finds the registry of a given
 * context's VM. Script strings reach native code through jsb_text_within_budget and
 * jsb_append_text, which check the length first and encode only what fits; the conversions build
 * on them. Errors go through jsb_raise_error, which keeps an exception already pending.
 */
#include "engine/scripting/JsBindings.h"

#include <js/Conversions.h>
#include <js/Object.h>
#include <js/String.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/Console.h"
#include "platform/foundation/Strings.h"

namespace cocos2d {

JsBindingRegistry& jsb_bindings(JSContext* cx) {
    if (ScriptVm* vm = ScriptVm::from(cx)) return vm->bindings();
    return ScriptingCore::getInstance()->bindings();
}

js_proxy_t* jsb_new_proxy(void* nativeObj, JS::HandleObject jsObj, const char* rootName,
                          size_t nativeBytes) {
    ScriptingCore* core = ScriptingCore::getInstance();
    // The default arguments make the pairing NativeOwner::Elsewhere, so the script object is
    // rooted; no context is taken from the caller.
    return core->bindings().newProxy(core->getGlobalContext(), nativeObj, jsObj, rootName,
                                     nativeBytes);
}

js_proxy_t* jsb_get_native_proxy(void* nativeObj) {
    return ScriptingCore::getInstance()->bindings().nativeProxy(nativeObj);
}

js_proxy_t* jsb_get_js_proxy(JSObject* jsObj) {
    return ScriptingCore::getInstance()->bindings().jsProxy(jsObj);
}

void jsb_remove_proxy(js_proxy_t* proxy) {
    ScriptingCore::getInstance()->bindings().removeProxy(proxy);
}

js_type_class_t* jsb_find_type(const std::string& typeName) {
    return ScriptingCore::getInstance()->bindings().findType(typeName);
}

JSObject* jsb_create_object(JSContext* cx, const js_type_class_t* type) {
    if (!cx || !type || !type->jsclass) return nullptr;
    JS::RootedObject proto(cx, type->proto ? type->proto->get() : nullptr);
    return JS_NewObjectWithGivenProto(cx, type->jsclass, proto);
}

bool jsb_text_fits_budget(JSString* str, const char* function) {
    const size_t length = JS::GetStringLength(str);
    // Only the length is read, so a huge rope is refused without being flattened; a length exactly
    // at the budget passes.
    if (length <= foundation::budget::kScriptTextChars) return true;
    log("%s : a text of %zu characters is over the budget of %zu characters", function, length,
        foundation::budget::kScriptTextChars);
    return false;
}

bool jsb_append_text(JSContext* cx, JSString* str, size_t maxBytes, std::string& out,
                     size_t* charsLeft) {
    const size_t length = JS::GetStringLength(str);
    // A character takes at most three bytes of UTF-8 (a pair of surrogates four, for two).
    const size_t room = std::min(maxBytes, length * 3);
    const size_t start = out.size();
    out.resize(start + room);
    // Reads a rope where it lies, leaf by leaf, and stops once the room is full.
    auto done =
        JS_EncodeStringToUTF8BufferPartial(cx, str, mozilla::Span<char>(out.data() + start, room));
    if (!done) {
        out.resize(start);
        if (charsLeft) *charsLeft = length;
        return false;
    }
    // done is (characters read, bytes written): out shrinks to the bytes written, and the
    // characters not read are the ones left.
    out.resize(start + mozilla::Get<1>(*done));
    if (charsLeft) *charsLeft = length - mozilla::Get<0>(*done);
    return true;
}

bool jsb_text_within_budget(JSContext* cx, JSString* str, std::string& out, const char* function) {
    if (!jsb_text_fits_budget(str, function)) return false;
    out.clear();
    // No byte limit is needed here: the budget check already bounds the length, and the room is at
    // most three bytes per character.
    if (!jsb_append_text(cx, str, SIZE_MAX, out)) return false;
    // C text: the first NUL ends it.
    out.resize(std::strlen(out.c_str()));
    return true;
}

bool jsval_to_std_string(JSContext* cx, JS::HandleValue v, std::string* ret) {
    // Objects and other values are refused before ToString, so no script toString runs here.
    if (!cx || !ret || !(v.isString() || v.isNumber())) return false;
    JS::RootedString str(cx, JS::ToString(cx, v));
    return str && jsb_text_within_budget(cx, str, *ret, "jsval_to_std_string");
}

bool jsval_to_int32(JSContext* cx, JS::HandleValue v, int32_t* ret) {
    if (!cx || !ret) return false;
    double d = 0;
    if (!JS::ToNumber(cx, v, &d) || std::isnan(d)) return false;
    // Example: 3.9 gives 3 and -3.9 gives -3; 2^31 is out of range, and ToInt32 wraps it to -2^31.
    double t = std::trunc(d);
    if (t >= std::numeric_limits<int32_t>::min() && t <= std::numeric_limits<int32_t>::max())
        *ret = static_cast<int32_t>(t);
    else
        *ret = JS::ToInt32(d);  // a plain cast would be undefined here
    return true;
}

bool jsval_to_long_long(JSContext* cx, JS::HandleValue v, long long* ret) {
    if (!cx || !ret) return false;
    // Any value is converted, so an object's toString may run; a null result means it threw.
    JS::RootedString str(cx, JS::ToString(cx, v));
    JSB_PRECONDITION2(str, cx, false, "jsval_to_long_long : Error processing arguments");
    std::string text;
    JSB_PRECONDITION2(jsb_text_within_budget(cx, str, text, "jsval_to_long_long"), cx, false,
                      "jsval_to_long_long : Error processing arguments");
    // strtoll reads exactly the rule: white space, sign, digits, stop; none give 0; clamped.
    *ret = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

bool jsval_to_whole_number(JSContext* cx, JS::HandleValue v, double* ret) {
    long long n = 0;
    if (!ret || !jsval_to_long_long(cx, v, &n)) return false;
    *ret = static_cast<double>(n);
    return true;
}

JS::Value std_string_to_jsval(JSContext* cx, const std::string& text) {
    // The explicit length keeps the bytes after an embedded NUL, unlike the readers above, which
    // stop at the first one.
    JSString* str = JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(text.data(), text.size()));
    return str ? JS::StringValue(str) : JS::NullValue();
}

std::string jsb_left_out_note(size_t charsLeft) {
    return "... (" + std::to_string(charsLeft) + " more characters not logged)";
}

std::string jsb_value_description(JSContext* cx, JS::HandleValue v, size_t maxBytes) {
    JS::RootedString str(cx, JS::ToString(cx, v));
    if (!str) {
        // ToString threw; the exception is cleared so that describing a value never leaves a
        // script error behind.
        JS_ClearPendingException(cx);
        return "";
    }
    std::string text;
    size_t left = 0;
    if (!jsb_append_text(cx, str, maxBytes, text, &left)) return "";
    text.resize(std::strlen(text.c_str()));
    // Example: 5000 ASCII characters with maxBytes 1000 keep 1000 and end in "... (4000 more
    // characters not logged)".
    if (left > 0) text += jsb_left_out_note(left);
    return text;
}

void jsb_report_error(JSContext* cx, const char* file, int line, const char* function,
                      const std::string& text) {
    log("jsb: ERROR: File %s: Line: %d, Function: %s", file ? file : "", line,
        function ? function : "");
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
