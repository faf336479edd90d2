#include "engine/scripting/ScriptVm.h"

#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/MemoryCallbacks.h>
#include <js/Object.h>
#include <js/SavedFrameAPI.h>
#include <js/String.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/Console.h"
#include "engine/Director.h"
#include "engine/scripting/JsBindings.h"
#include "engine/scripting/SelfHostedCache.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"

namespace cocos2d {

namespace {

const JSClass kGlobalClass = {
    "global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

constexpr const char* kHeapLimitSetting = "scriptHeapLimitMiB";

// The engine's own ceiling on its cells, above the VM's: near it the collector runs over and
// over before it gives up, while the VM's check stops a runaway at its first collection past
// the limit.
uint32_t cellCeiling(size_t heapLimit) {
    const uint64_t ceiling = uint64_t{heapLimit} + heapLimit / 2;
    return static_cast<uint32_t>(std::min<uint64_t>(ceiling, UINT32_MAX));
}

// The process's resident memory: cheap to read, so the watch can look often.
size_t residentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long pages = 0, resident = 0;
    const int read = std::fscanf(f, "%llu %llu", &pages, &resident);
    std::fclose(f);
    return read == 2 ? static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE))
                     : 0;
}

double numberProperty(JSContext* cx, JS::HandleObject object, const char* name) {
    JS::RootedValue value(cx);
    if (!JS_GetProperty(cx, object, name, &value) || !value.isNumber()) return -1;
    return value.toNumber();
}

}  // namespace

size_t ScriptVm::heapLimitFromSettings() {
    const foundation::Value value = foundation::Settings::instance().value(kHeapLimitSetting);
    if (value.isAbsent()) return size_t{kDefaultHeapLimitMiB} << 20;
    const int64_t mib = value.isNumber() || value.isString() ? value.integerValue() : 0;
    if (mib < kMinHeapLimitMiB || mib > kMaxHeapLimitMiB) {
        log("ScriptingCore: %s \"%s\" is not a size from %lld to %lld MiB; the limit is %lld MiB",
            kHeapLimitSetting, value.description().c_str(),
            static_cast<long long>(kMinHeapLimitMiB), static_cast<long long>(kMaxHeapLimitMiB),
            static_cast<long long>(kDefaultHeapLimitMiB));
        return size_t{kDefaultHeapLimitMiB} << 20;
    }
    return static_cast<size_t>(mib) << 20;
}

std::unique_ptr<ScriptVm> ScriptVm::create(size_t heapLimitBytes) {
    const uint32_t cellLimit = cellCeiling(heapLimitBytes);
    JSContext* cx = JS_NewContext(cellLimit);
    if (!cx) {
        log("ScriptingCore: could not create a JavaScript context");
        return nullptr;
    }
    if (!SelfHostedCache::initialise(cx)) {
        // A refused cache spoils the context; a fresh one compiles the code itself.
        JS_DestroyContext(cx);
        cx = JS_NewContext(cellLimit);
        if (!cx || !SelfHostedCache::initialise(cx)) {
            log("ScriptingCore: could not initialise the JavaScript context");
            if (cx) JS_DestroyContext(cx);
            return nullptr;
        }
    }
    std::unique_ptr<ScriptVm> vm(new ScriptVm(cx, heapLimitBytes));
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
    // The engine's live view of its heap: cells and the memory they own, all zones.
    JS::RootedObject memoryInfo(cx, js::gc::NewMemoryInfoObject(cx));
    if (!memoryInfo) {
        reportPendingException(cx);
        return nullptr;
    }
    vm->memoryInfo_ = std::make_unique<JS::PersistentRootedObject>(cx, memoryInfo);
    vm->bindings_.attach(cx);
    JS_SetGCCallback(cx, afterCollection, nullptr);
    JS::SetGCNurseryCollectionCallback(cx, afterNurseryCollection);
    JS::SetOutOfMemoryCallback(cx, onOutOfMemory, vm.get());
    JS_AddInterruptCallback(cx, checkHeap);
    vm->startHeapWatch();
    return vm;
}

void ScriptVm::startHeapWatch() {
    residentAtLastCheck_ = residentBytes();
    heapWatch_ = std::thread([this] { heapWatchLoop(); });
}

void ScriptVm::heapWatchLoop() {
    std::unique_lock lock(heapWatchMutex_);
    uint64_t seen = scriptRuns_;
    while (!heapWatchStopping_) {
        if (!scriptsRunning_ && scriptRuns_ == seen) {
            // Nothing ran since the last look: sleep until scripts run again. The flag is set
            // before looking once more, so an entry that began meanwhile is seen here or wakes us.
            heapWatchAsleep_ = true;
            if (scriptsRunning_ || scriptRuns_ != seen) {
                heapWatchAsleep_ = false;
            } else {
                heapWatchWake_.wait(lock,
                                    [this] { return heapWatchStopping_ || !heapWatchAsleep_; });
                continue;
            }
        }
        seen = scriptRuns_;
        if (heapWatchWake_.wait_for(lock, kHeapWatchPeriod, [this] { return heapWatchStopping_; }))
            break;
        // A quarter of the limit of growth nobody has measured: the engine's own count may not
        // hold it yet, so the next check point collects and counts.
        if (!scriptsRunning_ || residentBytes() <= residentAtLastCheck_ + heapLimit_ / 4) continue;
        processGrewUnseen_ = true;
        heapCheckDue_ = true;
        // Safe from any thread: it only flags the context.
        JS_RequestInterruptCallback(cx_);
    }
}

