/*
 * Prints a rectangle as nested braces, each number formatted through foundation's value number
 * text.
 */
#include "platform/ui/Geometry.h"

#include "platform/foundation/Value.h"

namespace ui {

std::string Rect::description() const {
    using foundation::Value;
    return "{{" + Value::numberText(origin.x) + ", " + Value::numberText(origin.y) + "}, {" +
           Value::numberText(size.width) + ", " + Value::numberText(size.height) + "}}";
}

}  // namespace ui
