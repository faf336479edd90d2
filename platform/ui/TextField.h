#pragma once
// Stands for the platform's single-line text field: text, placeholder, secure entry, a delegate,
// and the software keyboard whose will-show / will-hide notifications carry its end frame.
// Typing comes from the simulator. Leaves out selection, editing menus, input traits and
// clear buttons.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"

namespace ui {

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
// User-info key of the keyboard's end frame in screen coordinates: [x, y, width, height].
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";

class TextField : public View {
public:
    TextField();
    explicit TextField(const Rect& frame);
    static std::shared_ptr<TextField> create(const Rect& frame = {});

    UI_NIB_CLASS(TextField);

    // A field holds at most kMaxCharacters; a longer text keeps its start, with a log line.
    static constexpr size_t kMaxCharacters = foundation::budget::kTextFieldChars;
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }
    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }
    Color textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<TextFieldDelegate>& delegate) { delegate_ = delegate; }

    // Editing: becoming first responder shows the keyboard (will-show); giving it up hides it
    // (will-hide) unless another field takes over at once, as the keyboard then stays.
    bool canBecomeFirstResponder() const override { return enabled_; }
    bool becomeFirstResponder() override;
    bool isEditing() const { return isFirstResponder(); }

    // Input as the simulator types it: the field takes the focus first, then the characters
    // are appended until the field is full; the rest is refused with a log line, as a keyboard
    // stops. Answers whether every character was taken.
    bool typeText(const std::string& characters);
    // The Return key: asks the delegate's should-return; answers its answer (true without one).
    bool pressReturn();

    void drawContent(cairo_t* cr, const Rect& bounds) const override;
    // The text as shown (bullets for secure entry), or the placeholder when empty.
    std::string displayText() const override;

    // The keyboard every field shows: its height in points (default 162) and whether it is up.
    static double keyboardHeight();
    static void setKeyboardHeight(double height);
    static bool isKeyboardVisible();
    // The end frame a keyboard notification carries; none when it has no valid one.
    static std::optional<Rect> keyboardEndFrame(const foundation::Notification& notification);

protected:
    bool handleTap(Point local) override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    std::string shownText() const;
    // Appends what fits of `characters`; answers whether all of it did.
    bool append(std::string_view characters);

    std::string text_;
    std::string placeholder_;
    bool secure_ = false;
    bool enabled_ = true;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace ui