void ScriptVm::beginScripts() {
    scriptRuns_.fetch_add(1);
    scriptsRunning_ = true;
    if (heapWatchAsleep_.exchange(false)) {
        // Under the lock, so the watch cannot miss it between its check and its wait.
        std::lock_guard lock(heapWatchMutex_);
        heapWatchWake_.notify_one();
    }
}

void ScriptVm::endScripts() { scriptsRunning_ = false; }

void ScriptVm::stopHeapWatch() {
    if (!heapWatch_.joinable()) return;
    {
        std::lock_guard lock(heapWatchMutex_);
        heapWatchStopping_ = true;
    }
    heapWatchWake_.notify_one();
    heapWatch_.join();
}

ScriptVm::ScriptVm(JSContext* cx, size_t heapLimit)
    : cx_(cx), heapLimit_(heapLimit), jobs_(std::make_unique<ScriptJobQueue>(cx)) {
    JS_SetContextPrivate(cx, this);
}

size_t ScriptVm::heapBytes() {
    if (!memoryInfo_) return 0;
    JS::RootedObject info(cx_, *memoryInfo_);
    const double cells = numberProperty(cx_, info, "gcBytes");
    const double owned = numberProperty(cx_, info, "mallocBytes");
    if (cells < 0 || owned < 0) return SIZE_MAX;
    return static_cast<size_t>(cells + owned);
}

// Every collection is a moment the heap may have grown: the next check point of the running
// script measures it. Measuring needs the engine idle, which it is not here.
void ScriptVm::afterCollection(JSContext* cx, JSGCStatus status, JS::GCReason, void*) {
    ScriptVm* vm = from(cx);
    if (status != JSGC_END || !vm || vm->checkingHeap_) return;
    vm->heapCheckDue_ = true;
    JS_RequestInterruptCallback(cx);
}

void ScriptVm::afterNurseryCollection(JSContext* cx, JS::GCNurseryProgress progress,
                                      JS::GCReason reason) {
    if (progress == JS::GCNurseryProgress::GC_NURSERY_COLLECTION_END)
        afterCollection(cx, JSGC_END, reason, nullptr);
}

bool ScriptVm::checkHeap(JSContext* cx) {
    ScriptVm* vm = from(cx);
    if (!vm || !vm->heapCheckDue_ || vm->checkingHeap_) return true;
    vm->heapCheckDue_ = false;
    vm->checkingHeap_ = true;
    const bool grewUnseen = vm->processGrewUnseen_.exchange(false);
    size_t used = vm->heapBytes();
    if (used > vm->heapLimit_ || grewUnseen) {
        // Garbage of an earlier runaway goes first; only what is still reachable counts. The
        // collection also tenures young objects, whose memory is counted only from then on.
        JS::PrepareForFullGC(cx);
        JS::NonIncrementalGC(cx, JS::GCOptions::Shrink, JS::GCReason::API);
        used = vm->heapBytes();
        vm->residentAtLastCheck_ = residentBytes();
    }
    vm->checkingHeap_ = false;
    if (used <= vm->heapLimit_) return true;
    JS_ReportOutOfMemory(cx);
    return false;
}

void ScriptVm::onOutOfMemory(JSContext* cx, void* data) {
    auto* vm = static_cast<ScriptVm*>(data);
    JS::AutoFilename file;
    unsigned line = 0;
    if (JS::DescribeScriptedCaller(cx, &file, &line) && file.get()) {
        vm->outOfMemoryFile_ = file.get();
        vm->outOfMemoryLine_ = line;
    } else {
        vm->outOfMemoryFile_.clear();
        vm->outOfMemoryLine_ = 0;
    }
}

ScriptVm* ScriptVm::from(JSContext* cx) {
    return cx ? static_cast<ScriptVm*>(JS_GetContextPrivate(cx)) : nullptr;
}

ScriptVm::~ScriptVm() {
    stopHeapWatch();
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
    memoryInfo_.reset();
    global_.reset();
    if (realmEntered_) JS::LeaveRealm(cx_, outerRealm_);
    JS_SetContextPrivate(cx_, nullptr);
    JS_DestroyContext(cx_);
}

