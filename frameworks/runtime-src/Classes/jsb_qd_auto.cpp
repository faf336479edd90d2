#include "frameworks/runtime-src/Classes/jsb_qd_auto.h"

#include "engine/scripting/EngineBindings.h"

void registerQdBindings(JSContext* cx, JS::HandleObject global) {
    // The classes of the namespace join it here; the namespace itself must exist before any
    // game script runs.
    JS::RootedObject qd(cx, cocos2d::jsb_namespace(cx, global, "qd"));
    (void)qd;
}
