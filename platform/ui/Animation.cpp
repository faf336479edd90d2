/*
 * Tracks block animations in a process-wide table keyed by ids. animate points g_collecting at a
 * local list while the changes run, so noteChange, called from view setters, records each changed
 * view once. The views are then marked animating, and a timer on the main run loop calls finish
 * after the duration plus delay. finish and removeAllAnimations both take entries out of the table
 * and call animationEnded. finish runs the completion directly; removeAllAnimations posts it with
 * false.
 */
#include "platform/ui/Animation.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace ui {

namespace {
// The views changed inside the animation block being run; nested blocks join the outer one.
std::vector<std::weak_ptr<View>>* g_collecting = nullptr;
// Ids start at 1 and only grow, so a finished id is never reused and finish on a stale id finds
// nothing.
uint64_t g_nextId = 1;
}  // namespace

std::map<uint64_t, Animation::Running>& Animation::running() {
    static std::map<uint64_t, Running> table;
    return table;
}

void Animation::noteChange(View& view) {
    if (!g_collecting) return;
    // A view not owned by a shared_ptr cannot be recorded; the loop below keeps a view changed
    // twice in the list once.
    auto shared = view.weak_from_this().lock();
    if (!shared) return;
    auto me = std::static_pointer_cast<View>(shared);
    for (auto& w : *g_collecting) {
        if (w.lock() == me) return;
    }
    g_collecting->push_back(me);
}

void Animation::animate(double duration, const std::function<void()>& changes,
                        Completion completion, double delay) {
    std::vector<std::weak_ptr<View>> views;
    // In a nested block the changes run while the outer list is still collecting, so their views
    // join the outer animation. The inner duration and delay are ignored, and the inner completion
    // is posted with true.
    if (g_collecting) {
        // Inside another block: the changes belong to the outer animation.
        if (changes) changes();
        if (completion) foundation::RunLoop::main().post([completion] { completion(true); });
        return;
    }
    g_collecting = &views;
    if (changes) changes();
    g_collecting = nullptr;

    auto loop = foundation::RunLoop::mainShared();
    // Negative values count as zero: duration 0.3 with delay -1 gives 0.3. A total of zero marks
    // no view as animating and only posts the completion with true.
    double total = std::max(0.0, duration) + std::max(0.0, delay);
    if (total <= 0) {
        if (completion) loop->post([completion] { completion(true); });
        return;
    }
    uint64_t id = g_nextId++;
    for (auto& w : views) {
        if (auto v = w.lock()) v->animationBegan();
    }
    Running& entry = running()[id];
    entry.views = std::move(views);
    entry.completion = std::move(completion);
    entry.loop = loop;
    entry.timer = loop->schedule(foundation::seconds(total), [id] { finish(id, true); });
}

void Animation::finish(uint64_t id, bool finished) {
    auto it = running().find(id);
    if (it == running().end()) return;
    // The entry is moved out and erased before any callback, so a completion that starts or
    // removes animations does not touch it.
    Running entry = std::move(it->second);
    running().erase(it);
    for (auto& w : entry.views) {
        if (auto v = w.lock()) v->animationEnded();
    }
    if (entry.completion) entry.completion(finished);
}

void Animation::removeAllAnimations(View& view) {
    std::vector<uint64_t> emptied;
    // The view leaves every running animation that holds it, and animationEnded is called once for
    // each.
    for (auto& [id, entry] : running()) {
        auto& views = entry.views;
        auto it = std::find_if(views.begin(), views.end(),
                               [&](const std::weak_ptr<View>& w) { return w.lock().get() == &view; });
        if (it == views.end()) continue;
        views.erase(it);
        view.animationEnded();
        if (views.empty()) emptied.push_back(id);
    }
    // Only animations left with no views stop: their timer is cancelled if the loop still exists,
    // and completion(false) is posted. Animations that still hold other views run on and finish
    // with true.
    for (uint64_t id : emptied) {
        auto entry = running()[id];
        running().erase(id);
        if (auto loop = entry.loop.lock()) loop->cancel(entry.timer);
        if (entry.completion) {
            foundation::RunLoop::main().post([c = entry.completion] { c(false); });
        }
    }
}

size_t Animation::runningCount() { return running().size(); }

}  // namespace ui
