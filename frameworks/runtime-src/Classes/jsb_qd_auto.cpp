/*
 * Exposes qd::AnimationSurb to scripts as the class "AnimationSurb" in the namespace object "qd".
 * registerQdBindings defines the class from the specs at the end of this file and pairs it with
 * the native type. The script constructor later finds that class by the native type's name, so
 * registration has to come first. Each operation reads its script arguments through JsArgs and
 * returns false at the first read that fails. Otherwise it calls the matching native method and
 * returns undefined. Objects made by the constructor own their native object, which the finalizer
 * releases.
 */
#include "frameworks/runtime-src/Classes/jsb_qd_auto.h"

#include <new>
#include <string>
#include <typeinfo>

#include "engine/scripting/EngineBindings.h"
#include "engine/scripting/JsArgs.h"
#include "engine/scripting/JsBindings.h"
#include "engine/scripting/ScriptingCore.h"
#include "frameworks/runtime-src/Classes/AnimationSurb.h"

using namespace cocos2d;

namespace {

using ShareOperation = void (qd::AnimationSurb::*)(std::string, std::string, std::string);

// An object no script reaches is collected: its pairing ends and its native object is freed.
// Nothing else holds the native object (a share's completion does not refer to it).
void js_qd_AnimationSurb_finalize(JS::GCContext*, JSObject* obj) {
    JsBindingRegistry::finalize(obj);
}

// Only the finalize hook is filled in; every other hook keeps the engine's default.
const JSClassOps kAnimationSurbOps = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, js_qd_AnimationSurb_finalize,
    nullptr, nullptr, nullptr,
};

// Foreground finalization makes the engine run the finalizer on the main thread during collection,
// not on a background thread.
const JSClass kAnimationSurbClass = {
    "AnimationSurb",
    JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE,
    &kAnimationSurbOps,
    nullptr,
    nullptr,
    nullptr,
};

// Script-side new: it makes the native object first, then the script object of the registered
// class, pairs the two, and runs a script-defined _ctor if there is one.
bool js_qd_AnimationSurb_constructor(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // A failed allocation still gives the script object; its calls then fail as having no
    // native object.
    qd::AnimationSurb* native = new (std::nothrow) qd::AnimationSurb();
    JS::RootedObject obj(cx,
                         jsb_create_object(cx, jsb_find_type(typeid(qd::AnimationSurb).name())));
    // Set before the check, so a failed creation leaves null as the result.
    args.rval().setObjectOrNull(obj);
    if (!obj) {
        delete native;
        // The native object never got a pairing, so it is deleted here. The call fails only when
        // an exception is pending; otherwise it returns null without error.
        return !JS_IsExceptionPending(cx);
    }
    // The object owns its native object; the pairing is not a root.
    if (native) jsb_new_owned_proxy(cx, native, obj);

    bool hasCtor = false;
    // A _ctor found on the object or its prototype chain runs with the object as owner and with
    // the constructor's own arguments. Its outcome does not change the result, which stays true.
    if (JS_HasProperty(cx, obj, "_ctor", &hasCtor) && hasCtor) {
        JS::RootedValue owner(cx, JS::ObjectValue(*obj));
        ScriptingCore::getInstance()->executeFunctionWithOwner(owner, "_ctor", args);
    }
    return true;
}

// Static create takes no arguments. The native object comes from qd::AnimationSurb::create and is
// paired with NativeOwner::ScriptObject; with no pairing the result is null, not an error.
bool js_cocos2dx_Animationsurb_create(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, __func__);
    if (!a.requireCount(0, false)) return false;
    js_proxy_t* proxy =
        js_get_or_create_proxy(cx, qd::AnimationSurb::create(), NativeOwner::ScriptObject);
    args.rval().setObjectOrNull(proxy ? proxy->obj() : nullptr);
    return true;
}

// Answers true for any receiver; neither the object nor its native object is read.
bool js_qd_AnimationSurb_get_nativeObj(JSContext* cx, unsigned argc, JS::Value* vp) {
    (void)cx;
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setBoolean(true);
    return true;
}

// Common path of the three share operations. The receiver must carry a native object and three
// arguments must be given, each read as text in order. The member function is called through the
// pointer only when all three reads succeed.
bool callShare(JSContext* cx, unsigned argc, JS::Value* vp, const char* function,
               ShareOperation operation) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, function);
    qd::AnimationSurb* native = nullptr;
    if (!a.nativeThis(native) || !a.requireCount(3)) return false;
    std::string shareUrl, shareTxt, shareImage;
    if (!a.text(0, shareUrl, "Error shareUrl") || !a.text(1, shareTxt, "Error shareTxt") ||
        !a.text(2, shareImage, "Error shareImage"))
        return false;
    (native->*operation)(shareUrl, shareTxt, shareImage);
    args.rval().setUndefined();
    return true;
}

bool js_cocos2dx_AnimationsurbWeiXinShare_getDescription(JSContext* cx, unsigned argc,
                                                         JS::Value* vp) {
    return callShare(cx, argc, vp, __func__, &qd::AnimationSurb::weiXinShare);
}

bool js_cocos2dx_AnimationsurbQQZoneShare_getDescription(JSContext* cx, unsigned argc,
                                                         JS::Value* vp) {
    return callShare(cx, argc, vp, __func__, &qd::AnimationSurb::qqZoneShare);
}

