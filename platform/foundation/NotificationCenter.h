#pragma once
// Stands for the platform's default notification center: synchronous delivery on the posting
// thread to observers registered by name. Leaves out queues and coalescing.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace foundation {

struct Notification {
    std::string name;
    const void* sender = nullptr;
    ValueDict userInfo;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Observes `name` from any sender. `observer` identifies the registration for removal.
    void addObserver(const void* observer, const std::string& name, Handler handler);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);
    void post(const std::string& name, const void* sender = nullptr, ValueDict userInfo = {});
    size_t observerCount(const std::string& name) const;

private:
    struct Entry {
        const void* observer;
        std::string name;
        Handler handler;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace foundation
