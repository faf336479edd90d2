#pragma once
// The one argument-parsing helper of the bindings: count checks and conversions that report in
// the bindings' error form, each text beginning with the native function's name and " : ".
//
//   JsArgs a(cx, args, "js_my_native");
//   std::string name; int32_t level;
//   if (!a.requireCount(2) || !a.text(0, name, "Error name") || !a.int32(1, level, "Error level"))
//       return false;

#include <cstdint>
#include <string>

#include <jsapi.h>

#include "engine/scripting/JsBindings.h"

namespace cocos2d {

// Where a binding was called from, for its error log line. std::source_location is not usable with
// clang 14 on this libstdc++, so the compilers' builtins (same meaning) stand in for it.
struct CallSite {
    const char* file;
    unsigned line;
    static constexpr CallSite current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return {file, line};
    }
};

class JsArgs {
public:
    JsArgs(JSContext* cx, const JS::CallArgs& args, const char* function)
        : cx_(cx), args_(args), function_(function) {}

    unsigned length() const { return args_.length(); }

    // Wrong count: raises "<fn> : wrong number of arguments: <passed>, was expecting <expected>"
    // (or without the numbers when withNumbers is false); nothing is logged.
    bool requireCount(unsigned expected, bool withNumbers = true);

    // Conversions of argument index; on failure: the error form with "<fn> : <detail>", logged
    // with the caller's file and line. Missing arguments read as undefined.
    bool text(unsigned index, std::string& out, const std::string& detail,
              CallSite where = CallSite::current());
    bool int32(unsigned index, int32_t& out, const std::string& detail,
               CallSite where = CallSite::current());
    bool wholeNumber(unsigned index, double& out, const std::string& detail,
                     CallSite where = CallSite::current());

    // The native object paired with `this`; fails with "Invalid Native Object".
    template <class T>
    bool nativeThis(T*& out, CallSite where = CallSite::current()) {
        out = nullptr;
        if (args_.thisv().isObject()) {
            if (js_proxy_t* proxy = jsb_bindings(cx_).jsProxy(&args_.thisv().toObject())) out = static_cast<T*>(proxy->ptr);
        }
        if (out) return true;
        return fail("Invalid Native Object", where);
    }

    // Logs and raises "<fn> : <detail>"; answers false.
    bool fail(const std::string& detail, CallSite where = CallSite::current());
    // Raises "<fn> : <detail>" only; answers false.
    bool raise(const std::string& detail);

private:
    JS::HandleValue arg(unsigned index) const;

    JSContext* cx_;
    const JS::CallArgs& args_;
    const char* function_;
};

}  // namespace cocos2d
