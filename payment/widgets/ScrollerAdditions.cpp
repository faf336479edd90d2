/*
 * Finds a scroll view's indicator bars by member name and recolours their images. scroller looks
 * each bar up through safeValueForKey, which counts every lookup, and remembers the result in a
 * process-wide map keyed by weak pointers to scroll views, so a living view's bars are looked up
 * again only when a lookup found nothing or the bar is gone. Expired entries are pruned before
 * each use of the map. tint takes the found bar's image, fills it with the colour through
 * tintImage, and puts back a stretchable version with fixed end caps; the image is cleared when
 * there is no colour or no image.
 */
#include "payment/widgets/ScrollerAdditions.h"

#include <map>

#include "platform/ui/Image.h"

namespace {

// The bars of one scroll view, held weakly: a bar that has been released fails to lock and is
// looked up again.
struct Cached {
    std::weak_ptr<ui::ImageView> vertical;
    std::weak_ptr<ui::ImageView> horizontal;
};

// One entry per scroll view, dropped with it: neither the scroll view nor its bars are kept.
using Cache = std::map<std::weak_ptr<ui::ScrollView>, Cached, std::owner_less<>>;

// A function-local static, built on first use.
Cache& cache() {
    static Cache entries;
    return entries;
}

int& lookups() {
    static int count = 0;
    return count;
}

// Removes entries whose scroll view is gone; scroller calls it before each use of the map, so the
// map does not keep rows for dead views.
void prune() {
    auto& entries = cache();
    for (auto it = entries.begin(); it != entries.end();) {
        it = it->first.expired() ? entries.erase(it) : std::next(it);
    }
}

}  // namespace

int ScrollerAdditions::lookupCount() { return lookups(); }

std::shared_ptr<ui::View> ScrollerAdditions::safeValueForKey(const ui::ScrollView& scrollView,
                                                             const std::string& key) {
    ++lookups();
    return scrollView.memberNamed(key);
}

std::shared_ptr<ui::ImageView> ScrollerAdditions::scroller(ui::ScrollView& scrollView,
                                                           bool vertical) {
    // Only a scroll view owned by a shared_ptr can become a key; otherwise the weak pointer is
    // empty, self is null, and every call looks the member up again.
    auto self = std::dynamic_pointer_cast<ui::ScrollView>(scrollView.weak_from_this().lock());
    Cached* cached = nullptr;
    if (self) {
        prune();
        // operator[] inserts an empty entry the first time a view is seen.
        cached = &cache()[self];
        auto hit = (vertical ? cached->vertical : cached->horizontal).lock();
        if (hit) return hit;
    }
    // A missing member is not remembered: the next call looks again.
    auto found = std::dynamic_pointer_cast<ui::ImageView>(safeValueForKey(
        scrollView, vertical ? "_verticalScrollIndicator" : "_horizontalScrollIndicator"));
    // cached stays null for a view that could not be a key, so nothing is stored for it.
    if (found && cached) (vertical ? cached->vertical : cached->horizontal) = found;
    return found;
}

std::shared_ptr<ui::ImageView> ScrollerAdditions::verticalScroller(ui::ScrollView& scrollView) {
    return scroller(scrollView, true);
}

std::shared_ptr<ui::ImageView> ScrollerAdditions::horizontalScroller(ui::ScrollView& scrollView) {
    return scroller(scrollView, false);
}

std::shared_ptr<ui::Image> ScrollerAdditions::tintImage(const std::shared_ptr<ui::Image>& image,
                                                        std::optional<ui::Color> color) {
    // Either input missing gives none, which tint turns into a cleared bar image.
    if (!image || !color) return nullptr;
    return image->tintedImage(*color);
}

void ScrollerAdditions::tint(ui::ScrollView& scrollView, bool vertical,
                             std::optional<ui::Color> color) {
    auto bar = scroller(scrollView, vertical);
    if (!bar) return;
    auto tinted = tintImage(bar->image(), color);
    // The bar stretches along its length; its 3-point ends keep their shape.
    const ui::EdgeInsets caps = vertical ? ui::EdgeInsets{3, 1, 3, 1} : ui::EdgeInsets{1, 3, 1, 3};
    bar->setImage(tinted ? tinted->resizableImage(caps) : nullptr);
}

void ScrollerAdditions::setVerticalScrollerTintColor(ui::ScrollView& scrollView,
                                                     std::optional<ui::Color> color) {
    tint(scrollView, true, color);
}

void ScrollerAdditions::setHorizontalScrollerTintColor(ui::ScrollView& scrollView,
                                                       std::optional<ui::Color> color) {
    tint(scrollView, false, color);
}
