#pragma once
// The engine's script binding modules and the launch list of their 23 registration callbacks in
// their fixed order (the application's own binding is the 21st and comes from the app).

#include <jsapi.h>

#include "engine/scripting/ScriptingCore.h"

namespace cocos2d {

// "cc": director, eventManager, textureCache, fileUtils; the globals require and __restartVM.
void registerCoreClasses(JSContext* cx, JS::HandleObject global);
// "cc": log.
void registerCoreExtras(JSContext* cx, JS::HandleObject global);
// jsb.reflection.
void registerReflectionBridge(JSContext* cx, JS::HandleObject global);
// The other engine modules are not provided here: they only make their namespace object, or,
// for the network classes, a class whose construction is a script error.

// Adds the 23 callbacks in launch order, ownBinding as the 21st.
void addLaunchRegisterCallbacks(ScriptingCore* core, sc_register_sth ownBinding);

// The namespace object global[name]: the one there when it is an object, otherwise a new
// plain object stored under name. Null only when the VM fails.
JSObject* jsb_namespace(JSContext* cx, JS::HandleObject global, const char* name);

}  // namespace cocos2d
