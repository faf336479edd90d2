#include "engine/scripting/EngineBindings.h"

#include <string>

#include "engine/scripting/JsBindings.h"

namespace cocos2d {

JSObject* jsb_namespace(JSContext* cx, JS::HandleObject global, const char* name) {
    JS::RootedValue existing(cx);
    if (!JS_GetProperty(cx, global, name, &existing)) return nullptr;
    if (existing.isObject()) return &existing.toObject();
    JS::RootedObject ns(cx, JS_NewPlainObject(cx));
    if (!ns || !JS_DefineProperty(cx, global, name, ns, JSPROP_ENUMERATE)) return nullptr;
    return ns;
}

namespace {

// Classes of modules this platform does not provide: constructing one is a script error.
template <const char* Name>
bool js_unavailable(JSContext* cx, unsigned, JS::Value*) {
    jsb_raise_error(cx, std::string(Name) + " is not provided on this platform");
    return false;
}

template <const char* Name>
void registerUnavailableClass(JSContext* cx, JS::HandleObject global) {
    bool has = false;
    if (!JS_HasProperty(cx, global, Name, &has) || has) return;
    JS_DefineFunction(cx, global, Name, js_unavailable<Name>, 0, JSPROP_ENUMERATE | JSFUN_CONSTRUCTOR);
}

// The engine modules outside this system only make their namespace objects.
template <const char* Name>
void registerNamespaceOnly(JSContext* cx, JS::HandleObject global) {
    jsb_namespace(cx, global, Name);
}

constexpr char kCc[] = "cc";
constexpr char kSys[] = "sys";
constexpr char kCp[] = "cp";
constexpr char kGl[] = "gl";
constexpr char kCcui[] = "ccui";
constexpr char kCcs[] = "ccs";
constexpr char kSp[] = "sp";
constexpr char kJsb[] = "jsb";
constexpr char kXmlHttpRequest[] = "XMLHttpRequest";
constexpr char kWebSocket[] = "WebSocket";
constexpr char kSocketIo[] = "SocketIO";

}  // namespace

void addLaunchRegisterCallbacks(ScriptingCore* core, sc_register_sth ownBinding) {
    if (!core) return;
    const sc_register_sth list[] = {
        registerCoreClasses,                       //  1 "cc"
        registerCoreExtras,                        //  2 "cc"
        registerNamespaceOnly<kSys>,               //  3 "sys"
        registerNamespaceOnly<kCc>,                //  4 extensions
        registerNamespaceOnly<kCc>,                //  5 extensions, manual part
        registerNamespaceOnly<kCp>,                //  6 chipmunk
        registerNamespaceOnly<kGl>,                //  7 OpenGL
        registerNamespaceOnly<kCc>,                //  8 builder classes
        registerNamespaceOnly<kCc>,                //  9 builder reader
        registerNamespaceOnly<kCcui>,              // 10 UI classes
        registerNamespaceOnly<kCcui>,              // 11 UI, manual part
        registerNamespaceOnly<kCcs>,               // 12 studio classes
        registerNamespaceOnly<kCcs>,               // 13 studio armature
        registerNamespaceOnly<kSp>,                // 14 spine classes
        registerNamespaceOnly<kSp>,                // 15 spine, manual part
        registerUnavailableClass<kXmlHttpRequest>, // 16
        registerUnavailableClass<kWebSocket>,      // 17
        registerUnavailableClass<kSocketIo>,       // 18
        registerNamespaceOnly<kJsb>,               // 19 3D classes
        registerNamespaceOnly<kJsb>,               // 20 3D, manual part
        ownBinding,                                // 21 the application's own
        registerNamespaceOnly<kJsb>,               // 22 3D particles
        registerReflectionBridge,                  // 23 jsb.reflection
    };
    static_assert(sizeof list / sizeof list[0] == 23);
    for (sc_register_sth cb : list) core->addRegisterCallback(cb);
}

}  // namespace cocos2d
