#pragma once
// The binding helpers the engine's script bindings share: proxies, the type map, value
// conversions and the error form. All run on the script thread, against the VM of the context
// they are given, or the script core's VM for those given none.

#include <jsapi.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/scripting/JsBindingRegistry.h"
#include "engine/scripting/ScriptingCore.h"
#include "platform/foundation/Budgets.h"

namespace cocos2d {

// --- proxies ---
// nativeBytes: what the native object holds, counted toward the script heap limit.
js_proxy_t* jsb_new_proxy(void* nativeObj, JS::HandleObject jsObj, const char* rootName = nullptr,
                          size_t nativeBytes = 0);
js_proxy_t* jsb_get_native_proxy(void* nativeObj);
js_proxy_t* jsb_get_js_proxy(JSObject* jsObj);
void jsb_remove_proxy(js_proxy_t* proxy);

// The proxies and type map of cx's VM (those of the script core's VM for a foreign context).
JsBindingRegistry& jsb_bindings(JSContext* cx);

// --- type map, keyed by the native class's run-time type name ---
js_type_class_t* jsb_find_type(const std::string& typeName);

// Adds the type entry for T unless the map has one already; answers the entry kept.
template <class T>
js_type_class_t* jsb_register_class(JSContext* cx, const JSClass* jsClass, JS::HandleObject proto,
                                    JS::HandleObject parentProto) {
    return jsb_bindings(cx).registerType(cx, typeid(T).name(), jsClass, proto, parentProto);
}

// The entry of the object's run-time (most derived) class.
template <class T>
js_type_class_t* js_get_type_from_native(T* native) {
    return jsb_find_type(native ? typeid(*native).name() : typeid(T).name());
}

// A new script object of the entry's class with its prototype; null on failure.
JSObject* jsb_create_object(JSContext* cx, const js_type_class_t* type);

// Frees a native object of type T that a script object owned.
template <class T>
void jsb_delete_native(void* native) {
    // Freed through T*, so that must be the object's own type or have a virtual destructor.
    static_assert(std::is_final_v<T> || std::has_virtual_destructor_v<T> ||
                  !std::is_polymorphic_v<T>);
    delete static_cast<T*>(native);
}

// Pairs a native object with a script object that owns it: the script object is not rooted, and
// once no script reaches it the collector frees both (its class's finaliser calls
// JsBindingRegistry::finalize). The native object is taken over even when the pairing fails.
template <class T>
js_proxy_t* jsb_new_owned_proxy(JSContext* cx, T* native, JS::HandleObject obj) {
    return jsb_bindings(cx).newProxy(cx, native, obj, nullptr, sizeof(T), NativeOwner::ScriptObject,
                                     jsb_delete_native<T>);
}

// The proxy of a native object: an existing one is reused; otherwise a script object of the
// native class's script class is made and paired, rooted (unnamed) for a native object owned
// elsewhere, or owning it (see jsb_new_owned_proxy), which takes the native object over even
// when nothing can be paired. Null when the class has no type entry or the object cannot be
// made.
template <class T>
js_proxy_t* js_get_or_create_proxy(JSContext* cx, T* native,
                                   NativeOwner owner = NativeOwner::Elsewhere) {
    if (!native) return nullptr;
    JsBindingRegistry& bindings = jsb_bindings(cx);
    if (js_proxy_t* existing = bindings.nativeProxy(native)) return existing;
    js_type_class_t* type = bindings.findType(typeid(*native).name());
    JS::RootedObject obj(cx, type ? jsb_create_object(cx, type) : nullptr);
    if (owner == NativeOwner::ScriptObject) {
        if (!obj) {
            jsb_delete_native<T>(native);
            return nullptr;
        }
        return jsb_new_owned_proxy(cx, native, obj);
    }
    if (!obj) return nullptr;
    return bindings.newProxy(cx, native, obj, nullptr, sizeof(T));
}

// --- script text handed to native code ---
// Every native entry reads script strings through these two. A string's length is known
// without reading it, even for a rope a script made huge almost for free ("T".repeat(2 ** 30)),
// so the budget is checked first and only what fits is ever read, in place.

// Appends the start of str as UTF-8 to out: whole characters, at most maxBytes. The string is
// never flattened or copied whole. *charsLeft (when given) gets the characters not read. False
// on out of memory.
bool jsb_append_text(JSContext* cx, JSString* str, size_t maxBytes, std::string& out,
                     size_t* charsLeft = nullptr);
// The whole text of str as UTF-8, up to its first NUL as C text is. A string longer than
// budget::kScriptTextChars is refused before anything is read: the log line names `function`,
// the length and the budget, and false is answered with nothing raised.
bool jsb_text_within_budget(JSContext* cx, JSString* str, std::string& out, const char* function);
// The same check alone, for entries that read the characters themselves.
bool jsb_text_fits_budget(JSString* str, const char* function);

// --- conversions ---
// Text: a string unchanged, a number in its script text form; anything else fails, and so does
// a string over its budget (logged). UTF-8.
bool jsval_to_std_string(JSContext* cx, JS::HandleValue v, std::string* ret);
// 32-bit integer: the value's number form; NaN fails, otherwise truncated toward zero
// (values outside the 32-bit range wrap as the script's own ToInt32 does).
bool jsval_to_int32(JSContext* cx, JS::HandleValue v, int32_t* ret);
// Whole number: the value's text form read as a base-10 integer (leading white space, sign,
// digits, stop at the first other character; no digits give 0; clamped to 64 bits). Fails,
// logging and raising, only when the value has no text form or its text is over its budget.
bool jsval_to_long_long(JSContext* cx, JS::HandleValue v, long long* ret);
// The whole number widened to a double.
bool jsval_to_whole_number(JSContext* cx, JS::HandleValue v, double* ret);

JS::Value std_string_to_jsval(JSContext* cx, const std::string& text);

// The text of any value as the script's String() would give it ("" when that throws), at most
// maxBytes of its start; a longer text ends in a note of the characters left out.
std::string jsb_value_description(JSContext* cx, JS::HandleValue v,
                                  size_t maxBytes = foundation::budget::kLogLineBytes);
// The note that ends a text cut to its budget.
std::string jsb_left_out_note(size_t charsLeft);

// --- errors ---
// Writes "jsb: ERROR: File %s: Line: %d, Function: %s" and then text to the engine log, and
// raises text as a script error unless an exception is pending already.
void jsb_report_error(JSContext* cx, const char* file, int line, const char* function,
                      const std::string& text);
// Raises text as a script error unless one is pending; logs nothing.
void jsb_raise_error(JSContext* cx, const std::string& text);
// printf-style text.
std::string jsb_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace cocos2d

// Fails the native (returns ret) with the error form when condition does not hold.
#define JSB_PRECONDITION2(condition, context, ret, ...)                            \
    do {                                                                           \
        if (!(condition)) {                                                        \
            ::cocos2d::jsb_report_error(context, __FILE__, __LINE__, __FUNCTION__, \
                                        ::cocos2d::jsb_format(__VA_ARGS__));       \
            return ret;                                                            \
        }                                                                          \
    } while (0)
