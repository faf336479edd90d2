#include "engine/scripting/ReflectionBridge.h"

#include <algorithm>
#include <array>
#include <functional>

namespace cocos2d {

namespace {

// The methods a thread looked up last, one per slot chosen by the names' hash. Scripts call the
// same few methods over and over, often in turn, so this spares the lock and the two name lookups.
// It holds methods weakly: unregistering still releases them at once.
struct LastLookup {
    const ReflectionBridge* bridge = nullptr;
    uint64_t generation = 0;
    std::string className;
    std::string selector;
    std::weak_ptr<const ReflectionBridge::Method> method;
};

constexpr size_t kLookupSlots = 32;
thread_local std::array<LastLookup, kLookupSlots> t_lookups;

LastLookup& lookupSlot(std::string_view className, std::string_view selector) {
    const size_t h = std::hash<std::string_view>{}(className) * 31 +
                     std::hash<std::string_view>{}(selector);
    return t_lookups[h % kLookupSlots];
}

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
    LastLookup& last = lookupSlot(className, selector);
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
