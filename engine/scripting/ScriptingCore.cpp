/*
 * Implements the process-wide script core: a lazily created singleton that holds at most one
 * ScriptVm and starts it on top of a one-time engine initialisation. start makes the VM with the
 * heap limit from the settings and runs every register callback against its global inside one
 * Entry. runScript and evalString compile and evaluate text in that global, and
 * executeFunctionWithOwner looks up and calls a property. Each entry holds an Entry for the call
 * and hands any thrown exception to ScriptVm's logger.
 */
#include "engine/scripting/ScriptingCore.h"

#include <js/CompilationAndEvaluation.h>
#include <js/Initialization.h>
#include <js/SourceText.h>

#include <cstdlib>
#include <utility>

#include "engine/Application.h"
#include "engine/Console.h"
#include "engine/FileUtils.h"

namespace cocos2d {

namespace {
// A plain pointer: only destroyInstance deletes it, never static destruction, so objects
// destroyed at process exit (the application's own) can still reach it safely.
ScriptingCore* g_core = nullptr;

// Set after JS_ShutDown; from then on ensureEngineInitialised answers false, so no context is made
// on a shut-down engine.
bool g_engineShutDown = false;

// The engine's process-wide state must go before static destructors run: the VM first, then
// JS_ShutDown, once.
void shutDownEngine() {
    // The VM's destructor destroys its context, which has to happen before JS_ShutDown.
    delete std::exchange(g_core, nullptr);
    JS_ShutDown();
    g_engineShutDown = true;
}

// JS_Init may run once per process; the VM is recreated on top of it by every start.
bool ensureEngineInitialised() {
    // The static initialiser runs once; if JS_Init fails, ok stays false and every later start
    // fails too.
    static const bool ok = [] {
        if (!JS_Init()) return false;
        // Registered only after a successful JS_Init, so JS_ShutDown never runs unpaired.
        std::atexit(shutDownEngine);
        return true;
    }();
    return ok && !g_engineShutDown;
}
}  // namespace

ScriptingCore* ScriptingCore::getInstance() {
    if (!g_core) g_core = new ScriptingCore();
    return g_core;
}

// g_core is cleared before the delete, so hasInstance answers false while the destructor cleans
// up.
void ScriptingCore::destroyInstance() { delete std::exchange(g_core, nullptr); }

bool ScriptingCore::hasInstance() { return g_core != nullptr; }

ScriptingCore::~ScriptingCore() { cleanup(); }

void ScriptingCore::addRegisterCallback(sc_register_sth callback) {
    if (callback) registerCallbacks_.push_back(callback);
}

bool ScriptingCore::start() {
    if (vm_) return true;
    if (!ensureEngineInitialised()) {
        log("ScriptingCore: the JavaScript engine could not be initialised");
        return false;
    }
    // On failure create has logged and answers null; vm_ stays null and a later start tries again.
    vm_ = ScriptVm::create(ScriptVm::heapLimitFromSettings());
    if (!vm_) return false;
    JSContext* cx = vm_->context();
    JS::RootedObject global(cx, vm_->global());
    // Promises the callbacks make run once they are all done.
    ScriptVm::Entry entry(cx);
    for (sc_register_sth callback : registerCallbacks_) {
        callback(cx, global);
        // The exception is cleared here, so the next callback runs on a clean context.
        if (JS_IsExceptionPending(cx)) reportPendingException();
    }
    return true;
}

void ScriptingCore::cleanup() {
    // A later start runs only the callbacks that were added again.
    registerCallbacks_.clear();
    vm_.reset();
}

void ScriptingCore::reset() {
    cleanup();
    if (Application* app = Application::getInstance()) app->applicationDidFinishLaunching();
}

void ScriptingCore::reportPendingException() {
    ScriptVm::reportPendingException(getGlobalContext());
}

void ScriptingCore::runPendingJobs() {
    if (vm_) vm_->runPendingJobs();
}

bool ScriptingCore::runScript(const std::string& path) {
    JSContext* cx = getGlobalContext();
    if (!cx) {
        log("JS: cannot run %s: the script core is not started", path.c_str());
        return false;
    }
    FileUtils* files = FileUtils::getInstance();
    if (files->fullPathForFilename(path).empty()) {
        log("JS: cannot find script %s", path.c_str());
        return false;
    }
    // An empty file also reads as empty; its nonzero size is what marks a refusal, so a zero-byte
    // script evaluates and answers true.
    std::string source = files->getStringFromFile(path);
    // A file the reader refused (over its budget, say) runs nothing; the reader said why.
    if (source.empty() && files->getFileSize(path) > 0) return false;
    JS::RootedValue result(cx);
    return evalString(source, &result, path.c_str());
}

bool ScriptingCore::evalString(const std::string& source) {
    JSContext* cx = getGlobalContext();
    if (!cx) return false;
    JS::RootedValue ignored(cx);
    return evalString(source, &ignored);
}

bool ScriptingCore::evalString(const std::string& source, JS::MutableHandleValue outVal,
                               const char* filename) {
    JSContext* cx = getGlobalContext();
    if (!cx) {
        log("JS: cannot evaluate: the script core is not started");
        return false;
    }
    // When this is the outermost entry, its destructor runs the queued promise jobs after
    // evaluation, whether or not it failed.
    ScriptVm::Entry entry(cx);
    JS::CompileOptions options(cx);
    options.setFileAndLine(filename ? filename : "(eval)", 1);
    JS::SourceText<mozilla::Utf8Unit> text;
    // Borrowed text is not copied, so source must outlive Evaluate; it does, since it is held for
    // the whole call.
    if (!text.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed) ||
        !JS::Evaluate(cx, options, text, outVal)) {
        reportPendingException();
        return false;
    }
    return true;
}

bool ScriptingCore::executeFunctionWithOwner(JS::HandleValue owner, const char* name,
                                             const JS::HandleValueArray& args,
                                             JS::MutableHandleValue retVal) {
    JSContext* cx = getGlobalContext();
    if (!cx || !name || !owner.isObject()) return false;
    ScriptVm::Entry entry(cx);
    JS::RootedObject obj(cx, &owner.toObject());
    bool found = false;
    if (!JS_HasProperty(cx, obj, name, &found)) {
        reportPendingException();
        return false;
    }
    // A missing property is not an error: it answers false and logs nothing.
    if (!found) return false;
    JS::RootedValue function(cx);
    // Reading the property can run a getter, whose exception is logged.
    if (!JS_GetProperty(cx, obj, name, &function)) {
        reportPendingException();
        return false;
    }
    // A value that is not callable also answers false without a log line.
    if (!function.isObject() || !JS::IsCallable(&function.toObject())) return false;
    if (!JS_CallFunctionValue(cx, obj, function, args, retVal)) {
        reportPendingException();
        return false;
    }
    return true;
}

bool ScriptingCore::executeFunctionWithOwner(JS::HandleValue owner, const char* name,
                                             const JS::HandleValueArray& args) {
    JSContext* cx = getGlobalContext();
    if (!cx) return false;
    JS::RootedValue ignored(cx);
    return executeFunctionWithOwner(owner, name, args, &ignored);
}

}  // namespace cocos2d
