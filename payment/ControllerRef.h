#pragma once
// A view controller held in a foundation::Value, so the parameter bag can carry the payment
// navigation controller. The reference is weak: whoever presents the navigation controller owns
// it, and a strong reference here would make a cycle (navigation controller -> start screen ->
// bag -> navigation controller) that outlives the payment.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace ui {
class ViewController;
}

class ControllerRef : public foundation::Object {
public:
    explicit ControllerRef(const std::shared_ptr<ui::ViewController>& controller)
        : controller_(controller) {}

    std::shared_ptr<ui::ViewController> controller() const { return controller_.lock(); }
    std::string description() const override;

    // A Value for the bag; none for a null controller.
    static foundation::Value wrap(const std::shared_ptr<ui::ViewController>& controller);
    // The controller a bag value refers to; none when it is not a ControllerRef or is gone.
    static std::shared_ptr<ui::ViewController> unwrap(const foundation::Value& value);

private:
    std::weak_ptr<ui::ViewController> controller_;
};

// Shorthands for the bag entry "kPARAM_VIEWCTRL".
inline foundation::Value controllerValue(const std::shared_ptr<ui::ViewController>& controller) {
    return ControllerRef::wrap(controller);
}
inline std::shared_ptr<ui::ViewController> controllerFromValue(const foundation::Value& value) {
    return ControllerRef::unwrap(value);
}
