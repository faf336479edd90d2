#pragma once
// The reflection bridge's registry: native classes register class methods by class name and
// full selector text; scripts call them through jsb.reflection.callStaticMethod(className,
// methodName, args...). All calls run synchronously on the main thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace cocos2d {

class ReflectionBridge {
public:
    // What a class method answers.
    class Result {
    public:
        enum class Kind { Nothing, Bool, Int, Float, Object, Other };

        static Result nothing() { return Result(Kind::Nothing); }
        static Result boolean(bool b) { Result r(Kind::Bool); r.bool_ = b; return r; }
        static Result integer(int i) { Result r(Kind::Int); r.int_ = i; return r; }
        static Result floating(float f) { Result r(Kind::Float); r.float_ = f; return r; }
        // A string object, a number object, a dictionary or another object (Absent: nil).
        static Result object(foundation::Value v) { Result r(Kind::Object); r.object_ = std::move(v); return r; }
        // A return kind the bridge cannot carry (a struct, a selector, a pointer...).
        static Result otherKind(std::string typeName) { Result r(Kind::Other); r.typeName_ = std::move(typeName); return r; }

        Kind kind() const { return kind_; }
        bool boolValue() const { return bool_; }
        int intValue() const { return int_; }
        float floatValue() const { return float_; }
        const foundation::Value& objectValue() const { return object_; }
        const std::string& typeName() const { return typeName_; }

    private:
        explicit Result(Kind k) : kind_(k) {}
        Kind kind_;
        bool bool_ = false;
        int int_ = 0;
        float float_ = 0;
        foundation::Value object_;
        std::string typeName_;
    };

    // The arguments in parameter order, one per ":" of the selector: a String for a script
    // string, a Float for a number, a Bool for a boolean, Absent for none.
    using ClassMethod = std::function<Result(const std::vector<foundation::Value>& args)>;

    // The bridge's name in scripts.
    static constexpr const char* kScriptName = "jsb.reflection";

    static ReflectionBridge& instance();

    ReflectionBridge() = default;
    ~ReflectionBridge();
    ReflectionBridge(const ReflectionBridge&) = delete;
    ReflectionBridge& operator=(const ReflectionBridge&) = delete;

    // A registered class method with its selector's parameter count.
    struct Method {
        ClassMethod function;
        size_t parameterCount = 0;
    };

    void registerClassMethod(const std::string& className, const std::string& selector, ClassMethod method);
    void unregisterClass(const std::string& className);
    bool hasClass(std::string_view className) const;
    bool hasMethod(std::string_view className, std::string_view selector) const;

    // The number of parameters a selector takes: its count of ":".
    static size_t parameterCount(std::string_view selector);

    // The method registered under the class and selector, or null. Holding it keeps it alive
    // while it runs, even when it unregisters its own class.
    std::shared_ptr<const Method> find(std::string_view className, std::string_view selector) const;

    // Calls a class method directly with its arguments (padded with Absent or cut to the
    // selector's parameters); none when the class or the method is unknown.
    std::optional<Result> call(std::string_view className, std::string_view selector,
                               std::vector<foundation::Value> args) const;

    // One script call on this thread, for the binding's hot path. Scripts call the same few
    // methods over and over, usually with the same name strings, so the thread remembers recent
    // lookups under the caller's keys for those names (e.g. the script strings' identities) and
    // spares the lock, the map and the reference counting. A method found here stays alive
    // until the outermost call on the thread returns, even when it unregisters its own class.
    class CallScope {
    public:
        explicit CallScope(const ReflectionBridge& bridge);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

        // The method remembered under the keys, if it was found under exactly these names and
        // the registry has not changed since; null otherwise. Allocates nothing.
        const Method* remembered(const void* classKey, const void* selectorKey,
                                 std::string_view className, std::string_view selector) const;
        // Looks the method up in the registry (null when unknown) and, when both keys are
        // given, remembers it under them.
        const Method* find(std::string_view className, std::string_view selector,
                           const void* classKey = nullptr, const void* selectorKey = nullptr);
        // Storage for this call's arguments, reused by later calls at the same nesting depth
        // (a method may call back into script). On entry it may hold short texts of an earlier
        // call, left for the caller to write over; other values are absent.
        std::vector<foundation::Value>& arguments() { return *arguments_; }

    private:
        const ReflectionBridge& bridge_;
        std::vector<foundation::Value>* arguments_;
        std::shared_ptr<const Method> held_;  // a lookup that was not remembered
    };

private:
    using MethodTable = std::map<std::string, std::shared_ptr<const Method>, std::less<>>;

    std::shared_ptr<const Method> findLocked(std::string_view className,
                                             std::string_view selector) const;
    void changed();

    mutable std::mutex mutex_;
    std::map<std::string, MethodTable, std::less<>> classes_;
    // Bumped on every change of any bridge's registry; a thread's remembered lookups are used
    // only while it stays the same.
    static std::atomic<uint64_t> generation_;
};

}  // namespace cocos2d
