#pragma once
// Stands for the small toast-view package: a short text in a dark rounded box at the bottom of
// the top-most presented controller's view, gone after its time on the main run loop. One toast
// at a time: a new one replaces the one showing.

#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace ui {

class Toast : public View {
public:
    explicit Toast(std::string text);

    // Shows `text` for `seconds` over the key window's top-most presented controller (the key
    // window itself when it has no controller), within its margins whatever the text's length:
    // a text that does not fit ends with an ellipsis where it was cut. Answers the toast, also
    // when no window exists.
    static std::shared_ptr<Toast> show(const std::string& text, double seconds);
    // The toast showing now; none once its time is up.
    static std::shared_ptr<Toast> current();
    // Removes the current toast at once.
    static void dismissCurrent();

    std::string className() const override { return "Toast"; }
    const std::string& text() const { return text_; }
    std::string displayText() const override { return text_; }
    void drawContent(cairo_t* cr, const Rect& bounds) const override;
    // Whether the text shows whole; when not, it ends with an ellipsis where it was cut.
    bool showsWholeText() const;

    static Font font() { return Font::systemFont(14); }

private:
    std::string text_;
    foundation::RunLoop::TimerId timer_ = 0;
};

}  // namespace ui
