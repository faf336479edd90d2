/*
 * A scroll view whose content offset is its bounds origin, with two image-view indicator bars. The
 * bars are made in the constructors but join the subviews only once the view is owned by a shared
 * pointer, through attachIndicators. Each change of content size, offset, frame, layout or
 * indicator flag ends in updateIndicators, which sizes the bars and hides them with alpha 0.
 * Subclasses hook didScroll, which runs after every offset or frame change. The nib registration
 * maps contentSize and the two show flags onto the setters.
 */
#include "platform/ui/ScrollView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NibProperties.h"

namespace ui {

namespace {

constexpr double kBarThickness = 3;
constexpr double kBarMargin = 1;
constexpr double kBarMinimumLength = 20;
constexpr double kIndicatorZ = 1e6;  // above the content, whatever was added later

// The platform's indicator: a dark translucent bar 3 points thick with rounded ends, made
// stretchable along its length.
std::shared_ptr<Image> indicatorImage(bool vertical) {
    // The image is 3 by 7 points at scale 2. The rounded ends have radius 1.5, so the middle can
    // stretch along the length.
    const double w = vertical ? kBarThickness : 7;
    const double h = vertical ? 7 : kBarThickness;
    auto blank = Image::blank({w, h}, 2);
    cairo_t* cr = cairo_create(blank->surface());
    cairo_scale(cr, 2, 2);
    double r = kBarThickness / 2;
    cairo_new_sub_path(cr);
    if (vertical) {
        // Vertical capsule: the top half-circle around (1.5, 1.5) runs from the left side over the
        // top to the right side, and the bottom half-circle around (1.5, 5.5) runs back.
        // close_path joins the two straight sides.
        cairo_arc(cr, r, r, r, M_PI, 2 * M_PI);
        cairo_arc(cr, r, h - r, r, 0, M_PI);
    } else {
        // Horizontal capsule: the right half-circle around (5.5, 1.5) runs from top to bottom, and
        // the left half-circle around (1.5, 1.5) runs from bottom to top.
        cairo_arc(cr, w - r, r, r, -M_PI / 2, M_PI / 2);
        cairo_arc(cr, r, r, r, M_PI / 2, 3 * M_PI / 2);
    }
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(blank->surface());
    return vertical ? blank->resizableImage({3, 1, 3, 1}) : blank->resizableImage({1, 3, 1, 3});
}

std::shared_ptr<ImageView> makeBar(bool vertical) {
    // Drawn once and shared by the bars of every scroll view: index 0 is horizontal and 1 is
    // vertical.
    static const std::shared_ptr<Image> images[2] = {indicatorImage(false), indicatorImage(true)};
    auto bar = std::make_shared<ImageView>(Rect{}, images[vertical ? 1 : 0]);
    bar->setZPosition(kIndicatorZ);
    // Starts invisible; updateIndicators raises the alpha only when the content overflows in that
    // direction.
    bar->setAlpha(0);
    return bar;
}

}  // namespace

// The bars are not added here: weak_from_this is still empty inside a constructor, so
// attachIndicators does nothing.
ScrollView::ScrollView() : vertical_(makeBar(true)), horizontal_(makeBar(false)) {}

ScrollView::ScrollView(const Rect& frame)
    : View(frame), vertical_(makeBar(true)), horizontal_(makeBar(false)) {}

std::shared_ptr<ScrollView> ScrollView::create(const Rect& frame) {
    return std::make_shared<ScrollView>(frame);
}

std::shared_ptr<View> ScrollView::memberNamed(const std::string& name) const {
    if (name == "_verticalScrollIndicator") return vertical_;
    if (name == "_horizontalScrollIndicator") return horizontal_;
    return nullptr;
}

void ScrollView::setContentSize(Size size) {
    contentSize_ = size;
    attachIndicators();
    updateIndicators();
}

// The animated flag is ignored. Bounds change only when the offset differs, but didScroll runs
// either way.
void ScrollView::setContentOffset(Point offset, bool) {
    Rect b = bounds();
    if (b.origin != offset) setBounds({offset, b.size});
    attachIndicators();
    didScroll();
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows) {
    showsVertical_ = shows;
    updateIndicators();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool shows) {
    showsHorizontal_ = shows;
    updateIndicators();
}

// A new frame can change the visible size, so the bars are placed again through didScroll.
void ScrollView::setFrame(const Rect& frame) {
    View::setFrame(frame);
    didScroll();
}

void ScrollView::layoutSubviews() {
    View::layoutSubviews();
    attachIndicators();
    updateIndicators();
}

void ScrollView::didMoveToSuperview() {
    View::didMoveToSuperview();
    attachIndicators();
}

void ScrollView::didScroll() { updateIndicators(); }

void ScrollView::attachIndicators() {
    // The bars join the tree once the scroll view is shared (not from its constructor).
    if (weak_from_this().expired()) return;
    // Adds a bar only when it is not already a subview here, so repeated calls never add it twice,
    // and a bar removed elsewhere comes back.
    for (const auto& bar : {vertical_, horizontal_})
        if (bar->superview().get() != this) addSubview(bar);
}

void ScrollView::updateIndicators() {
    Rect b = bounds();
    // The bars are subviews, so they live in bounds coordinates and start at the offset to stay on
    // screen. Example: visible 100, content 400, offset 150. Track is 98. Length is 98×100/400 =
    // 24.5, within [20, 98]. Fraction is 150/300 = 0.5. Position is 150+1+0.5×(98−24.5) = 187.75.
    auto place = [](double visible, double content, double offset, double start) {
        // Length and position along the axis, proportional to the visible part.
        double track = std::max(0.0, visible - 2 * kBarMargin);
        double length =
            std::clamp(track * visible / content, std::min(kBarMinimumLength, track), track);
        double range = content - visible;
        double fraction = range > 0 ? std::clamp(offset / range, 0.0, 1.0) : 0;
        return std::pair{start + kBarMargin + fraction * (track - length), length};
    };
    // The callers only pass content longer than a positive visible size, so the division in place
    // never sees zero.
    bool tall = showsVertical_ && contentSize_.height > b.size.height && b.size.height > 0;
    vertical_->setAlpha(tall ? 1 : 0);
    if (tall) {
        auto [y, length] = place(b.size.height, contentSize_.height, b.origin.y, b.origin.y);
        // Right edge: 3 points thick, 1 point in from the side.
        vertical_->setFrame({b.maxX() - kBarThickness - kBarMargin, y, kBarThickness, length});
    }
    bool wide = showsHorizontal_ && contentSize_.width > b.size.width && b.size.width > 0;
    horizontal_->setAlpha(wide ? 1 : 0);
    if (wide) {
        auto [x, length] = place(b.size.width, contentSize_.width, b.origin.x, b.origin.x);
        // Bottom edge, mirroring the vertical bar.
        horizontal_->setFrame({x, b.maxY() - kBarThickness - kBarMargin, length, kBarThickness});
    }
}

void ScrollView::registerNibClass(NibRegistry& registry) {
    using foundation::Value;
    registry.add<ScrollView, View>()
        .property("contentSize",
                  [](ScrollView& s, const Value& v, std::string& e) {
                      // A value that isn't a size leaves the content size unchanged and reports
                      // the error text.
                      auto size = NibRegistry::sizeFromValue(v);
                      if (!size) e = "expects a size";
                      else s.setContentSize(*size);
                      return size.has_value();
                  })
        .property("showsVerticalScrollIndicator",
                  nib::flag<ScrollView>(&ScrollView::setShowsVerticalScrollIndicator, "expects a number"))
        .property("showsHorizontalScrollIndicator",
                  nib::flag<ScrollView>(&ScrollView::setShowsHorizontalScrollIndicator, "expects a number"));
}

}  // namespace ui
