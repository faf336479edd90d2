/*
 * Builds and draws the payment screens' amount texts. textFromString gives the whole string one
 * system font and colours everything after the first marker red. setText stores the text and
 * counts the redraw request, and drawRect renders the stored text from the bounds' top-left
 * corner.
 */
#include "payment/widgets/LabelAttr.h"

#include "platform/ui/Font.h"

namespace {

struct Style {
    double size;
    const char* marker;
};

}  // namespace

ui::AttributedString LabelAttr::textFromString(const std::string& string, int type) {
    ui::AttributedString text(string);
    Style style;
    if (type == 1) {
        style = {15, "本次支付金额："};
    } else if (type == 0) {
        style = {11, "应付金额："};
    } else {
        // Other types get no font and no colour.
        return text;
    }
    text.addFont(ui::Font::systemFont(style.size), 0, string.size());
    const std::string marker = style.marker;
    auto at = string.find(marker);
    // Without the marker the text keeps only its font, with no red part.
    if (at == std::string::npos) return text;
    // Offsets are byte positions in the std::string, and the red range runs to its end.
    size_t start = at + marker.size();
    text.addForegroundColor(ui::Color::red(), start, string.size() - start);
    return text;
}

void LabelAttr::setText(const ui::AttributedString& text) {
    text_ = text;
    ++displayRequests_;
}

void LabelAttr::drawRect(cairo_t* cr, const ui::Rect& /*rect*/) const {
    // Nothing is drawn until a non-empty text is set.
    if (!text_ || text_->empty()) return;
    // Our text layout already works top-down from the bounds' top-left corner.
    text_->draw(cr, bounds());
}
