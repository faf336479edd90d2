/*
 * Builds the spinner view. The constructor sizes a square from the style and starts hidden with
 * user interaction off. startAnimating and stopAnimating flip the animating flag and show or hide
 * the view as hidesWhenStopped allows. drawContent paints one still frame of twelve spokes.
 * registerNibClass maps the nib keys "style", "color", "hidesWhenStopped" and "animating" onto
 * those same setters, so a nib-loaded indicator follows the same visibility rules as one set up in
 * code.
 */
#include "platform/ui/ActivityIndicator.h"

#include "platform/ui/NibProperties.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Side in points: 37 for WhiteLarge, 20 for both White and Gray.
double sideOf(ActivityIndicatorStyle style) {
    return style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
}
// Gray draws in gray; both white styles draw in white.
Color colorOf(ActivityIndicatorStyle style) {
    return style == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white();
}
}  // namespace

ActivityIndicator::ActivityIndicator(ActivityIndicatorStyle style)
    : View(Rect{0, 0, sideOf(style), sideOf(style)}), style_(style), color_(colorOf(style)) {
    setUserInteractionEnabled(false);
    // Begins hidden, as a stopped indicator is while hidesWhenStopped_ keeps its default of true.
    setHidden(true);
}

std::shared_ptr<ActivityIndicator> ActivityIndicator::create(ActivityIndicatorStyle style) {
    return std::make_shared<ActivityIndicator>(style);
}

void ActivityIndicator::setStyle(ActivityIndicatorStyle style) {
    style_ = style;
    color_ = colorOf(style);
    // Keeps the centre while the side changes: centre (100, 50) going to WhiteLarge gives the
    // frame (81.5, 31.5, 37, 37). The colour is reset to the style's, replacing any set with
    // setColor.
    Point c = center();
    double side = sideOf(style);
    setFrame({c.x - side / 2, c.y - side / 2, side, side});
}

void ActivityIndicator::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicator::stopAnimating() {
    animating_ = false;
    // With hidesWhenStopped_ off, the view stays shown as a still spinner.
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While animating the view stays shown; once stopped, visibility follows the new flag at once,
    // so clearing it shows a stopped spinner.
    if (!animating_) setHidden(hides);
}

void ActivityIndicator::drawContent(cairo_t* cr, const Rect& bounds) const {
    // Twelve spokes fading around the circle.
    double radius = std::min(bounds.size.width, bounds.size.height) / 2;
    // Empty or negative bounds draw nothing.
    if (radius <= 0) return;
    cairo_set_line_width(cr, radius * 0.18);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 12; ++i) {
        // Spokes sit every 30 degrees. Opacity climbs from a quarter of the colour's alpha at i =
        // 0 to all of it at i = 11; i = 5 gives 0.25 + 0.75 * 5 / 11, about 0.59.
        double angle = i * M_PI / 6;
        double dx = std::cos(angle), dy = std::sin(angle);
        cairo_set_source_rgba(cr, color_.r, color_.g, color_.b,
                              color_.a * (0.25 + 0.75 * i / 11.0));
        // Each spoke runs from 45% to 90% of the radius: with radius 10 it spans 4.5 to 9 points,
        // at a line width of 1.8.
        cairo_move_to(cr, bounds.midX() + dx * radius * 0.45, bounds.midY() + dy * radius * 0.45);
        cairo_line_to(cr, bounds.midX() + dx * radius * 0.9, bounds.midY() + dy * radius * 0.9);
        cairo_stroke(cr);
    }
}

void ActivityIndicator::registerNibClass(NibRegistry& registry) {
    using foundation::Value;
    registry.add<ActivityIndicator, View>()
        .property("style",
                  [](ActivityIndicator& a, const Value& v, std::string& e) {
                      ActivityIndicatorStyle s;
                      // When needChoice refuses the value, the property is rejected with the
                      // message it left in e, and the style is not changed.
                      if (!nib::needChoice<ActivityIndicatorStyle>(
                              v, e,
                              {{"whiteLarge", ActivityIndicatorStyle::WhiteLarge},
                               {"white", ActivityIndicatorStyle::White},
                               {"gray", ActivityIndicatorStyle::Gray}},
                              s))
                          return false;
                      a.setStyle(s);
                      return true;
                  })
        .property("color", nib::color<ActivityIndicator>(&ActivityIndicator::setColor))
        .property("hidesWhenStopped",
                  nib::flag<ActivityIndicator>(&ActivityIndicator::setHidesWhenStopped, "expects a number"))
        .property("animating", [](ActivityIndicator& a, const Value& v, std::string& e) {
            if (!nib::needNumber(v, e)) return false;
            // boolValue of the number chooses between starting and stopping, so visibility follows
            // the same rules as the code setters.
            if (v.boolValue()) a.startAnimating();
            else a.stopAnimating();
            return true;
        });
}

}  // namespace ui
