/*
 * Keeps a mutex-guarded list of observer, name and handler entries; a post copies the handlers
 * whose name matches while locked, then calls each, in registration order, with one Notification
 * on the posting thread.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: observers removed by destructors at process exit still find it.
    static NotificationCenter& center = *new NotificationCenter;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, Handler handler) {
    std::lock_guard lock(mutex_);
    // Not merged with an earlier entry: registering the same observer and name twice makes a post
    // call both handlers.
    entries_.push_back(Entry{observer, name, std::move(handler)});
}

void NotificationCenter::removeObserver(const void* observer) {
    std::lock_guard lock(mutex_);
    // Drops every entry of this observer, whatever its name.
    std::erase_if(entries_, [&](const Entry& e) { return e.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.observer == observer && e.name == name; });
}

void NotificationCenter::post(const std::string& name, const void* sender, ValueDict userInfo) {
    // Handlers run outside the lock: they may add or remove observers themselves.
    std::vector<Handler> handlers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_) {
            // A copy, so a handler removed by an earlier one during this post still runs once.
            if (e.name == name) handlers.push_back(e.handler);
        }
    }
    Notification n{name, sender, std::move(userInfo)};
    for (auto& h : handlers) h(n);
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

}  // namespace foundation
