#include "engine/scripting/EngineBindings.h"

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
bool js_unavailable_XMLHttpRequest(JSContext* cx, unsigned, JS::Value*) {
    jsb_raise_error(cx, "XMLHttpRequest is not provided on this platform");
    return false;
}
bool js_unavailable_WebSocket(JSContext* cx, unsigned, JS::Value*) {
    jsb_raise_error(cx, "WebSocket is not provided on this platform");
    return false;
}
bool js_unavailable_SocketIO(JSContext* cx, unsigned, JS::Value*) {
    jsb_raise_error(cx, "SocketIO is not provided on this platform");
    return false;
}

void defineUnavailableClass(JSContext* cx, JS::HandleObject global, const char* name, JSNative native) {
    bool has = false;
    if (!JS_HasProperty(cx, global, name, &has) || has) return;
    JS_DefineFunction(cx, global, name, native, 0, JSPROP_ENUMERATE | JSFUN_CONSTRUCTOR);
}

}  // namespace

// The engine modules outside this system only make their namespace objects.
void registerSystem(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "sys"); }
void registerExtensionClasses(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "cc"); }
void registerExtensionExtras(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "cc"); }
void registerChipmunk(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "cp"); }
void registerOpenGl(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "gl"); }
void registerBuilderClasses(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "cc"); }
void registerBuilderReader(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "cc"); }
void registerUiClasses(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "ccui"); }
void registerUiExtras(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "ccui"); }
void registerStudioClasses(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "ccs"); }
void registerStudioArmature(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "ccs"); }
void registerSpineClasses(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "sp"); }
void registerSpineExtras(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "sp"); }
void registerXmlHttpRequest(JSContext* cx, JS::HandleObject global) {
    defineUnavailableClass(cx, global, "XMLHttpRequest", js_unavailable_XMLHttpRequest);
}
void registerWebSocket(JSContext* cx, JS::HandleObject global) {
    defineUnavailableClass(cx, global, "WebSocket", js_unavailable_WebSocket);
}
void registerSocketIo(JSContext* cx, JS::HandleObject global) {
    defineUnavailableClass(cx, global, "SocketIO", js_unavailable_SocketIO);
}
void register3dClasses(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "jsb"); }
void register3dExtras(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "jsb"); }
void register3dParticles(JSContext* cx, JS::HandleObject global) { jsb_namespace(cx, global, "jsb"); }

void addLaunchRegisterCallbacks(ScriptingCore* core, sc_register_sth ownBinding) {
    if (!core) return;
    const sc_register_sth list[] = {
        registerCoreClasses,    registerCoreExtras,     registerSystem,        registerExtensionClasses,
        registerExtensionExtras, registerChipmunk,      registerOpenGl,        registerBuilderClasses,
        registerBuilderReader,  registerUiClasses,      registerUiExtras,      registerStudioClasses,
        registerStudioArmature, registerSpineClasses,   registerSpineExtras,   registerXmlHttpRequest,
        registerWebSocket,      registerSocketIo,       register3dClasses,     register3dExtras,
        ownBinding,             register3dParticles,    registerReflectionBridge,
    };
    static_assert(sizeof list / sizeof list[0] == 23);
    for (sc_register_sth cb : list) core->addRegisterCallback(cb);
}

}  // namespace cocos2d
