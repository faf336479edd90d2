#pragma once
// Stands for the engine's custom-event listener (cocos2d::EventListenerCustom).
// Leaves out scene-graph priorities: listeners run by fixed priority, then in adding order.

#include <functional>
#include <memory>
#include <string>

#include "engine/EventCustom.h"

namespace cocos2d {

class EventListenerCustom {
public:
    using Callback = std::function<void(EventCustom*)>;

    static std::shared_ptr<EventListenerCustom> create(const std::string& eventName, Callback callback);

    const std::string& getEventName() const { return eventName_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }

private:
    friend class EventDispatcher;
    EventListenerCustom(std::string name, Callback cb) : eventName_(std::move(name)), callback_(std::move(cb)) {}

    std::string eventName_;
    Callback callback_;
    bool enabled_ = true;
    bool registered_ = false;
    int priority_ = 0;
    uint64_t order_ = 0;
};

}  // namespace cocos2d
