#pragma once
// Stands for the platform's label: one text in one font and colour, aligned, on a limited
// number of lines, vertically centred in its bounds. Leaves out attributed text, shadows,
// auto-shrinking and highlighting.

#include <memory>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"

namespace ui {

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);
    static std::shared_ptr<Label> create(const Rect& frame = {});

    UI_NIB_CLASS(Label);

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }
    Color textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }
    TextAlignment textAlignment() const { return style_.alignment; }
    void setTextAlignment(TextAlignment alignment) { style_.alignment = alignment; }
    // 0 means as many lines as the bounds hold; the default is 1.
    int numberOfLines() const { return style_.numberOfLines; }
    void setNumberOfLines(int lines) { style_.numberOfLines = lines < 0 ? 0 : lines; }
    LineBreakMode lineBreakMode() const { return style_.lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode) { style_.lineBreakMode = mode; }

    // The size the text takes within `size` with this label's font and line settings.
    Size sizeThatFits(Size size) const;
    // Resizes the frame to the text, keeping its origin.
    void sizeToFit();

    void drawContent(cairo_t* cr, const Rect& bounds) const override;
    std::string displayText() const override { return text_; }

private:
    std::string text_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextStyle style_{TextAlignment::Left, LineBreakMode::TruncateTail, 1, true};
};

}  // namespace ui
