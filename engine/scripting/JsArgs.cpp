/*
 * Non-template members of the argument helper. Each conversion hands its argument to the matching
 * jsval_to_* function, and when that fails it goes through fail(), which logs with the call site
 * and then raises. requireCount and raise only raise. Every failure answers false, so a binding
 * can return it directly.
 */
#include "engine/scripting/JsArgs.h"

namespace cocos2d {

JS::HandleValue JsArgs::arg(unsigned index) const {
    // CallArgs reads missing arguments as undefined.
    return args_.get(index);
}

bool JsArgs::requireCount(unsigned expected, bool withNumbers) {
    if (args_.length() == expected) return true;
    if (withNumbers)
        return raise(jsb_format("wrong number of arguments: %u, was expecting %u", args_.length(), expected));
    return raise("wrong number of arguments");
}

bool JsArgs::text(unsigned index, std::string& out, const std::string& detail, CallSite where) {
    if (jsval_to_std_string(cx_, arg(index), &out)) return true;
    return fail(detail, where);
}

bool JsArgs::int32(unsigned index, int32_t& out, const std::string& detail, CallSite where) {
    if (jsval_to_int32(cx_, arg(index), &out)) return true;
    return fail(detail, where);
}

bool JsArgs::wholeNumber(unsigned index, double& out, const std::string& detail, CallSite where) {
    if (jsval_to_whole_number(cx_, arg(index), &out)) return true;
    return fail(detail, where);
}

bool JsArgs::fail(const std::string& detail, CallSite where) {
    // where comes from a default argument evaluated at the caller, so the log line names the
    // binding's file and line, not this one.
    jsb_report_error(cx_, where.file, static_cast<int>(where.line), function_,
                     std::string(function_) + " : " + detail);
    return false;
}

bool JsArgs::raise(const std::string& detail) {
    jsb_raise_error(cx_, std::string(function_) + " : " + detail);
    return false;
}

}  // namespace cocos2d
