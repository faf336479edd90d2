#pragma once
// Script binding of the application's own classes, in the namespace object "qd".

#include <jsapi.h>

// The registration callback the script core runs at start (the 21st of the launch list): makes
// the namespace object "qd" on the global object.
void registerQdBindings(JSContext* cx, JS::HandleObject global);
