// The engine core module as far as this system uses it: cc.log, cc.director, cc.eventManager
// custom events, cc.textureCache.addImage, cc.fileUtils, require and __restartVM.

#include <js/Conversions.h>

#include <algorithm>
#include <memory>

#include "engine/Console.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/scripting/EngineBindings.h"
#include "engine/scripting/JsArgs.h"
#include "engine/scripting/KeptValue.h"
#include "engine/scripting/ScriptVm.h"
#include "platform/foundation/Log.h"

namespace cocos2d {

namespace {

// The scripting core singleton, through which require runs a script file.
ScriptingCore* core() { return ScriptingCore::getInstance(); }

// --- cc.log ---

// The arguments are joined straight into the one line the log keeps: however many and however
// long they are, only the line's worth of text is ever read, and the rest is only counted.
bool js_cc_log(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // Room is kept for the note, so the log does not cut the line again.
    constexpr size_t kRoom = foundation::Log::kMaxLineBytes - 64;
    std::string line;
    size_t left = 0;  // characters not logged
    for (unsigned i = 0; i < argc; ++i) {
        if (i) {
            // A separator is counted as left out only once the line is full, so the count also
            // covers spaces that were dropped.
            if (line.size() < kRoom)
                line += ' ';
            else
                ++left;
        }
        JS::RootedString str(cx, JS::ToString(cx, args[i]));
        if (!str) {
            // As String() would have it: a value whose text form throws shows nothing.
            JS_ClearPendingException(cx);
            continue;
        }
        // What cannot be read (out of memory) is counted as left out.
        size_t notRead = 0;
        const size_t start = line.size();
        // The limit is what is left of kRoom after the current length, and min keeps it from going
        // below zero; once the line is full, each later argument adds nothing, and what does not
        // fit is reported through notRead.
        jsb_append_text(cx, str, kRoom - std::min(kRoom, start), line, &notRead);
        // C text, as the log takes it: the first NUL ends the argument.
        if (const size_t nul = line.find('\0', start); nul != std::string::npos) line.resize(nul);
        left += notRead;
    }
    if (left > 0) line += jsb_left_out_note(left);
    // The line goes through a %s format, so a % in script text is printed rather than read as a
    // directive.
    log("%s", line.c_str());
    args.rval().setUndefined();
    return true;
}

// --- cc.director ---

bool js_director_pause(JSContext*, unsigned argc, JS::Value* vp) {
    // Each director binding ignores its arguments and returns undefined or the director's own
    // value.
    Director::getInstance()->pause();
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

bool js_director_resume(JSContext*, unsigned argc, JS::Value* vp) {
    Director::getInstance()->resume();
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

bool js_director_isPaused(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgsFromVp(argc, vp).rval().setBoolean(Director::getInstance()->isPaused());
    return true;
}

bool js_director_startAnimation(JSContext*, unsigned argc, JS::Value* vp) {
    Director::getInstance()->startAnimation();
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

bool js_director_stopAnimation(JSContext*, unsigned argc, JS::Value* vp) {
    Director::getInstance()->stopAnimation();
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

bool js_director_getAnimationInterval(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgsFromVp(argc, vp).rval().setNumber(Director::getInstance()->getAnimationInterval());
    return true;
}

bool js_director_setAnimationInterval(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, "js_director_setAnimationInterval");
    if (!a.requireCount(1)) return false;
    double interval = 0;
    // !(interval > 0) turns away zero, negatives and NaN alike, because NaN compares false:
    // "0.016" converts to 0.016 and is taken, "abc" becomes NaN and fails.
    if (!JS::ToNumber(cx, args[0], &interval) || !(interval > 0)) return a.fail("Error interval");
    Director::getInstance()->setAnimationInterval(interval);
    args.rval().setUndefined();
    return true;
}

bool js_director_getTotalFrames(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgsFromVp(argc, vp).rval().setNumber(
        static_cast<double>(Director::getInstance()->getTotalFrames()));
    return true;
}

bool js_director_purgeCachedData(JSContext*, unsigned argc, JS::Value* vp) {
    Director::getInstance()->purgeCachedData();
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

// --- cc.eventManager (custom events) ---

const char* kListenerIdProperty = "__listenerId";

bool js_event_getEventName(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // A null or undefined this makes ToObject fail, so the call throws; a primitive this is boxed
    // and has no __eventName, which gives undefined.
    JS::RootedObject self(cx, JS::ToObject(cx, args.thisv()));
    if (!self) return false;
    return JS_GetProperty(cx, self, "__eventName", args.rval());
}

bool js_event_getUserData(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject self(cx, JS::ToObject(cx, args.thisv()));
    if (!self) return false;
    return JS_GetProperty(cx, self, "__userData", args.rval());
}

// Each delivery builds a new plain object that holds the name and data as non-enumerable
// properties, plus two getter functions, and then calls the listener; a throw is reported here, so
// the native dispatch goes on.
void deliverToScript(const KeptValue& listenerFunction, EventCustom* event) {
    // A listener of an earlier VM has nothing left to call.
    JSContext* cx = listenerFunction.context();
    ScriptVm* vm = ScriptVm::from(cx);
    if (!vm) return;
    ScriptVm::Entry entry(cx);
    JS::RootedValue function(cx);
    if (!listenerFunction.get(&function)) return;
    JS::RootedObject eventObj(cx, JS_NewPlainObject(cx));
    if (!eventObj) return;
    JS::RootedValue name(cx, std_string_to_jsval(cx, event->getEventName()));
    JS::RootedValue data(cx, JS::NullValue());
    // Only an event dispatched from script carries a script value; native data stays native.
    const KeptValue* scriptData = vm->scriptEventData();
    // Pointer identity decides this: the user data must be the same KeptValue that
    // dispatchCustomEvent installed for the dispatch now running, and any other user data gives
    // the listener null.
    if (scriptData && event->getUserData() == scriptData) {
        JS::RootedValue v(cx);
        if (scriptData->get(&v)) data.set(v);
    }
    JS_DefineProperty(cx, eventObj, "__eventName", name, 0);
    JS_DefineProperty(cx, eventObj, "__userData", data, 0);
    JS_DefineFunction(cx, eventObj, "getEventName", js_event_getEventName, 0, 0);
    JS_DefineFunction(cx, eventObj, "getUserData", js_event_getUserData, 0, 0);
    JS::RootedValue arg(cx, JS::ObjectValue(*eventObj));
    JS::RootedValue ignored(cx);
    if (!JS_CallFunctionValue(cx, nullptr, function, JS::HandleValueArray(arg), &ignored))
        ScriptVm::reportPendingException(cx);
}

// Adds a native listener at fixed priority 1 whose callback hands off to deliverToScript, records
// it in the VM's table under a new id, and returns a handle that holds that id and the event name.
bool js_eventManager_addCustomListener(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, "js_eventManager_addCustomListener");
    if (!a.requireCount(2)) return false;
    std::string name;
    // The name must already be a string: a number or an object is refused rather than converted.
    if (!args[0].isString()) return a.fail("Error eventName");
    if (!a.text(0, name, "Error eventName")) return false;
    if (!args[1].isObject() || !JS::IsCallable(&args[1].toObject()))
        return a.fail("Error callback");

    ScriptVm* vm = ScriptVm::from(cx);
    if (!vm) return a.raise("no script VM");
    // Shared: the native listener's callback must be copyable.
    auto function = std::make_shared<KeptValue>(cx, args[1]);
    auto listener = EventListenerCustom::create(
        name, [function](EventCustom* event) { deliverToScript(*function, event); });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // The table belongs to the VM, and the id is the handle's only link to its listener.
    uint64_t id = vm->nextListenerId();
    vm->scriptListeners()[id] = ScriptVm::ScriptListener{listener, function};
    JS::RootedObject handle(cx, JS_NewPlainObject(cx));
    if (!handle) return false;
    JS::RootedValue idValue(cx, JS::NumberValue(static_cast<double>(id)));
    JS::RootedValue nameValue(cx, std_string_to_jsval(cx, name));
    // __listenerId is read-only and not enumerable, so for...in over the handle shows only
    // eventName, and an assignment cannot change the id.
    if (!JS_DefineProperty(cx, handle, kListenerIdProperty, idValue, JSPROP_READONLY) ||
        !JS_DefineProperty(cx, handle, "eventName", nameValue, JSPROP_ENUMERATE | JSPROP_READONLY))
        return false;
    args.rval().setObject(*handle);
    return true;
}

bool js_eventManager_removeListener(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, "js_eventManager_removeListener");
    if (!a.requireCount(1)) return false;
    // rval is set to undefined first, so every later successful return gives undefined.
    args.rval().setUndefined();
    if (!args[0].isObject()) return a.fail("Error listener");
    JS::RootedObject handle(cx, &args[0].toObject());
    JS::RootedValue idValue(cx);
    if (!JS_GetProperty(cx, handle, kListenerIdProperty, &idValue)) return false;
    // A handle whose id is missing or not a number is refused; a number that matches no entry,
    // including an id already removed, is accepted without a word.
    if (!idValue.isNumber()) return a.fail("Error listener");
    ScriptVm* vm = ScriptVm::from(cx);
    if (!vm) return true;
    auto& listeners = vm->scriptListeners();
    // The double is cast back to an integer id, so an object made by hand with __listenerId 3.7
    // looks up 3.
    auto it = listeners.find(static_cast<uint64_t>(idValue.toNumber()));
    if (it == listeners.end()) return true;  // removed already
    // Removal goes in order: first off the dispatcher, then the shared function is reset, then the
    // table entry is erased.
    Director::getInstance()->getEventDispatcher()->removeEventListener(it->second.listener);
    it->second.function->reset();
    listeners.erase(it);
    return true;
}

bool js_eventManager_dispatchCustomEvent(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, "js_eventManager_dispatchCustomEvent");
    // The call takes exactly one or two arguments, and a third is an error rather than being
    // ignored.
    if (argc < 1 || argc > 2)
        return a.raise(jsb_format("wrong number of arguments: %u, was expecting 1 or 2", argc));
    std::string name;
    if (!args[0].isString()) return a.fail("Error eventName");
    if (!a.text(0, name, "Error eventName")) return false;
    ScriptVm* vm = ScriptVm::from(cx);
    if (!vm) return a.raise("no script VM");
    KeptValue data;
    // An explicit undefined is treated as no data, so listeners get null in both cases.
    if (argc == 2 && !args[1].isUndefined()) data = KeptValue(cx, args[1]);
    const KeptValue* delivered = data ? &data : nullptr;
    EventCustom event(name);
    // setUserData takes a non-const pointer, hence the cast; deliverToScript only compares this
    // pointer and reads through it.
    event.setUserData(const_cast<KeptValue*>(delivered));
    // The outer value is saved and put back after the dispatch, so a custom event dispatched from
    // inside a listener nests, and the VM holds no pointer to the local data once this call
    // returns.
    const KeptValue* outer = vm->setScriptEventData(delivered);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    vm->setScriptEventData(outer);
    args.rval().setUndefined();
    return true;
}

// --- cc.textureCache ---

bool js_textureCache_addImage(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, "js_textureCache_addImage");
    if (!a.requireCount(1)) return false;
    std::string path;
    if (!a.text(0, path, "Error path")) return false;
    auto texture = Director::getInstance()->getTextureCache()->addImage(path);
    // A file that is missing or cannot be decoded is not a script error: the call logs and returns
    // null.
    if (!texture) {
        log("cocos2d: cannot load the image %s", path.c_str());
        args.rval().setNull();
        return true;
    }
    JS::RootedObject obj(cx, JS_NewPlainObject(cx));
    if (!obj) return false;
    JS::RootedValue w(cx, JS::Int32Value(texture->getPixelsWide()));
    JS::RootedValue h(cx, JS::Int32Value(texture->getPixelsHigh()));
    // url is the path as given, not the real path the cache keys by, so two spellings of one file
    // give different url strings for the same texture.
    JS::RootedValue url(cx, std_string_to_jsval(cx, path));
    if (!JS_DefineProperty(cx, obj, "width", w, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, obj, "height", h, JSPROP_ENUMERATE) ||
        !JS_DefineProperty(cx, obj, "url", url, JSPROP_ENUMERATE))
        return false;
    args.rval().setObject(*obj);
    return true;
}

// --- cc.fileUtils ---

bool js_fileUtils_isFileExist(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, "js_fileUtils_isFileExist");
    std::string path;
    // requireCount runs first, and the || stops text from reading an argument that is not there.
    if (!a.requireCount(1) || !a.text(0, path, "Error path")) return false;
    args.rval().setBoolean(FileUtils::getInstance()->isFileExist(path));
    return true;
}

bool js_fileUtils_getStringFromFile(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, "js_fileUtils_getStringFromFile");
    std::string path;
    if (!a.requireCount(1) || !a.text(0, path, "Error path")) return false;
    args.rval().set(std_string_to_jsval(cx, FileUtils::getInstance()->getStringFromFile(path)));
    return true;
}

