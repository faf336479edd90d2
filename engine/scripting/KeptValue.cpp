/*
 * Roots a script value persistently and registers the handle with the VM owning the given context.
 * That VM calls dropRoot before destroying its context, which leaves the handle empty. A move
 * detaches the source from the VM and attaches the destination, so the VM's list of handles always
 * points at the live object.
 */
#include "engine/scripting/KeptValue.h"

#include <utility>

#include "engine/scripting/ScriptVm.h"

namespace cocos2d {

KeptValue::KeptValue(JSContext* cx, JS::HandleValue value) {
    ScriptVm* vm = cx ? ScriptVm::from(cx) : nullptr;
    if (!vm) return;
    root_ = std::make_unique<JS::PersistentRootedValue>(cx, value);
    vm_ = vm;
    vm_->attach(this);
}

// Members start default-initialised (vm_ null), so the reset inside the assignment detaches
// nothing.
KeptValue::KeptValue(KeptValue&& other) noexcept { *this = std::move(other); }

KeptValue& KeptValue::operator=(KeptValue&& other) noexcept {
    if (this == &other) return *this;
    reset();
    if (other.vm_) {
        other.vm_->detach(&other);
        vm_ = std::exchange(other.vm_, nullptr);
        root_ = std::move(other.root_);
        vm_->attach(this);
    }
    return *this;
}

KeptValue::~KeptValue() { reset(); }

JSContext* KeptValue::context() const { return vm_ ? vm_->context() : nullptr; }

bool KeptValue::get(JS::MutableHandleValue out) const {
    if (!vm_ || !root_) return false;
    out.set(root_->get());
    return true;
}

void KeptValue::reset() {
    if (vm_) vm_->detach(this);
    vm_ = nullptr;
    root_.reset();
}

void KeptValue::dropRoot() {
    vm_ = nullptr;
    root_.reset();
}

}  // namespace cocos2d
