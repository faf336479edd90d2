#pragma once
// The promise job queue of one VM: promise reactions and async function steps wait here until
// the script entry that queued them returns, then run in order. Rejections nobody handled by
// then are reported like script errors.

#include <js/Promise.h>
#include <jsapi.h>

#include <deque>
#include <memory>
#include <vector>

namespace cocos2d {

class ScriptJobQueue final : public JS::JobQueue {
public:
    // Installs itself as cx's job queue and rejection tracker; must outlive cx's use of it.
    explicit ScriptJobQueue(JSContext* cx);
    ~ScriptJobQueue() override;
    ScriptJobQueue(const ScriptJobQueue&) = delete;
    ScriptJobQueue& operator=(const ScriptJobQueue&) = delete;

    JSObject* getIncumbentGlobal(JSContext* cx) override;
    bool enqueuePromiseJob(JSContext* cx, JS::HandleObject promise, JS::HandleObject job,
                           JS::HandleObject allocationSite,
                           JS::HandleObject incumbentGlobal) override;
    // Runs jobs until none is left (jobs may queue more); a job that throws is reported and the
    // rest still run. A call made while jobs are running returns at once.
    void runJobs(JSContext* cx) override;
    bool empty() const override { return jobs_.empty(); }
    size_t size() const { return jobs_.size(); }

    // Drops every pending job and tracked rejection unrun (the VM goes away).
    void clear();

private:
    class Saved;
    js::UniquePtr<SavedJobQueue> saveJobQueue(JSContext* cx) override;

    static void trackRejection(JSContext* cx, bool mutedErrors, JS::HandleObject promise,
                               JS::PromiseRejectionHandlingState state, void* data);
    void reportUnhandledRejections(JSContext* cx);

    std::deque<std::unique_ptr<JS::PersistentRootedObject>> jobs_;
    std::vector<std::unique_ptr<JS::PersistentRootedObject>> rejected_;
    bool running_ = false;
};

}  // namespace cocos2d