bool js_fileUtils_getWritablePath(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    // Takes no arguments, and any given are ignored.
    args.rval().set(std_string_to_jsval(cx, FileUtils::getInstance()->getWritablePath()));
    return true;
}

// --- globals ---

bool js_require(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JsArgs a(cx, args, "js_require");
    std::string path;
    if (!a.requireCount(1) || !a.text(0, path, "Error path")) return false;
    // The result is runScript's success as a boolean, not a value produced by the script.
    args.rval().setBoolean(core()->runScript(path));
    return true;
}

// The VM cannot be torn down under its own running script: the next frame does it.
bool js_restartVM(JSContext*, unsigned argc, JS::Value* vp) {
    // The restart is only requested here, so the code after __restartVM() in the same script still
    // runs.
    Director::getInstance()->restart();
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    return true;
}

JSObject* childObject(JSContext* cx, JS::HandleObject parent, const char* name) {
    // An existing object such as cc.director is reused rather than replaced.
    return jsb_namespace(cx, parent, name);
}

}  // namespace

void registerCoreClasses(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject cc(cx, jsb_namespace(cx, global, "cc"));
    if (!cc) return;
    JS::RootedObject director(cx, childObject(cx, cc, "director"));
    JS::RootedObject eventManager(cx, childObject(cx, cc, "eventManager"));
    JS::RootedObject textureCache(cx, childObject(cx, cc, "textureCache"));
    JS::RootedObject fileUtils(cx, childObject(cx, cc, "fileUtils"));
    // If any namespace cannot be made, no function is defined for any of them.
    if (!director || !eventManager || !textureCache || !fileUtils) return;

    // The number in each JS_FN is the function's length as script sees it: addCustomListener
    // reports 2, and dispatchCustomEvent reports 1 though it accepts 2 arguments.
    static const JSFunctionSpec directorFunctions[] = {
        JS_FN("pause", js_director_pause, 0, JSPROP_ENUMERATE),
        JS_FN("resume", js_director_resume, 0, JSPROP_ENUMERATE),
        JS_FN("isPaused", js_director_isPaused, 0, JSPROP_ENUMERATE),
        JS_FN("startAnimation", js_director_startAnimation, 0, JSPROP_ENUMERATE),
        JS_FN("stopAnimation", js_director_stopAnimation, 0, JSPROP_ENUMERATE),
        JS_FN("getAnimationInterval", js_director_getAnimationInterval, 0, JSPROP_ENUMERATE),
        JS_FN("setAnimationInterval", js_director_setAnimationInterval, 1, JSPROP_ENUMERATE),
        JS_FN("getTotalFrames", js_director_getTotalFrames, 0, JSPROP_ENUMERATE),
        JS_FN("purgeCachedData", js_director_purgeCachedData, 0, JSPROP_ENUMERATE),
        JS_FS_END};
    static const JSFunctionSpec eventFunctions[] = {
        JS_FN("addCustomListener", js_eventManager_addCustomListener, 2, JSPROP_ENUMERATE),
        JS_FN("removeListener", js_eventManager_removeListener, 1, JSPROP_ENUMERATE),
        JS_FN("dispatchCustomEvent", js_eventManager_dispatchCustomEvent, 1, JSPROP_ENUMERATE),
        JS_FS_END};
    static const JSFunctionSpec textureFunctions[] = {
        JS_FN("addImage", js_textureCache_addImage, 1, JSPROP_ENUMERATE), JS_FS_END};
    static const JSFunctionSpec fileFunctions[] = {
        JS_FN("isFileExist", js_fileUtils_isFileExist, 1, JSPROP_ENUMERATE),
        JS_FN("getStringFromFile", js_fileUtils_getStringFromFile, 1, JSPROP_ENUMERATE),
        JS_FN("getWritablePath", js_fileUtils_getWritablePath, 0, JSPROP_ENUMERATE), JS_FS_END};
    static const JSFunctionSpec globalFunctions[] = {
        JS_FN("require", js_require, 1, JSPROP_ENUMERATE),
        JS_FN("__restartVM", js_restartVM, 0, JSPROP_ENUMERATE), JS_FS_END};
    JS_DefineFunctions(cx, director, directorFunctions);
    JS_DefineFunctions(cx, eventManager, eventFunctions);
    JS_DefineFunctions(cx, textureCache, textureFunctions);
    JS_DefineFunctions(cx, fileUtils, fileFunctions);
    // require and __restartVM are put on the global object itself, not under cc.
    JS_DefineFunctions(cx, global, globalFunctions);
}

void registerCoreExtras(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject cc(cx, jsb_namespace(cx, global, "cc"));
    if (!cc) return;
    // cc.log comes from its own callback, second in launch order, after registerCoreClasses has
    // run.
    JS_DefineFunction(cx, cc, "log", js_cc_log, 1, JSPROP_ENUMERATE);
}

}  // namespace cocos2d
