#pragma once
// Everything that belongs to one script VM: its context and global, the bindings' proxies and
// type map, the promise job queue, the script event listeners and the values kept for native
// code. The context points back at it, so code holding a JSContext* finds its VM without the
// script core; cleaning the VM up is dropping this object.

#include <js/Exception.h>
#include <js/GCAPI.h>
#include <jsapi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

#include "engine/EventListenerCustom.h"
#include "engine/scripting/JsBindingRegistry.h"
#include "engine/scripting/KeptValue.h"
#include "engine/scripting/ScriptJobQueue.h"
#include "platform/foundation/Budgets.h"

namespace cocos2d {

class ScriptVm {
public:
    // The script heap's ceiling when the settings name none, and the most they may ask for: its
    // budget, the heap's share of the process ceiling.
    static constexpr int64_t kDefaultHeapLimitMiB = foundation::budget::kScriptHeapBytes >> 20;
    static constexpr int64_t kMinHeapLimitMiB = 16;
    static constexpr int64_t kMaxHeapLimitMiB = kDefaultHeapLimitMiB;
    // How often the heap is measured between collections while scripts run: a fast runaway
    // grows a few MiB in it. While no script runs the watch sleeps and wakes nobody.
    static constexpr std::chrono::milliseconds kHeapWatchPeriod{10};
    // The ceiling the settings ask for ("scriptHeapLimitMiB"); a value out of range is logged and
    // the default used.
    static size_t heapLimitFromSettings();

    // A new context with its global object, entered for the VM's life; null (logged) on failure.
    // Once its heap (garbage-collected cells and the memory they own) grows past heapLimitBytes,
    // the running script stops with an out-of-memory error.
    static std::unique_ptr<ScriptVm> create(size_t heapLimitBytes = kDefaultHeapLimitMiB << 20);
    // The VM of a context made by create(); null for any other context.
    static ScriptVm* from(JSContext* cx);
    ~ScriptVm();
    ScriptVm(const ScriptVm&) = delete;
    ScriptVm& operator=(const ScriptVm&) = delete;

    JSContext* context() const { return cx_; }
    size_t heapLimitBytes() const { return heapLimit_; }
    // The bytes the heap holds now: its cells and the memory they own. Runs no script.
    size_t heapBytes();
    JSObject* global() const { return global_ ? global_->get() : nullptr; }
    JsBindingRegistry& bindings() { return bindings_; }
    ScriptJobQueue& jobs() { return *jobs_; }

    // Marks a native entry into scripts. Pending promise jobs run when the outermost entry
    // ends, never under a script that is still running.
    class Entry {
    public:
        explicit Entry(JSContext* cx);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        ScriptVm* vm_;
        std::weak_ptr<void> life_;  // expired when the VM went away during the entry
    };
    // Runs pending promise jobs unless scripts are running.
    void runPendingJobs();
    // Whether the heap watch sleeps now: it does once no script ran since its last look.
    bool heapWatchAsleep() const { return heapWatchAsleep_; }

    // Script listeners of custom events, by the id their script handle carries.
    struct ScriptListener {
        std::shared_ptr<EventListenerCustom> listener;
        std::shared_ptr<KeptValue> function;
    };
    std::map<uint64_t, ScriptListener>& scriptListeners() { return scriptListeners_; }
    uint64_t nextListenerId() { return nextListenerId_++; }
    // The value of the custom event a script is dispatching while it is delivered (or null).
    const KeptValue* scriptEventData() const { return scriptEventData_; }
    const KeptValue* setScriptEventData(const KeptValue* data);

    // Writes the pending exception to the engine log with file and line and clears it.
    static void reportPendingException(JSContext* cx);

private:
    friend class KeptValue;
    ScriptVm(JSContext* cx, size_t heapLimit);
    static void afterCollection(JSContext* cx, JSGCStatus status, JS::GCReason, void*);
    static void afterNurseryCollection(JSContext* cx, JS::GCNurseryProgress progress, JS::GCReason);
    static bool checkHeap(JSContext* cx);
    static void onOutOfMemory(JSContext* cx, void* vm);
    static bool reportWithoutCopy(JSContext* cx, const JS::ExceptionStack& exnStack);
    void attach(KeptValue* value) { kept_.insert(value); }
    void detach(KeptValue* value) { kept_.erase(value); }

    JSContext* cx_;
    size_t heapLimit_;
    std::unique_ptr<JS::PersistentRootedObject> memoryInfo_;
    // Set by collections and by the heap watch, read at the script's next check point.
    std::atomic<bool> heapCheckDue_{false};
    // The process grew by a quarter of the limit since the last counted check.
    std::atomic<bool> processGrewUnseen_{false};
    std::atomic<size_t> residentAtLastCheck_{0};
    bool checkingHeap_ = false;
    // Memory a script grows without making cells (one array's elements) starts no collection;
    // the watch asks for a check point now and then. It only measures: a script that loops
    // without allocating runs on. It looks only while scripts run or ran since its last look,
    // and otherwise sleeps until the next outermost entry wakes it.
    void startHeapWatch();
    void stopHeapWatch();
    void heapWatchLoop();
    // The outermost entry into scripts begins or ends.
    void beginScripts();
    void endScripts();
    std::atomic<bool> scriptsRunning_{false};
    std::atomic<uint64_t> scriptRuns_{0};
    std::atomic<bool> heapWatchAsleep_{false};
    std::thread heapWatch_;
    std::mutex heapWatchMutex_;
    std::condition_variable heapWatchWake_;
    bool heapWatchStopping_ = false;
    // Where the last out-of-memory error arose: the error itself carries no location.
    std::string outOfMemoryFile_;
    unsigned outOfMemoryLine_ = 0;
    std::shared_ptr<void> life_ = std::make_shared<int>(0);
    JS::Realm* outerRealm_ = nullptr;
    bool realmEntered_ = false;
    std::unique_ptr<JS::PersistentRootedObject> global_;
    std::unique_ptr<ScriptJobQueue> jobs_;
    JsBindingRegistry bindings_;
    std::map<uint64_t, ScriptListener> scriptListeners_;
    uint64_t nextListenerId_ = 1;
    const KeptValue* scriptEventData_ = nullptr;
    std::unordered_set<KeptValue*> kept_;
    unsigned entryDepth_ = 0;
};

}  // namespace cocos2d
