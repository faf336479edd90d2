/*
 * Acts as a context's promise job queue and rejection tracker. The constructor registers this
 * object with cx for both. enqueuePromiseJob roots each job. runJobs calls the jobs in first-in
 * order until the queue is empty, including jobs queued while it runs, and then reports promises
 * still unhandled. Saved takes the pending jobs out while the debugger runs its own code.
 */
#include "engine/scripting/ScriptJobQueue.h"

#include <algorithm>
#include <utility>

#include "engine/Console.h"
#include "engine/scripting/ScriptVm.h"

namespace cocos2d {

// What the debugger sets aside while it runs its own code; put back when dropped.
class ScriptJobQueue::Saved final : public JS::JobQueue::SavedJobQueue {
public:
    // The moved-from deque is cleared so the queue starts empty whatever state the move left it
    // in.
    explicit Saved(ScriptJobQueue* queue) : queue_(queue), jobs_(std::move(queue->jobs_)) {
        queue->jobs_.clear();
    }
    // Replaces the queue's contents with the set-aside jobs.
    ~Saved() override { queue_->jobs_ = std::move(jobs_); }

private:
    ScriptJobQueue* queue_;
    std::deque<std::unique_ptr<JS::PersistentRootedObject>> jobs_;
};

ScriptJobQueue::ScriptJobQueue(JSContext* cx) {
    JS::SetJobQueue(cx, this);
    JS::SetPromiseRejectionTrackerCallback(cx, trackRejection, this);
}

ScriptJobQueue::~ScriptJobQueue() { clear(); }

void ScriptJobQueue::clear() {
    jobs_.clear();
    rejected_.clear();
}

JSObject* ScriptJobQueue::getIncumbentGlobal(JSContext* cx) { return JS::CurrentGlobalOrNull(cx); }

bool ScriptJobQueue::enqueuePromiseJob(JSContext* cx, JS::HandleObject, JS::HandleObject job,
                                       JS::HandleObject, JS::HandleObject) {
    jobs_.push_back(std::make_unique<JS::PersistentRootedObject>(cx, job));
    return true;
}

void ScriptJobQueue::runJobs(JSContext* cx) {
    // A nested call returns at once; the outer loop runs anything queued meanwhile.
    if (running_) return;
    running_ = true;
    while (!jobs_.empty()) {
        std::unique_ptr<JS::PersistentRootedObject> root = std::move(jobs_.front());
        jobs_.pop_front();
        // The job moves to a stack root and its persistent root is freed before the call.
        JS::RootedObject job(cx, root->get());
        root.reset();
        JSAutoRealm realm(cx, job);
        JS::RootedValue ignored(cx);
        // A throwing job is reported, and the loop goes on to the next one.
        if (!JS::Call(cx, JS::UndefinedHandleValue, job, JS::HandleValueArray::empty(), &ignored))
            ScriptVm::reportPendingException(cx);
    }
    reportUnhandledRejections(cx);
    running_ = false;
}

js::UniquePtr<JS::JobQueue::SavedJobQueue> ScriptJobQueue::saveJobQueue(JSContext* cx) {
    auto* saved = js_new<Saved>(this);
    if (!saved) JS_ReportOutOfMemory(cx);
    return js::UniquePtr<SavedJobQueue>(saved);
}

void ScriptJobQueue::trackRejection(JSContext* cx, bool, JS::HandleObject promise,
                                    JS::PromiseRejectionHandlingState state, void* data) {
    auto* queue = static_cast<ScriptJobQueue*>(data);
    if (!queue || !promise) return;
    auto& rejected = queue->rejected_;
    if (state == JS::PromiseRejectionHandlingState::Unhandled) {
        rejected.push_back(std::make_unique<JS::PersistentRootedObject>(cx, promise));
        return;
    }
    // A handled rejection removes every entry for that promise, matched by identity.
    std::erase_if(rejected, [&](const auto& p) { return p->get() == promise.get(); });
}

void ScriptJobQueue::reportUnhandledRejections(JSContext* cx) {
    // Reported only once the queue is empty: a handler added by a later job still counts.
    auto rejected = std::move(rejected_);
    // Rejections tracked while these are reported go into the fresh, empty member.
    rejected_.clear();
    for (const auto& root : rejected) {
        JS::RootedObject promise(cx, root->get());
        JSAutoRealm realm(cx, promise);
        JS::RootedValue reason(cx, JS::GetPromiseResult(promise));
        log("JS: unhandled promise rejection");
        // Set as the pending exception so the VM's reporter prints the rejection reason.
        JS_SetPendingException(cx, reason, JS::ExceptionStackBehavior::DoNotCapture);
        ScriptVm::reportPendingException(cx);
    }
}

}  // namespace cocos2d
