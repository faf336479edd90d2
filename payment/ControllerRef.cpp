/*
 * Carries a view controller in a foundation::Value through a weak reference. wrap stores it;
 * unwrap and description lock it, and a controller that is gone reads as none.
 */
#include "payment/ControllerRef.h"

#include "platform/ui/ViewController.h"

std::string ControllerRef::description() const {
    auto c = controller();
    return c ? "<" + c->className() + ">" : "<released controller>";
}

foundation::Value ControllerRef::wrap(const std::shared_ptr<ui::ViewController>& controller) {
    if (!controller) return {};
    return foundation::Value(
        std::static_pointer_cast<foundation::Object>(std::make_shared<ControllerRef>(controller)));
}

std::shared_ptr<ui::ViewController> ControllerRef::unwrap(const foundation::Value& value) {
    if (!value.isObject()) return nullptr;
    // A value holding any other Object type gives null, as does a controller that has already been
    // released.
    auto ref = std::dynamic_pointer_cast<ControllerRef>(value.object());
    return ref ? ref->controller() : nullptr;
}
