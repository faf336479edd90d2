/*
 * Lays out, measures and draws a label's single text, and registers its nib properties.
 * sizeThatFits and drawContent each build a fresh TextLayout from the current text, font and
 * style, so every setter takes effect on the next measure or draw with nothing to invalidate.
 * Drawing centres the laid-out block vertically in the bounds, and the horizontal placement is
 * left to the layout's alignment.
 */
#include "platform/ui/Label.h"

#include "platform/ui/NibProperties.h"

namespace ui {

// Labels let touches through to what lies under them, as the platform's do.
Label::Label() { setUserInteractionEnabled(false); }

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

std::shared_ptr<Label> Label::create(const Rect& frame) { return std::make_shared<Label>(frame); }

Size Label::sizeThatFits(Size size) const {
    // Empty text measures as zero, so sizeToFit collapses an empty label to a zero size at its
    // origin.
    if (text_.empty()) return {};
    TextStyle style = style_;
    // Only the measurement turns on keepFirstLine; drawing uses the stored style unchanged.
    style.keepFirstLine = true;
    return TextLayout(text_, font_, size, style).size();
}

void Label::sizeToFit() {
    // Passes a zero size as the limit, then keeps the frame's origin and replaces only its size.
    Size fit = sizeThatFits({0, 0});
    setFrame({frame().origin, fit});
}

void Label::drawContent(cairo_t* cr, const Rect& bounds) const {
    if (text_.empty() || bounds.isEmpty()) return;
    TextLayout layout(text_, font_, bounds.size, style_);
    // Example: in 40-point-high bounds, a layout 20 points high starts 10 points down. A layout
    // taller than the bounds gives a negative offset, so the text starts above the top edge.
    double y = bounds.origin.y + (bounds.size.height - layout.size().height) / 2;
    layout.draw(cr, {bounds.origin.x, y}, textColor_);
}

void Label::registerNibClass(NibRegistry& registry) {
    using foundation::Value;
    auto label = registry.add<Label, View>();
    label
        .property("text", nib::text<Label>(&Label::setText))
        .property("textColor", nib::color<Label>(&Label::setTextColor))
        .property("textAlignment",
                  [](Label& l, const Value& v, std::string& e) {
                      TextAlignment a;
                      if (!nib::needAlignment(v, e, a)) return false;
                      l.setTextAlignment(a);
                      return true;
                  })
        .property("numberOfLines",
                  [](Label& l, const Value& v, std::string& e) {
                      if (!nib::needNumber(v, e)) return false;
                      // needNumber only checks the value's type; a negative count is turned into 0
                      // by setNumberOfLines.
                      l.setNumberOfLines(v.intValue());
                      return true;
                  })
        .property("lineBreakMode", [](Label& l, const Value& v, std::string& e) {
            LineBreakMode m;
            if (!nib::needChoice<LineBreakMode>(v, e,
                                           {{"wordWrap", LineBreakMode::WordWrap},
                                            {"charWrap", LineBreakMode::CharWrap},
                                            {"clip", LineBreakMode::Clip},
                                            {"truncateHead", LineBreakMode::TruncateHead},
                                            {"truncateTail", LineBreakMode::TruncateTail},
                                            {"truncateMiddle", LineBreakMode::TruncateMiddle}},
                                           m))
                return false;
            l.setLineBreakMode(m);
            return true;
        });
    // The font properties are added after the chained ones through the same registration handle,
    // which is why the handle is kept in a local.
    nib::fontProperties<Label>(label, &Label::font, &Label::setFont);
}

}  // namespace ui
