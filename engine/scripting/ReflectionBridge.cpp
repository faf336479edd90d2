#include "engine/scripting/ReflectionBridge.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace cocos2d {

namespace {

using Method = ReflectionBridge::Method;

// A lookup a thread remembers for its script calls. It holds the method strongly so a hit costs
// no reference counting; changes on this thread forget it at once, other threads' entries go
// stale by the generation and are dropped when overwritten.
struct Remembered {
    const ReflectionBridge* bridge = nullptr;
    uint64_t generation = 0;
    const void* classKey = nullptr;
    const void* selectorKey = nullptr;
    std::string className;
    std::string selector;
    std::shared_ptr<const Method> method;
};

constexpr size_t kSlotBits = 5;
constexpr size_t kKeptTextCapacity = 64;

struct ThreadCalls {
    std::array<Remembered, size_t{1} << kSlotBits> slots;
    unsigned depth = 0;
    // One argument list per nesting depth, each on its own so a nested call cannot move an
    // outer one.
    std::vector<std::unique_ptr<std::vector<foundation::Value>>> arguments;
    // Methods dropped from the slots while a call ran: one of them may be running.
    std::vector<std::shared_ptr<const Method>> retired;

    ThreadCalls() = default;
    ThreadCalls(const ThreadCalls&) = delete;
    ThreadCalls& operator=(const ThreadCalls&) = delete;
    ~ThreadCalls();

    void drop(std::shared_ptr<const Method>& method) {
        if (!method) return;
        if (depth > 0) {
            retired.push_back(std::move(method));
        } else {
            method.reset();
        }
    }
};

// The calling thread's state, made on its first call. A plain pointer: reaching it costs no
// per-access initialisation check.
thread_local ThreadCalls* t_calls = nullptr;
thread_local std::unique_ptr<ThreadCalls> t_callsOwner;

ThreadCalls& threadCalls() {
    if (!t_calls) {
        t_callsOwner = std::make_unique<ThreadCalls>();
        t_calls = t_callsOwner.get();
    }
    return *t_calls;
}

ThreadCalls::~ThreadCalls() {
    if (t_calls == this) t_calls = nullptr;
}

size_t slotOf(const void* classKey, const void* selectorKey) {
    uint64_t x = reinterpret_cast<uintptr_t>(classKey) * 0x9E3779B97F4A7C15ull +
                 reinterpret_cast<uintptr_t>(selectorKey);
    x *= 0xFF51AFD7ED558CCDull;
    return static_cast<size_t>(x >> (64 - kSlotBits));
}

uint64_t load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t load4(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Equality of two names, inline: class and method names are short, and a library call per
// name costs more than the comparison itself.
bool sameName(std::string_view a, std::string_view b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8) {
            if (load8(a.data() + i) != load8(b.data() + i)) return false;
        }
        return load8(a.data() + n - 8) == load8(b.data() + n - 8);
    }
    if (n >= 4) {
        return load4(a.data()) == load4(b.data()) &&
               load4(a.data() + n - 4) == load4(b.data() + n - 4);
    }
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Forgets this thread's lookups in `bridge`, so a removed method is released now rather than
// on the slot's next use.
void forgetRemembered(const ReflectionBridge* bridge) {
    if (!t_calls) return;
    ThreadCalls& t = *t_calls;
    for (Remembered& r : t.slots) {
        if (r.bridge != bridge) continue;
        r.bridge = nullptr;
        t.drop(r.method);
    }
}

}  // namespace

std::atomic<uint64_t> ReflectionBridge::generation_{1};

ReflectionBridge& ReflectionBridge::instance() {
    static ReflectionBridge bridge;
    return bridge;
}

ReflectionBridge::~ReflectionBridge() {
    changed();
    forgetRemembered(this);
}

void ReflectionBridge::changed() { generation_.fetch_add(1, std::memory_order_acq_rel); }

void ReflectionBridge::registerClassMethod(const std::string& className,
                                           const std::string& selector, ClassMethod method) {
    if (className.empty() || selector.empty() || !method) return;
    auto entry =
        std::make_shared<const Method>(Method{std::move(method), parameterCount(selector)});
    std::shared_ptr<const Method> replaced;  // released after the lock: it may call back
    {
        std::lock_guard lock(mutex_);
        replaced = std::exchange(classes_[className][selector], std::move(entry));
        changed();
    }
    forgetRemembered(this);
}

void ReflectionBridge::unregisterClass(const std::string& className) {
    MethodTable removed;  // released after the lock: a method may call back
    {
        std::lock_guard lock(mutex_);
        auto cls = classes_.find(className);
        if (cls != classes_.end()) {
            removed = std::move(cls->second);
            classes_.erase(cls);
        }
        changed();
    }
    forgetRemembered(this);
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
    std::lock_guard lock(mutex_);
    return findLocked(className, selector);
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

ReflectionBridge::CallScope::CallScope(const ReflectionBridge& bridge) : bridge_(bridge) {
    ThreadCalls& t = threadCalls();
    if (t.arguments.size() <= t.depth)
        t.arguments.push_back(std::make_unique<std::vector<foundation::Value>>());
    arguments_ = t.arguments[t.depth].get();
    ++t.depth;
}

ReflectionBridge::CallScope::~CallScope() {
    ThreadCalls& t = *t_calls;
    // Short texts stay for the next call at this depth to write over; the rest goes now.
    for (foundation::Value& v : *arguments_) {
        if (!v.isString() || v.string().capacity() > kKeptTextCapacity) v = foundation::Value();
    }
    if (--t.depth == 0 && !t.retired.empty()) {
        // Moved out first: releasing a method may run code that calls the bridge again.
        std::vector<std::shared_ptr<const Method>> released = std::move(t.retired);
        t.retired.clear();
    }
}

const ReflectionBridge::Method* ReflectionBridge::CallScope::remembered(
    const void* classKey, const void* selectorKey, std::string_view className,
    std::string_view selector) const {
    const Remembered& r = t_calls->slots[slotOf(classKey, selectorKey)];
    if (r.bridge != &bridge_ || r.classKey != classKey || r.selectorKey != selectorKey ||
        r.generation != generation_.load(std::memory_order_acquire))
        return nullptr;
    // The keys may have been reused for other names since; the names decide.
    if (!sameName(r.className, className) || !sameName(r.selector, selector)) return nullptr;
    return r.method.get();
}

const ReflectionBridge::Method* ReflectionBridge::CallScope::find(std::string_view className,
                                                                  std::string_view selector,
                                                                  const void* classKey,
                                                                  const void* selectorKey) {
    std::shared_ptr<const Method> method;
    uint64_t generation = 0;
    {
        std::lock_guard lock(bridge_.mutex_);
        method = bridge_.findLocked(className, selector);
        generation = generation_.load(std::memory_order_acquire);
    }
    if (!method) return nullptr;
    if (!classKey || !selectorKey) {
        held_ = std::move(method);
        return held_.get();
    }
    ThreadCalls& t = *t_calls;
    Remembered& r = t.slots[slotOf(classKey, selectorKey)];
    r.bridge = nullptr;
    t.drop(r.method);
    r.className.assign(className);
    r.selector.assign(selector);
    r.generation = generation;
    r.classKey = classKey;
    r.selectorKey = selectorKey;
    r.method = std::move(method);
    r.bridge = &bridge_;
    return r.method.get();
}

}  // namespace cocos2d