ScriptVm::Entry::Entry(JSContext* cx) : vm_(ScriptVm::from(cx)) {
    if (!vm_) return;
    life_ = vm_->life_;
    if (vm_->entryDepth_++ == 0) vm_->beginScripts();
}

ScriptVm::Entry::~Entry() {
    if (!vm_ || life_.expired()) return;
    if (--vm_->entryDepth_ == 0) vm_->endScripts();
    vm_->runPendingJobs();
}

void ScriptVm::runPendingJobs() {
    if (entryDepth_ > 0) return;
    // The queue runs as one entry: scripts its jobs call into do not drain it again. The
    // director asks every frame; an empty queue wakes no heap watch.
    const bool scripts = !jobs_->empty();
    ++entryDepth_;
    if (scripts) beginScripts();
    jobs_->runJobs(cx_);
    if (scripts) endScripts();
    --entryDepth_;
}

const KeptValue* ScriptVm::setScriptEventData(const KeptValue* data) {
    return std::exchange(scriptEventData_, data);
}

namespace {

// A string longer than the log line shows is not handed to the engine's report, which copies
// the whole text.
bool longerThanTheLine(const JS::Value& v) {
    return v.isString() && JS::GetStringLength(v.toString()) > foundation::Log::kMaxLineBytes;
}

}  // namespace

// The engine's report of an exception copies its whole text (an error's message and name, or
// what a thrown value's toString answers), however long. Anything but an error whose texts fit
// the line is written here instead, from the start of its text, read in place.
bool ScriptVm::reportWithoutCopy(JSContext* cx, const JS::ExceptionStack& exnStack) {
    JS::RootedValue exn(cx, exnStack.exception());
    JS::RootedString text(cx);
    if (exn.isObject()) {
        JS::RootedObject object(cx, &exn.toObject());
        js::ESClass kind = js::ESClass::Other;
        if (!JS::GetBuiltinClass(cx, object, &kind)) return false;
        if (kind == js::ESClass::Error) {
            JS::RootedValue name(cx), message(cx);
            if (!JS_GetProperty(cx, object, "name", &name) ||
                !JS_GetProperty(cx, object, "message", &message)) {
                JS_ClearPendingException(cx);
                return false;
            }
            if (!longerThanTheLine(name) && !longerThanTheLine(message)) return false;
            // As the error's own text reads: "name: message", joined without a copy.
            JS::RootedString nameText(cx, JS::ToString(cx, name));
            JS::RootedString separator(cx, JS_NewStringCopyZ(cx, ": "));
            JS::RootedString head(
                cx, nameText && separator ? JS_ConcatStrings(cx, nameText, separator) : nullptr);
            JS::RootedString messageText(cx, head ? JS::ToString(cx, message) : nullptr);
            text = messageText ? JS_ConcatStrings(cx, head, messageText) : nullptr;
        }
    } else if (!longerThanTheLine(exn)) {
        return false;
    }
    if (!text) {
        JS_ClearPendingException(cx);
        text = JS::ToString(cx, exn);
    }
    JS_ClearPendingException(cx);
    std::string file = "(unknown)";
    uint32_t line = 0;
    JS::RootedObject frame(cx, exnStack.stack());
    JS::RootedString source(cx);
    if (frame && JS::GetSavedFrameSource(cx, nullptr, frame, &source) == JS::SavedFrameResult::Ok &&
        source) {
        file.clear();
        jsb_append_text(cx, source, foundation::budget::kLogLineBytes, file);
        JS::GetSavedFrameLine(cx, nullptr, frame, &line);
    }
    JS_ClearPendingException(cx);
    std::string message;
    size_t left = 0;
    if (text) jsb_append_text(cx, text, foundation::Log::kMaxLineBytes - 64, message, &left);
    message.resize(std::strlen(message.c_str()));
    if (left > 0) message += jsb_left_out_note(left);
    log("JS: %s:%u:%s", file.c_str(), static_cast<unsigned>(line), message.c_str());
    return true;
}

void ScriptVm::reportPendingException(JSContext* cx) {
    if (!cx || !JS_IsExceptionPending(cx)) return;
    if (JS_IsThrowingOutOfMemory(cx)) {
        // The error holds no location; the one seen where it arose does.
        JS_ClearPendingException(cx);
        ScriptVm* vm = from(cx);
        const bool located = vm && !vm->outOfMemoryFile_.empty();
        log("JS: %s:%u:out of memory (script heap limit %zu MiB)",
            located ? vm->outOfMemoryFile_.c_str() : "(unknown)",
            located ? vm->outOfMemoryLine_ : 0, vm ? vm->heapLimit_ >> 20 : 0);
        return;
    }
    JS::ExceptionStack exnStack(cx);
    if (!JS::StealPendingExceptionStack(cx, &exnStack)) {
        JS_ClearPendingException(cx);
        log("JS: an uncatchable error happened");
        return;
    }
    if (reportWithoutCopy(cx, exnStack)) return;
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
