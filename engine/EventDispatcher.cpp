/*
 * Keeps custom-event listeners in one vector ordered by priority and then by adding order, and
 * calls those whose name matches an event. Adding appends and only flags the list when the new
 * listener breaks that order, so the next dispatch sorts once. Removal clears a listener's
 * registered flag as well as erasing it, so a dispatch already walking its snapshot skips it.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>

namespace cocos2d {

// Each listener gets a distinct order_, so no two listeners compare equal and the sort needs no
// stability: a priority 0 listener added ninth runs before a priority 1 listener added fifth.
bool EventDispatcher::runsBefore(const EventListenerCustom& a, const EventListenerCustom& b) {
    ++comparisons_;
    return a.priority_ != b.priority_ ? a.priority_ < b.priority_ : a.order_ < b.order_;
}

void EventDispatcher::addEventListenerWithFixedPriority(
    const std::shared_ptr<EventListenerCustom>& listener, int priority) {
    // A listener already in the list is ignored and keeps its first priority; to change it, remove
    // it and add it again.
    if (!listener || listener->registered_) return;
    listener->priority_ = priority;
    listener->order_ = nextOrder_++;
    listener->registered_ = true;
    // Adding order is the later key, so a listener that does not run before the last one keeps
    // the list in order; any other waits for the next dispatch to sort the list once.
    if (!listeners_.empty() && runsBefore(*listener, *listeners_.back())) unsorted_ = true;
    listeners_.push_back(listener);
}

std::shared_ptr<EventListenerCustom> EventDispatcher::addCustomEventListener(
    const std::string& eventName, EventListenerCustom::Callback callback) {
    auto listener = EventListenerCustom::create(eventName, std::move(callback));
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(const std::shared_ptr<EventListenerCustom>& listener) {
    if (!listener) return;
    listener->registered_ = false;
    std::erase(listeners_, listener);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    std::erase_if(listeners_, [&](const auto& l) {
        if (l->eventName_ != eventName) return false;
        l->registered_ = false;
        return true;
    });
}

void EventDispatcher::removeAllEventListeners() {
    for (auto& l : listeners_) l->registered_ = false;
    listeners_.clear();
    // An empty list is in order, so no sort is owed.
    unsorted_ = false;
}

size_t EventDispatcher::listenerCount(const std::string& eventName) const {
    return static_cast<size_t>(
        std::count_if(listeners_.begin(), listeners_.end(),
                      [&](const auto& l) { return l->eventName_ == eventName; }));
}

void EventDispatcher::sortIfUnsorted() {
    if (!unsorted_) return;
    unsorted_ = false;
    ++sorts_;
    std::sort(listeners_.begin(), listeners_.end(),
              [this](const auto& a, const auto& b) { return runsBefore(*a, *b); });
}

void EventDispatcher::dispatchEvent(EventCustom* event) {
    if (!enabled_ || !event) return;
    sortIfUnsorted();
    // A snapshot: callbacks may add or remove listeners while this runs.
    auto snapshot = listeners_;
    for (auto& l : snapshot) {
        // Checked before each listener, so a callback that stops the event keeps every later
        // listener from running.
        if (event->isStopped()) break;
        if (!l->registered_ || !l->enabled_ || l->eventName_ != event->getEventName() ||
            !l->callback_)
            continue;
        l->callback_(event);
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData) {
    // The event lives on this stack frame, so listeners see the user data only during this call.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

}  // namespace cocos2d
