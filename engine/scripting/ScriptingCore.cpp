#include <utility>

#include "engine/scripting/ScriptingCore.h"

#include <js/CompilationAndEvaluation.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Initialization.h>
#include <js/SourceText.h>

#include <cstdlib>

#include "engine/Application.h"
#include "engine/Console.h"
#include "engine/FileUtils.h"
#include "engine/scripting/SelfHostedCache.h"

namespace cocos2d {

namespace {
// A plain pointer: only destroyInstance deletes it, never static destruction, so objects
// destroyed at process exit (the application's own) can still reach it safely.
ScriptingCore* g_core = nullptr;
JS::Realm* g_outerRealm = nullptr;

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

bool g_engineShutDown = false;

// The engine's process-wide state must go before static destructors run: the VM first, then
// JS_ShutDown, once.
void shutDownEngine() {
    delete std::exchange(g_core, nullptr);
    JS_ShutDown();
    g_engineShutDown = true;
}

// JS_Init may run once per process; the VM is recreated on top of it by every start.
bool ensureEngineInitialised() {
    static const bool ok = [] {
        if (!JS_Init()) return false;
        std::atexit(shutDownEngine);
        return true;
    }();
    return ok && !g_engineShutDown;
}

constexpr uint32_t kHeapMaxBytes = 64u * 1024u * 1024u;
}  // namespace

ScriptingCore* ScriptingCore::getInstance() {
    if (!g_core) g_core = new ScriptingCore();
    return g_core;
}

void ScriptingCore::destroyInstance() { delete std::exchange(g_core, nullptr); }

bool ScriptingCore::hasInstance() { return g_core != nullptr; }

ScriptingCore::~ScriptingCore() { cleanup(); }

void ScriptingCore::addRegisterCallback(sc_register_sth callback) {
    if (callback) registerCallbacks_.push_back(callback);
}

JSObject* ScriptingCore::getGlobalObject() const { return global_ ? global_->get() : nullptr; }

bool ScriptingCore::start() {
    if (cx_) return true;
    if (!ensureEngineInitialised()) {
        log("ScriptingCore: the JavaScript engine could not be initialised");
        return false;
    }
    cx_ = JS_NewContext(kHeapMaxBytes);
    if (!cx_) {
        log("ScriptingCore: could not create a JavaScript context");
        return false;
    }
    if (!SelfHostedCache::initialise(cx_)) {
        // A refused cache spoils the context; a fresh one compiles the code itself.
        JS_DestroyContext(cx_);
        cx_ = JS_NewContext(kHeapMaxBytes);
        if (!cx_ || !SelfHostedCache::initialise(cx_)) {
            log("ScriptingCore: could not initialise the JavaScript context");
            if (cx_) JS_DestroyContext(cx_);
            cx_ = nullptr;
            return false;
        }
    }
    JS::RealmOptions options;
    JS::RootedObject global(cx_, JS_NewGlobalObject(cx_, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) {
        log("ScriptingCore: could not create the global object");
        JS_DestroyContext(cx_);
        cx_ = nullptr;
        return false;
    }
    global_ = std::make_unique<JS::PersistentRootedObject>(cx_, global);
    // Everything runs in the one global's realm for the life of this VM.
    g_outerRealm = JS::EnterRealm(cx_, global);
    if (!JS::InitRealmStandardClasses(cx_)) {
        reportPendingException();
        cleanup();
        return false;
    }
    for (sc_register_sth callback : registerCallbacks_) {
        callback(cx_, global);
        if (JS_IsExceptionPending(cx_)) reportPendingException();
    }
    return true;
}

void ScriptingCore::cleanup() {
    registerCallbacks_.clear();
    if (!cx_) return;
    // Roots first: none may outlive the context they belong to.
    kept_.clear();
    bindings_.clear();
    global_.reset();
    JS::LeaveRealm(cx_, g_outerRealm);
    g_outerRealm = nullptr;
    JS_DestroyContext(cx_);
    cx_ = nullptr;
    ++generation_;
}

void ScriptingCore::reset() {
    cleanup();
    if (Application* app = Application::getInstance()) app->applicationDidFinishLaunching();
}

void ScriptingCore::reportPendingException() {
    if (!cx_ || !JS_IsExceptionPending(cx_)) return;
    JS::ExceptionStack exnStack(cx_);
    if (!JS::StealPendingExceptionStack(cx_, &exnStack)) {
        JS_ClearPendingException(cx_);
        log("JS: an uncatchable error happened");
        return;
    }
    JS::ErrorReportBuilder builder(cx_);
    if (!builder.init(cx_, exnStack, JS::ErrorReportBuilder::WithSideEffects)) {
        JS_ClearPendingException(cx_);
        log("JS: an error happened and could not be described");
        return;
    }
    const JSErrorReport* report = builder.report();
    const char* message = builder.toStringResult().c_str();
    log("JS: %s:%u:%s", report && report->filename ? report->filename : "(unknown)", report ? report->lineno : 0,
        message ? message : "");
    JS_ClearPendingException(cx_);
}

bool ScriptingCore::runScript(const std::string& path) {
    if (!cx_) {
        log("JS: cannot run %s: the script core is not started", path.c_str());
        return false;
    }
    FileUtils* files = FileUtils::getInstance();
    if (files->fullPathForFilename(path).empty()) {
        log("JS: cannot find script %s", path.c_str());
        return false;
    }
    std::string source = files->getStringFromFile(path);
    JS::RootedValue result(cx_);
    return evalString(source, &result, path.c_str());
}

bool ScriptingCore::evalString(const std::string& source) {
    if (!cx_) return false;
    JS::RootedValue ignored(cx_);
    return evalString(source, &ignored);
}

bool ScriptingCore::evalString(const std::string& source, JS::MutableHandleValue outVal, const char* filename) {
    if (!cx_) {
        log("JS: cannot evaluate: the script core is not started");
        return false;
    }
    JS::CompileOptions options(cx_);
    options.setFileAndLine(filename ? filename : "(eval)", 1);
    JS::SourceText<mozilla::Utf8Unit> text;
    if (!text.init(cx_, source.data(), source.size(), JS::SourceOwnership::Borrowed) ||
        !JS::Evaluate(cx_, options, text, outVal)) {
        reportPendingException();
        return false;
    }
    return true;
}

bool ScriptingCore::executeFunctionWithOwner(JS::HandleValue owner, const char* name, const JS::HandleValueArray& args,
                                             JS::MutableHandleValue retVal) {
    if (!cx_ || !name || !owner.isObject()) return false;
    JS::RootedObject obj(cx_, &owner.toObject());
    bool found = false;
    if (!JS_HasProperty(cx_, obj, name, &found)) {
        reportPendingException();
        return false;
    }
    if (!found) return false;
    JS::RootedValue function(cx_);
    if (!JS_GetProperty(cx_, obj, name, &function)) {
        reportPendingException();
        return false;
    }
    if (!function.isObject() || !JS::IsCallable(&function.toObject())) return false;
    if (!JS_CallFunctionValue(cx_, obj, function, args, retVal)) {
        reportPendingException();
        return false;
    }
    return true;
}

bool ScriptingCore::executeFunctionWithOwner(JS::HandleValue owner, const char* name, const JS::HandleValueArray& args) {
    if (!cx_) return false;
    JS::RootedValue ignored(cx_);
    return executeFunctionWithOwner(owner, name, args, &ignored);
}

uint64_t ScriptingCore::keepValue(JS::HandleValue value) {
    if (!cx_) return 0;
    uint64_t key = nextKey_++;
    kept_[key] = std::make_unique<JS::PersistentRootedValue>(cx_, value);
    return key;
}

bool ScriptingCore::keptValue(uint64_t key, JS::MutableHandleValue out) const {
    auto it = kept_.find(key);
    if (it == kept_.end()) return false;
    out.set(it->second->get());
    return true;
}

void ScriptingCore::releaseValue(uint64_t key) { kept_.erase(key); }

}  // namespace cocos2d
