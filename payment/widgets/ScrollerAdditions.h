#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

namespace ui {
class Image;
}

// Recolours a scroll view's indicator bars: the bar keeps its shape and takes one flat colour.
// The indicator views are looked up by member name once per scroll view and remembered without
// being kept alive. The always-visible mode and the removal hook are not built: nothing uses
// them.
class ScrollerAdditions {
public:
    ScrollerAdditions() = delete;

    static void setVerticalScrollerTintColor(ui::ScrollView& scrollView,
                                             std::optional<ui::Color> color);
    static void setHorizontalScrollerTintColor(ui::ScrollView& scrollView,
                                               std::optional<ui::Color> color);
    // The indicator views, or none when the scroll view has no such member.
    static std::shared_ptr<ui::ImageView> verticalScroller(ui::ScrollView& scrollView);
    static std::shared_ptr<ui::ImageView> horizontalScroller(ui::ScrollView& scrollView);
    // The image's shape filled with the colour (destination-in); none when either is missing.
    static std::shared_ptr<ui::Image> tintImage(const std::shared_ptr<ui::Image>& image,
                                                std::optional<ui::Color> color);
    // The view held in the scroll view's member of that name; none for an unknown name.
    static std::shared_ptr<ui::View> safeValueForKey(const ui::ScrollView& scrollView,
                                                     const std::string& key);

    // How many member lookups were made (each scroll view's bars are looked up once).
    static int lookupCount();

private:
    static std::shared_ptr<ui::ImageView> scroller(ui::ScrollView& scrollView, bool vertical);
    static void tint(ui::ScrollView& scrollView, bool vertical, std::optional<ui::Color> color);
};
