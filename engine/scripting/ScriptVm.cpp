#include "engine/scripting/ScriptVm.h"

#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Initialization.h>

#include <utility>
#include <vector>

#include "engine/Console.h"
#include "engine/Director.h"
#include "engine/scripting/SelfHostedCache.h"

namespace cocos2d {

namespace {

const JSClass kGlobalClass = {
    "global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

constexpr uint32_t kHeapMaxBytes = 64u * 1024u * 1024u;

}  // namespace

std::unique_ptr<ScriptVm> ScriptVm::create() {
    JSContext* cx = JS_NewContext(kHeapMaxBytes);
    if (!cx) {
        log("ScriptingCore: could not create a JavaScript context");
        return nullptr;
    }
    if (!SelfHostedCache::initialise(cx)) {
        // A refused cache spoils the context; a fresh one compiles the code itself.
        JS_DestroyContext(cx);
        cx = JS_NewContext(kHeapMaxBytes);
        if (!cx || !SelfHostedCache::initialise(cx)) {
            log("ScriptingCore: could not initialise the JavaScript context");
            if (cx) JS_DestroyContext(cx);
            return nullptr;
        }
    }
    std::unique_ptr<ScriptVm> vm(new ScriptVm(cx));
    JS::RealmOptions options;
    JS::RootedObject global(
        cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) {
        log("ScriptingCore: could not create the global object");
        return nullptr;
    }
    vm->global_ = std::make_unique<JS::PersistentRootedObject>(cx, global);
    // Everything runs in the one global's realm for the life of this VM.
    vm->outerRealm_ = JS::EnterRealm(cx, global);
    vm->realmEntered_ = true;
    if (!JS::InitRealmStandardClasses(cx)) {
        reportPendingException(cx);
        return nullptr;
    }
    return vm;
}

ScriptVm::ScriptVm(JSContext* cx) : cx_(cx), jobs_(std::make_unique<ScriptJobQueue>(cx)) {
    JS_SetContextPrivate(cx, this);
}

ScriptVm* ScriptVm::from(JSContext* cx) {
    return cx ? static_cast<ScriptVm*>(JS_GetContextPrivate(cx)) : nullptr;
}

ScriptVm::~ScriptVm() {
    life_.reset();
    // The dispatcher outlives the VM; its script listeners must not.
    if (Director::hasInstance()) {
        for (auto& [id, l] : scriptListeners_)
            Director::getInstance()->getEventDispatcher()->removeEventListener(l.listener);
    }
    scriptListeners_.clear();
    // Roots first: none may outlive the context they belong to. Handles held elsewhere go inert.
    std::vector<KeptValue*> kept(kept_.begin(), kept_.end());
    kept_.clear();
    for (KeptValue* value : kept) value->dropRoot();
    jobs_->clear();
    bindings_.clear();
    global_.reset();
    if (realmEntered_) JS::LeaveRealm(cx_, outerRealm_);
    JS_SetContextPrivate(cx_, nullptr);
    JS_DestroyContext(cx_);
}

ScriptVm::Entry::Entry(JSContext* cx) : vm_(ScriptVm::from(cx)) {
    if (!vm_) return;
    life_ = vm_->life_;
    ++vm_->entryDepth_;
}

ScriptVm::Entry::~Entry() {
    if (!vm_ || life_.expired()) return;
    --vm_->entryDepth_;
    vm_->runPendingJobs();
}

void ScriptVm::runPendingJobs() {
    if (entryDepth_ > 0) return;
    // The queue runs as one entry: scripts its jobs call into do not drain it again.
    ++entryDepth_;
    jobs_->runJobs(cx_);
    --entryDepth_;
}

const KeptValue* ScriptVm::setScriptEventData(const KeptValue* data) {
    return std::exchange(scriptEventData_, data);
}

void ScriptVm::reportPendingException(JSContext* cx) {
    if (!cx || !JS_IsExceptionPending(cx)) return;
    JS::ExceptionStack exnStack(cx);
    if (!JS::StealPendingExceptionStack(cx, &exnStack)) {
        JS_ClearPendingException(cx);
        log("JS: an uncatchable error happened");
        return;
    }
    JS::ErrorReportBuilder builder(cx);
    if (!builder.init(cx, exnStack, JS::ErrorReportBuilder::WithSideEffects)) {
        JS_ClearPendingException(cx);
        log("JS: an error happened and could not be described");
        return;
    }
    const JSErrorReport* report = builder.report();
    const char* message = builder.toStringResult().c_str();
    log("JS: %s:%u:%s", report && report->filename ? report->filename : "(unknown)",
        report ? report->lineno : 0, message ? message : "");
    JS_ClearPendingException(cx);
}

}  // namespace cocos2d
