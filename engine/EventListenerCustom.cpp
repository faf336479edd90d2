/*
 * Wraps the private constructor so callers get listeners held by a shared_ptr.
 */
#include "engine/EventListenerCustom.h"

namespace cocos2d {

std::shared_ptr<EventListenerCustom> EventListenerCustom::create(const std::string& eventName, Callback callback) {
    return std::shared_ptr<EventListenerCustom>(new EventListenerCustom(eventName, std::move(callback)));
}

}  // namespace cocos2d
