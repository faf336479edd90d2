#include "engine/scripting/ReflectionBridge.h"

#include <algorithm>

namespace cocos2d {

namespace {

// The last method a thread looked up. Scripts call the same few methods over and over, so this
// spares the lock and the two name lookups. It holds the method weakly: unregistering still
// releases it at once.
struct LastLookup {
    const ReflectionBridge* bridge = nullptr;
    uint64_t generation = 0;
    std::string className;
    std::string selector;
    std::weak_ptr<const ReflectionBridge::Method> method;
};

thread_local LastLookup t_last;

}  // namespace

std::atomic<uint64_t> ReflectionBridge::generation_{1};

ReflectionBridge& ReflectionBridge::instance() {
    static ReflectionBridge bridge;
    return bridge;
}

ReflectionBridge::~ReflectionBridge() { changed(); }

void ReflectionBridge::changed() { generation_.fetch_add(1, std::memory_order_acq_rel); }

void ReflectionBridge::registerClassMethod(const std::string& className,
                                           const std::string& selector, ClassMethod method) {
    if (className.empty() || selector.empty() || !method) return;
    auto entry =
        std::make_shared<const Method>(Method{std::move(method), parameterCount(selector)});
    std::lock_guard lock(mutex_);
    classes_[className][selector] = std::move(entry);
    changed();
}

void ReflectionBridge::unregisterClass(const std::string& className) {
    std::lock_guard lock(mutex_);
    classes_.erase(className);
    changed();
}

bool ReflectionBridge::hasClass(std::string_view className) const {
    std::lock_guard lock(mutex_);
    return classes_.find(className) != classes_.end();
}

bool ReflectionBridge::hasMethod(std::string_view className, std::string_view selector) const {
    return find(className, selector) != nullptr;
}

size_t ReflectionBridge::parameterCount(std::string_view selector) {
    return static_cast<size_t>(std::count(selector.begin(), selector.end(), ':'));
}

std::shared_ptr<const ReflectionBridge::Method> ReflectionBridge::find(
    std::string_view className, std::string_view selector) const {
    LastLookup& last = t_last;
    if (last.bridge == this && last.generation == generation_.load(std::memory_order_acquire) &&
        last.selector == selector && last.className == className) {
        if (auto method = last.method.lock()) return method;
    }
    std::lock_guard lock(mutex_);
    std::shared_ptr<const Method> method = findLocked(className, selector);
    if (method) {
        last.bridge = this;
        last.generation = generation_.load(std::memory_order_acquire);
        last.className.assign(className);
        last.selector.assign(selector);
        last.method = method;
    }
    return method;
}

std::shared_ptr<const ReflectionBridge::Method> ReflectionBridge::findLocked(
    std::string_view className, std::string_view selector) const {
    auto cls = classes_.find(className);
    if (cls == classes_.end()) return nullptr;
    auto m = cls->second.find(selector);
    if (m == cls->second.end()) return nullptr;
    return m->second;
}

std::optional<ReflectionBridge::Result> ReflectionBridge::call(
    std::string_view className, std::string_view selector,
    std::vector<foundation::Value> args) const {
    std::shared_ptr<const Method> method =
        find(className, selector);  // kept alive: it may unregister its class
    if (!method) return std::nullopt;
    args.resize(method->parameterCount);
    return method->function(args);
}

}  // namespace cocos2d
