#pragma once
// A script value kept alive for native code, tied to the VM it came from. Move-only: one owner
// releases it. When that VM is cleaned up the handle goes inert (empty) instead of pointing
// into a context that no longer exists.

#include <jsapi.h>

#include <memory>

namespace cocos2d {

class ScriptVm;

class KeptValue {
public:
    KeptValue() = default;
    // Keeps value in the VM of cx; the handle stays empty when cx belongs to no VM.
    KeptValue(JSContext* cx, JS::HandleValue value);
    KeptValue(KeptValue&& other) noexcept;
    KeptValue& operator=(KeptValue&& other) noexcept;
    KeptValue(const KeptValue&) = delete;
    KeptValue& operator=(const KeptValue&) = delete;
    ~KeptValue();

    // False once released or once its VM is gone.
    bool isAlive() const { return vm_ != nullptr; }
    explicit operator bool() const { return isAlive(); }
    // The context of the VM holding the value; null when inert.
    JSContext* context() const;
    // The value; false (out untouched) when inert.
    bool get(JS::MutableHandleValue out) const;
    // Lets the value go; the handle becomes empty.
    void reset();

private:
    friend class ScriptVm;
    // Called by the VM as it goes away, before its context is destroyed.
    void dropRoot();

    ScriptVm* vm_ = nullptr;
    std::unique_ptr<JS::PersistentRootedValue> root_;
};

}  // namespace cocos2d
