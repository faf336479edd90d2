#pragma once
// Stands for the platform's activity indicator: a spinner of a style and colour that is shown
// while animating and hidden when stopped. Leaves out the spinning itself (a still frame).

#include <memory>

#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicator : public View {
public:
    ActivityIndicator() : ActivityIndicator(ActivityIndicatorStyle::White) {}
    explicit ActivityIndicator(ActivityIndicatorStyle style);
    static std::shared_ptr<ActivityIndicator> create(ActivityIndicatorStyle style);

    UI_NIB_CLASS(ActivityIndicator);

    ActivityIndicatorStyle style() const { return style_; }
    // Takes the style's size (37 points large, 20 otherwise) and colour, keeping the centre.
    void setStyle(ActivityIndicatorStyle style);
    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void drawContent(cairo_t* cr, const Rect& bounds) const override;

private:
    ActivityIndicatorStyle style_;
    Color color_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

}  // namespace ui
