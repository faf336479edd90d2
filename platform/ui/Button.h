#pragma once
// Stands for the platform's button of the custom type: title, title colour, image and background
// image per control state, selected / enabled / highlighted, target-actions per control event.
// Leaves out the system button types, content insets and edge alignment.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace ui {

class Image;

// The platform's state bits; Normal is no bit.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

enum class ControlEvent { TouchDown, TouchUpInside };

class Button : public View {
public:
    using Sender = std::shared_ptr<Responder>;
    using Action = std::function<void(const Sender& sender)>;

    Button();
    explicit Button(const Rect& frame);
    static std::shared_ptr<Button> create(const Rect& frame = {});

    UI_NIB_CLASS(Button);

    void setTitle(std::string title, unsigned state = ControlStateNormal);
    std::string title(unsigned state = ControlStateNormal) const;
    void setTitleColor(Color color, unsigned state = ControlStateNormal);
    Color titleColor(unsigned state = ControlStateNormal) const;
    void setImage(std::shared_ptr<Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<Image> image(unsigned state = ControlStateNormal) const;
    void setBackgroundImage(std::shared_ptr<Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<Image> backgroundImage(unsigned state = ControlStateNormal) const;
    const Font& titleFont() const { return titleFont_; }
    void setTitleFont(Font font) { titleFont_ = std::move(font); }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    unsigned state() const;

    // What the current state shows: its own value, else the normal state's.
    std::string currentTitle() const;
    Color currentTitleColor() const;
    std::shared_ptr<Image> currentImage() const;
    std::shared_ptr<Image> currentBackgroundImage() const;

    // An action run on `event`; actions run in the order they were added.
    void addAction(Action action, ControlEvent event = ControlEvent::TouchUpInside);
    // A member function of a target that is not kept alive: skipped once the target is gone.
    template <class T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(const Sender&),
                   ControlEvent event = ControlEvent::TouchUpInside) {
        std::weak_ptr<T> weak = target;
        addAction(
            [weak, method](const Sender& sender) {
                if (auto t = weak.lock()) ((*t).*method)(sender);
            },
            event);
    }
    void removeAllActions();
    size_t actionCount(ControlEvent event) const;
    // Runs the actions of `event` with this button as the sender.
    void sendActions(ControlEvent event);

    void drawContent(cairo_t* cr, const Rect& bounds) const override;
    std::string displayText() const override { return currentTitle(); }

protected:
    // A person's tap: highlight, touch down, touch up inside. A disabled button takes no tap.
    bool handleTap(Point local) override;

private:
    template <class V>
    static const V* lookup(const std::map<unsigned, V>& table, unsigned state);

    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, std::shared_ptr<Image>> images_;
    std::map<unsigned, std::shared_ptr<Image>> backgroundImages_;
    Font titleFont_ = Font::systemFont(15);
    bool selected_ = false;
    bool enabled_ = true;
    bool highlighted_ = false;
    std::vector<std::pair<ControlEvent, Action>> actions_;
};

}  // namespace ui
