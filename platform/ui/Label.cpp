#include "platform/ui/Label.h"

namespace ui {

// Labels let touches through to what lies under them, as the platform's do.
Label::Label() { setUserInteractionEnabled(false); }

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

std::shared_ptr<Label> Label::create(const Rect& frame) { return std::make_shared<Label>(frame); }

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {};
    TextStyle style = style_;
    style.keepFirstLine = true;
    return TextLayout(text_, font_, size, style).size();
}

void Label::sizeToFit() {
    Size fit = sizeThatFits({0, 0});
    setFrame({frame().origin, fit});
}

void Label::drawContent(cairo_t* cr, const Rect& bounds) const {
    if (text_.empty() || bounds.isEmpty()) return;
    TextLayout layout(text_, font_, bounds.size, style_);
    double y = bounds.origin.y + (bounds.size.height - layout.size().height) / 2;
    layout.draw(cr, {bounds.origin.x, y}, textColor_);
}

}  // namespace ui
