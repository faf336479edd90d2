#pragma once
// Stands for the engine's event dispatcher (cocos2d::EventDispatcher) for custom events by
// name. Leaves out touch, keyboard, acceleration and scene-graph listeners.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/EventCustom.h"
#include "engine/EventListenerCustom.h"

namespace cocos2d {

class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Lower priorities run first, then the earlier added; priority 0 is reserved by the engine,
    // as elsewhere. Adding costs a constant: the list is sorted, once, by the next dispatch.
    void addEventListenerWithFixedPriority(const std::shared_ptr<EventListenerCustom>& listener,
                                           int priority);
    // Adds a listener at priority 1 and answers it.
    std::shared_ptr<EventListenerCustom> addCustomEventListener(
        const std::string& eventName, EventListenerCustom::Callback callback);
    void removeEventListener(const std::shared_ptr<EventListenerCustom>& listener);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();
    size_t listenerCount(const std::string& eventName) const;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Listeners added or removed by a callback take effect for the next dispatch; a removed
    // listener is not called again even within the current one.
    void dispatchEvent(EventCustom* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    // Work done to keep the listeners in order, for tests: listener comparisons and sorts.
    uint64_t comparisons() const { return comparisons_; }
    uint64_t sorts() const { return sorts_; }

private:
    bool runsBefore(const EventListenerCustom& a, const EventListenerCustom& b);
    void sortIfUnsorted();

    std::vector<std::shared_ptr<EventListenerCustom>> listeners_;
    uint64_t nextOrder_ = 1;
    bool unsorted_ = false;
    bool enabled_ = true;
    uint64_t comparisons_ = 0;
    uint64_t sorts_ = 0;
};

}  // namespace cocos2d