bool js_cocos2dx_AnimationsurbSinaWeiboShare_getDescription(JSContext* cx, unsigned argc,
                                                            JS::Value* vp) {
    return callShare(cx, argc, vp, __func__, &qd::AnimationSurb::SinaWeiboShare);
}

// The level must read as a 32-bit integer; otherwise false is returned and countUserLevel is not
// called.
bool js_cocos2dx_AnimationsurbCountUserLevel_getDescription(JSContext* cx, unsigned argc,
                                                            JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, __func__);
    qd::AnimationSurb* native = nullptr;
    int32_t level = 0;
    if (!a.nativeThis(native) || !a.requireCount(1) || !a.int32(0, level, "Error level"))
        return false;
    native->countUserLevel(level);
    args.rval().setUndefined();
    return true;
}

bool js_cocos2dx_AnimationsurbCountEnterRoom_getDescription(JSContext* cx, unsigned argc,
                                                            JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, __func__);
    qd::AnimationSurb* native = nullptr;
    std::string roomLevel;
    if (!a.nativeThis(native) || !a.requireCount(1) || !a.text(0, roomLevel, "roomLevel"))
        return false;
    // The pointer is valid only during the call, since roomLevel is local.
    native->countEnterRoom(roomLevel.c_str());
    args.rval().setUndefined();
    return true;
}

// Cash and coin are read with wholeNumber into doubles and source as a 32-bit integer, in argument
// order 0, 1, 2.
bool js_cocos2dx_AnimationsurbCountPay_getDescription(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, __func__);
    qd::AnimationSurb* native = nullptr;
    if (!a.nativeThis(native) || !a.requireCount(3, false)) return false;
    double cash = 0, coin = 0;
    int32_t source = 0;
    if (!a.wholeNumber(0, cash, "Error cash") || !a.int32(1, source, "Error source") ||
        !a.wholeNumber(2, coin, "Error coin"))
        return false;
    native->countPay(cash, source, coin);
    args.rval().setUndefined();
    return true;
}

bool js_cocos2dx_AnimationsurbCountCustomEvent_getDescription(JSContext* cx, unsigned argc,
                                                              JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, __func__);
    qd::AnimationSurb* native = nullptr;
    if (!a.nativeThis(native) || !a.requireCount(3)) return false;
    std::string eventId, arg0, arg1;
    if (!a.text(0, eventId, "Error eventId") || !a.text(1, arg0, "Error arg0") ||
        !a.text(2, arg1, "Error arg1"))
        return false;
    // The three pointers refer to locals and live only as long as the call.
    native->countCustomEvent(eventId.c_str(), arg0.c_str(), arg1.c_str());
    args.rval().setUndefined();
    return true;
}

// Enumerable and permanent: the members show in enumeration and cannot be deleted.
constexpr unsigned kMemberFlags = JSPROP_ENUMERATE | JSPROP_PERMANENT;

// A getter with no setter.
const JSPropertySpec kProperties[] = {
    JS_PSG("__nativeObj", js_qd_AnimationSurb_get_nativeObj, JSPROP_ENUMERATE | JSPROP_PERMANENT),
    JS_PS_END,
};

// Each declared arity is 0, so every function's length is 0, whatever it reads.
const JSFunctionSpec kFunctions[] = {
    JS_FN("weiXinShare", js_cocos2dx_AnimationsurbWeiXinShare_getDescription, 0, kMemberFlags),
    JS_FN("qqZoneShare", js_cocos2dx_AnimationsurbQQZoneShare_getDescription, 0, kMemberFlags),
    JS_FN("SinaWeiboShare", js_cocos2dx_AnimationsurbSinaWeiboShare_getDescription, 0,
          kMemberFlags),
    JS_FN("countUserLevel", js_cocos2dx_AnimationsurbCountUserLevel_getDescription, 0,
          kMemberFlags),
    JS_FN("countEnterRoom", js_cocos2dx_AnimationsurbCountEnterRoom_getDescription, 0,
          kMemberFlags),
    JS_FN("countPay", js_cocos2dx_AnimationsurbCountPay_getDescription, 0, kMemberFlags),
    JS_FN("countCustomEvent", js_cocos2dx_AnimationsurbCountCustomEvent_getDescription, 0,
          kMemberFlags),
    JS_FS_END,
};

// Defined on the constructor itself, so scripts call qd.AnimationSurb.create().
const JSFunctionSpec kStaticFunctions[] = {
    JS_FN("create", js_cocos2dx_Animationsurb_create, 0, kMemberFlags),
    JS_FS_END,
};

}  // namespace

void registerQdBindings(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject ns(cx, jsb_namespace(cx, global, "qd"));
    // Without the namespace object nothing is defined, and the pending exception is reported
    // rather than returned.
    if (!ns) {
        ScriptingCore::getInstance()->reportPendingException();
        return;
    }
    // An empty parent: the prototype gets no parent class.
    JS::RootedObject noParent(cx);
    JS::RootedObject proto(
        cx, JS_InitClass(cx, ns, noParent, &kAnimationSurbClass, js_qd_AnimationSurb_constructor, 0,
                         kProperties, kFunctions, nullptr, kStaticFunctions));
    if (!proto) {
        ScriptingCore::getInstance()->reportPendingException();
        return;
    }
    // Pairs qd::AnimationSurb with the class and prototype just made; the constructor's
    // jsb_find_type lookup depends on this.
    jsb_register_class<qd::AnimationSurb>(cx, &kAnimationSurbClass, proto, noParent);
}
