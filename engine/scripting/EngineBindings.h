#pragma once
// The engine's script binding modules, one registration callback each, and the launch list of
// 23 in their fixed order (the application's own binding is the 21st and comes from the app).

#include <jsapi.h>

#include "engine/scripting/ScriptingCore.h"

namespace cocos2d {

void registerCoreClasses(JSContext* cx, JS::HandleObject global);        //  1 "cc"
void registerCoreExtras(JSContext* cx, JS::HandleObject global);         //  2 "cc": log, director, events, textures, restart
void registerSystem(JSContext* cx, JS::HandleObject global);             //  3 "sys"
void registerExtensionClasses(JSContext* cx, JS::HandleObject global);   //  4 "cc"
void registerExtensionExtras(JSContext* cx, JS::HandleObject global);    //  5 "cc"
void registerChipmunk(JSContext* cx, JS::HandleObject global);           //  6 "cp"
void registerOpenGl(JSContext* cx, JS::HandleObject global);             //  7 "gl"
void registerBuilderClasses(JSContext* cx, JS::HandleObject global);     //  8 "cc"
void registerBuilderReader(JSContext* cx, JS::HandleObject global);      //  9 "cc"
void registerUiClasses(JSContext* cx, JS::HandleObject global);          // 10 "ccui"
void registerUiExtras(JSContext* cx, JS::HandleObject global);           // 11 "ccui"
void registerStudioClasses(JSContext* cx, JS::HandleObject global);      // 12 "ccs"
void registerStudioArmature(JSContext* cx, JS::HandleObject global);     // 13 "ccs"
void registerSpineClasses(JSContext* cx, JS::HandleObject global);       // 14 "sp"
void registerSpineExtras(JSContext* cx, JS::HandleObject global);        // 15 "sp"
void registerXmlHttpRequest(JSContext* cx, JS::HandleObject global);     // 16 "XMLHttpRequest"
void registerWebSocket(JSContext* cx, JS::HandleObject global);          // 17 "WebSocket"
void registerSocketIo(JSContext* cx, JS::HandleObject global);           // 18 "SocketIO"
void register3dClasses(JSContext* cx, JS::HandleObject global);          // 19 "jsb"
void register3dExtras(JSContext* cx, JS::HandleObject global);           // 20 "jsb"
void register3dParticles(JSContext* cx, JS::HandleObject global);        // 22 "jsb"
void registerReflectionBridge(JSContext* cx, JS::HandleObject global);   // 23 jsb.reflection

// Adds the 23 callbacks in launch order, ownBinding as the 21st.
void addLaunchRegisterCallbacks(ScriptingCore* core, sc_register_sth ownBinding);

// The namespace object global[name]: the one there when it is an object, otherwise a new
// plain object stored under name. Null only when the VM fails.
JSObject* jsb_namespace(JSContext* cx, JS::HandleObject global, const char* name);

}  // namespace cocos2d
