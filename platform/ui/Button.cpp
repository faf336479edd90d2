/*
 * Draws a tappable control that keeps its title, title colour, image and background image per
 * control state, in maps keyed by state bits. state() combines the highlighted, enabled and
 * selected flags. The current* getters look that value up with a fallback, while the plain getters
 * read only the exact key. handleTap fires TouchDown with the button highlighted, then
 * TouchUpInside, and registerNibClass maps nib keys and event names onto these setters and
 * actions.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/ui/Image.h"
#include "platform/ui/NibProperties.h"
#include "platform/ui/TextLayout.h"

namespace ui {

Button::Button() = default;

Button::Button(const Rect& frame) : View(frame) {}

std::shared_ptr<Button> Button::create(const Rect& frame) {
    return std::make_shared<Button>(frame);
}

unsigned Button::state() const {
    // Each flag adds its own bit, so a highlighted, selected button yields both bits together, a
    // key lookup may not find exactly.
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

// The exact state first, then its single bits (disabled, selected, highlighted), then normal.
template <class V>
const V* Button::lookup(const std::map<unsigned, V>& table, unsigned state) {
    auto find = [&table](unsigned s) -> const V* {
        auto it = table.find(s);
        return it == table.end() ? nullptr : &it->second;
    };
    // Example: with entries only for normal and selected, a highlighted, selected button misses
    // the exact key, skips disabled, finds selected and uses it; a highlighted-only button falls
    // through to normal. The loop order makes disabled win over selected and selected over
    // highlighted.
    if (const V* v = find(state)) return v;
    for (unsigned bit : {unsigned(ControlStateDisabled), unsigned(ControlStateSelected),
                         unsigned(ControlStateHighlighted)})
        if (state & bit)
            if (const V* v = find(bit)) return v;
    return find(ControlStateNormal);
}

void Button::setTitle(std::string title, unsigned state) { titles_[state] = std::move(title); }
// Reads only the exact state key, so an unset highlighted title is empty here even when
// currentTitle would show the normal one.
std::string Button::title(unsigned state) const {
    auto it = titles_.find(state);
    return it == titles_.end() ? std::string() : it->second;
}
void Button::setTitleColor(Color color, unsigned state) { titleColors_[state] = color; }
Color Button::titleColor(unsigned state) const {
    auto it = titleColors_.find(state);
    // White when nothing is stored for that exact state, the same default currentTitleColor uses
    // when no state matches.
    return it == titleColors_.end() ? Color::white() : it->second;
}
void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
    // A null image removes the entry instead of storing null, so lookup then falls back to another
    // state's image.
    if (image)
        images_[state] = std::move(image);
    else
        images_.erase(state);
}
std::shared_ptr<Image> Button::image(unsigned state) const {
    auto it = images_.find(state);
    return it == images_.end() ? nullptr : it->second;
}
void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
    if (image)
        backgroundImages_[state] = std::move(image);
    else
        backgroundImages_.erase(state);
}
std::shared_ptr<Image> Button::backgroundImage(unsigned state) const {
    auto it = backgroundImages_.find(state);
    return it == backgroundImages_.end() ? nullptr : it->second;
}

std::string Button::currentTitle() const {
    const auto* t = lookup(titles_, state());
    return t ? *t : std::string();
}
Color Button::currentTitleColor() const {
    const auto* c = lookup(titleColors_, state());
    return c ? *c : Color::white();
}
std::shared_ptr<Image> Button::currentImage() const {
    const auto* i = lookup(images_, state());
    return i ? *i : nullptr;
}
std::shared_ptr<Image> Button::currentBackgroundImage() const {
    const auto* i = lookup(backgroundImages_, state());
    return i ? *i : nullptr;
}

void Button::addAction(Action action, ControlEvent event) {
    // Empty actions are ignored; the same action added twice runs twice.
    if (action) actions_.emplace_back(event, std::move(action));
}

void Button::removeAllActions() { actions_.clear(); }

size_t Button::actionCount(ControlEvent event) const {
    return std::count_if(actions_.begin(), actions_.end(),
                         [event](const auto& a) { return a.first == event; });
}

void Button::sendActions(ControlEvent event) {
    // A copy: an action may add or remove actions, or release this button's last owner.
    auto keep = weak_from_this().lock();
    auto actions = actions_;
    // Every matching action gets the same sender, built from the locked pointer, and actions run
    // in the order they were added.
    Sender sender = keep;
    for (const auto& [e, action] : actions)
        if (e == event) action(sender);
}

bool Button::handleTap(Point) {
    if (!enabled_) return false;
    // Holds the button for the whole tap, since an action fired below may drop its other owners
    // before highlighted_ is reset.
    auto keep = weak_from_this().lock();
    // TouchDown actions see the highlighted state and its title, colour and images; TouchUpInside
    // actions then see it cleared.
    highlighted_ = true;
    sendActions(ControlEvent::TouchDown);
    highlighted_ = false;
    sendActions(ControlEvent::TouchUpInside);
    return true;
}

void Button::drawContent(cairo_t* cr, const Rect& bounds) const {
    if (auto background = currentBackgroundImage()) background->drawInRect(cr, bounds);

    auto image = currentImage();
    std::string title = currentTitle();
    Size imageSize = image ? image->size() : Size{};
    std::unique_ptr<TextLayout> layout;
    Size titleSize;
    if (!title.empty()) {
        // The title gets the width the image leaves, on one line with the middle truncated.
        double room = std::max(0.0, bounds.size.width - imageSize.width);
        layout = std::make_unique<TextLayout>(
            title, titleFont_, Size{room, 0},
            TextStyle{TextAlignment::Left, LineBreakMode::TruncateMiddle, 1, true});
        titleSize = layout->size();
    }
    // Image and title side by side, centred together.
    double x = bounds.origin.x + (bounds.size.width - imageSize.width - titleSize.width) / 2;
    // Example: bounds 100 wide from x 0, a 20-wide image and a 50-wide title give x = 15, the
    // image at 15 and the title at 35. When the content is wider than the bounds, x falls left of
    // them; the image is held at the left edge and capped to the bounds' size, while the title
    // still starts at x plus the image width.
    if (image) {
        double w = std::min(imageSize.width, bounds.size.width);
        double h = std::min(imageSize.height, bounds.size.height);
        image->drawInRect(cr, {std::max(x, bounds.origin.x),
                               bounds.origin.y + (bounds.size.height - h) / 2, w, h});
    }
    if (layout) {
        layout->draw(
            cr,
            {x + imageSize.width, bounds.origin.y + (bounds.size.height - titleSize.height) / 2},
            currentTitleColor());
    }
}

void Button::registerNibClass(NibRegistry& registry) {
    using foundation::Value;
    auto button = registry.add<Button, View>();
    // Each state gets its own four keys; the empty prefix gives the plain names for the normal
    // state.
    const std::pair<const char*, unsigned> states[] = {
        {"", ControlStateNormal},
        {"highlighted", ControlStateHighlighted},
        {"selected", ControlStateSelected},
        {"disabled", ControlStateDisabled}};
    for (const auto& [prefix, state] : states) {
        // Example: prefix highlighted and name titleColor give highlightedTitleColor.
        auto key = [p = std::string(prefix)](const std::string& name) {
            if (p.empty()) return name;
            std::string capital = name;
            capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
            return p + capital;
        };
        // A plain copy of the state, captured by value so each setter keeps the state of its own
        // pass through the loop.
        unsigned s = state;
        button
            .property(key("title"),
                      [s](Button& b, const Value& v, std::string& e) {
                          // On failure the title stays unchanged and needText's message is left in
                          // e.
                          if (!nib::needText(v, e)) return false;
                          b.setTitle(v.string(), s);
                          return true;
                      })
            .property(key("titleColor"),
                      [s](Button& b, const Value& v, std::string& e) {
                          auto c = nib::needColor(v, e);
                          if (c) b.setTitleColor(*c, s);
                          return c.has_value();
                      })
            .property(key("image"),
                      [s](Button& b, const Value& v, std::string& e) {
                          std::shared_ptr<Image> image;
                          if (!nib::needImage(v, e, image)) return false;
                          b.setImage(image, s);
                          return true;
                      })
            .property(key("backgroundImage"), [s](Button& b, const Value& v, std::string& e) {
                std::shared_ptr<Image> image;
                if (!nib::needImage(v, e, image)) return false;
                b.setBackgroundImage(image, s);
                return true;
            });
    }
    button
        .property("selected", nib::flag<Button>(&Button::setSelected, "expects a number"))
        .property("enabled", nib::flag<Button>(&Button::setEnabled, "expects a number"))
        .connector([](Button& b, const std::string& event,
                      std::function<void(const NibRegistry::Object&)> fire) {
            ControlEvent which;
            // An empty event name means touchUpInside; any other unknown name returns false and
            // binds nothing.
            if (event.empty() || event == "touchUpInside") which = ControlEvent::TouchUpInside;
            else if (event == "touchDown") which = ControlEvent::TouchDown;
            else return false;
            b.addAction(std::move(fire), which);
            return true;
        });
    // The font keys read and write titleFont, which drawContent uses to lay out the title.
    nib::fontProperties<Button>(button, &Button::titleFont, &Button::setTitleFont);
}

}  // namespace ui
