#pragma once
// Script binding of the application's own classes, in the namespace object "qd".

#include <jsapi.h>

// The registration callback the script core runs at start (the 21st of the launch list): puts
// the namespace object "qd" on the global object (keeping one that is there) and defines in it
// the class AnimationSurb: constructor, static create, __nativeObj and the seven operations.
void registerQdBindings(JSContext* cx, JS::HandleObject global);
