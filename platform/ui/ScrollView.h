#pragma once
// Stands for the platform's scroll view: content size, content offset (the bounds origin) and
// the two indicator bars, image views reachable by their member names. Leaves out dragging,
// deceleration, bouncing, zooming, insets and the scroll delegate.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class ImageView;

class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    static std::shared_ptr<ScrollView> create(const Rect& frame = {});

    UI_NIB_CLASS(ScrollView);

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Animated or not, the offset is taken at once.
    void setContentOffset(Point offset, bool animated = false);

    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows);
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows);

    // The view held in an instance member by its name: "_verticalScrollIndicator" and
    // "_horizontalScrollIndicator"; none for any other name.
    std::shared_ptr<View> memberNamed(const std::string& name) const;

    void setFrame(const Rect& frame) override;
    void layoutSubviews() override;
    void didMoveToSuperview() override;

protected:
    // After every change of the offset or of the visible size.
    virtual void didScroll();
    // Places the bars for the current offset: shown only when the content is longer than the
    // bounds in their direction.
    void updateIndicators();

private:
    void attachIndicators();

    Size contentSize_;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    std::shared_ptr<ImageView> vertical_;
    std::shared_ptr<ImageView> horizontal_;
};

}  // namespace ui
