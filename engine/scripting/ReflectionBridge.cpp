#include "engine/scripting/ReflectionBridge.h"

#include <algorithm>

namespace cocos2d {

ReflectionBridge& ReflectionBridge::instance() {
    static ReflectionBridge bridge;
    return bridge;
}

void ReflectionBridge::registerClassMethod(const std::string& className, const std::string& selector, ClassMethod method) {
    if (className.empty() || selector.empty() || !method) return;
    std::lock_guard lock(mutex_);
    classes_[className][selector] = std::make_shared<const ClassMethod>(std::move(method));
}

void ReflectionBridge::unregisterClass(const std::string& className) {
    std::lock_guard lock(mutex_);
    classes_.erase(className);
}

bool ReflectionBridge::hasClass(const std::string& className) const {
    std::lock_guard lock(mutex_);
    return classes_.count(className) != 0;
}

bool ReflectionBridge::hasMethod(const std::string& className, const std::string& selector) const {
    std::lock_guard lock(mutex_);
    auto it = classes_.find(className);
    return it != classes_.end() && it->second.count(selector) != 0;
}

size_t ReflectionBridge::parameterCount(const std::string& selector) {
    return static_cast<size_t>(std::count(selector.begin(), selector.end(), ':'));
}

std::optional<ReflectionBridge::Result> ReflectionBridge::call(const std::string& className, const std::string& selector,
                                                               std::vector<foundation::Value> args) const {
    std::shared_ptr<const ClassMethod> method;
    {
        std::lock_guard lock(mutex_);
        auto cls = classes_.find(className);
        if (cls == classes_.end()) return std::nullopt;
        auto m = cls->second.find(selector);
        if (m == cls->second.end()) return std::nullopt;
        method = m->second;  // kept alive: the method may unregister its own class
    }
    args.resize(parameterCount(selector));
    return (*method)(args);
}

}  // namespace cocos2d
