#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/View.h"

// Draws one attributed text from the top-left of its bounds; its looks otherwise come from
// the nib. textFromString makes the payment screens' amount texts: one font, red after a marker.
class LabelAttr : public ui::View {
public:
    std::string className() const override { return "LabelAttr"; }

    // Type 0: 11 pt, red after "应付金额："; type 1: 15 pt, red after "本次支付金额：";
    // any other type: the plain text without attributes.
    static ui::AttributedString textFromString(const std::string& string, int type);

    const std::optional<ui::AttributedString>& text() const { return text_; }
    void setText(const ui::AttributedString& text);
    // How many redraws were asked for (setNeedsDisplay).
    int displayRequests() const { return displayRequests_; }

    void drawRect(cairo_t* cr, const ui::Rect& rect) const;
    void drawContent(cairo_t* cr, const ui::Rect& bounds) const override { drawRect(cr, bounds); }
    std::string displayText() const override { return text_ ? text_->string() : ""; }

private:
    std::optional<ui::AttributedString> text_;
    int displayRequests_ = 0;
};
