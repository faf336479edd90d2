/*
 * Edits a single line of text capped at kMaxCharacters characters, with one keyboard state kept in
 * file-level globals that every field shares. Gaining focus tells the delegate, then posts
 * will-show. Losing focus posts will-hide unless another field is taking over, which
 * g_fieldTakingOver marks around the base becomeFirstResponder call. Each notification's user info
 * carries the keyboard's end frame, worked out from the main screen. setText and typeText both
 * pass through append, which counts characters with walkCharacters and keeps only what fits.
 */
#include "platform/ui/TextField.h"

#include <cairo.h>

#include "platform/foundation/Log.h"
#include "platform/ui/NibProperties.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

// Defaults to 162 points; setKeyboardHeight turns zero, negative and NaN into 0.
double g_keyboardHeight = 162;
bool g_keyboardVisible = false;
bool g_fieldTakingOver = false;  // a field is taking the focus from another one

void postKeyboard(const char* name, bool shown) {
    Rect screen = Screen::main().bounds();
    // A shown keyboard sits on the screen's bottom edge: for a screen 568 tall and a height of
    // 162, y is 406. A hidden one starts at 568, just below the screen.
    double y = shown ? screen.maxY() - g_keyboardHeight : screen.maxY();
    foundation::ValueDict info;
    info[kKeyboardFrameEndUserInfoKey] =
        foundation::ValueList{screen.origin.x, y, screen.size.width, g_keyboardHeight};
    foundation::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
}

// Walks the characters of a text; `each` gets the byte each one starts at and answers whether to
// go on. A character has at most three continuation bytes after its first, so bytes that are not
// UTF-8 still count and a text of n characters is at most 4n bytes. Answers the characters walked.
template <class Each>
size_t walkCharacters(std::string_view text, Each each) {
    // run starts at 3 so a continuation byte at the very start counts as a character of its own.
    size_t count = 0, run = 3;  // nothing to continue before the first character
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // For the two bytes C3 A9, C3 starts a character and A9 is skipped. In a run of four
        // continuation bytes after a start byte, the fourth counts as a new character.
        if ((byte & 0xC0) == 0x80 && run < 3) {
            ++run;
            continue;
        }
        run = 0;
        if (!each(i)) break;
        ++count;
    }
    return count;
}

size_t characterCount(std::string_view text) {
    return walkCharacters(text, [](size_t) { return true; });
}

// Bytes of the start of `text` that hold at most `chars` characters.
size_t bytesOfFirst(std::string_view text, size_t chars) {
    // Stays the whole size when the text has no more than `chars` characters.
    size_t end = text.size();
    walkCharacters(text, [&](size_t at) {
        // Counts down once per character; the first character past the limit marks the end. For
        // "abc" with 2, a and b pass, so end is 2.
        if (chars-- > 0) return true;
        end = at;
        return false;
    });
    return end;
}

}  // namespace

TextField::TextField() = default;

TextField::TextField(const Rect& frame) : View(frame) {}

std::shared_ptr<TextField> TextField::create(const Rect& frame) {
    return std::make_shared<TextField>(frame);
}

double TextField::keyboardHeight() { return g_keyboardHeight; }
void TextField::setKeyboardHeight(double height) { g_keyboardHeight = height > 0 ? height : 0; }
bool TextField::isKeyboardVisible() { return g_keyboardVisible; }

std::optional<Rect> TextField::keyboardEndFrame(const foundation::Notification& notification) {
    auto it = notification.userInfo.find(kKeyboardFrameEndUserInfoKey);
    // Any other shape, whether a missing key, a list not of four or a non-number entry, gives
    // none.
    if (it == notification.userInfo.end() || !it->second.isList()) return std::nullopt;
    const auto& l = it->second.list();
    if (l.size() != 4) return std::nullopt;
    for (const auto& v : l)
        if (!v.isNumber()) return std::nullopt;
    return Rect{l[0].doubleValue(), l[1].doubleValue(), l[2].doubleValue(), l[3].doubleValue()};
}

bool TextField::becomeFirstResponder() {
    // Captured first because the base call can resign the old holder, which sees g_fieldTakingOver
    // and leaves the keyboard up.
    bool wasVisible = g_keyboardVisible;
    g_fieldTakingOver = true;
    bool became = View::becomeFirstResponder();
    g_fieldTakingOver = false;
    // The old holder gave up without hiding the keyboard; when nobody took over, hide it now.
    if (!became && wasVisible && g_keyboardVisible) {
        auto holder = currentFirstResponder();
        // While another text field still holds the focus, the keyboard is that field's and stays.
        if (!std::dynamic_pointer_cast<TextField>(holder)) {
            g_keyboardVisible = false;
            postKeyboard(kKeyboardWillHideNotification, false);
        }
    }
    return became;
}

void TextField::didBecomeFirstResponder() {
    // Holds the field alive while the delegate and notification observers run.
    auto keep = weak_from_this().lock();
    // As the platform does: the delegate hears of the editing first, then the keyboard comes.
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    // Set before posting, so observers that read isKeyboardVisible already see it up.
    g_keyboardVisible = true;
    postKeyboard(kKeyboardWillShowNotification, true);
}

void TextField::didResignFirstResponder() {
    auto keep = weak_from_this().lock();
    // On a hand-over no hide is posted; the incoming field posts its own will-show.
    if (!g_fieldTakingOver && g_keyboardVisible) {
        g_keyboardVisible = false;
        postKeyboard(kKeyboardWillHideNotification, false);
    }
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
}

void TextField::setText(std::string text) {
    // Cleared first, so the new text gets the full kMaxCharacters of room and goes through the
    // same cap.
    text_.clear();
    append(text);
}

bool TextField::typeText(const std::string& characters) {
    if (!enabled_) return false;
    // An unfocused field takes the focus first; typing fails when that is refused.
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    return append(characters);
}

bool TextField::append(std::string_view characters) {
    const size_t held = characterCount(text_);
    // Room is 0 once the field is full. With 3 held and a cap of 5, "xyz" keeps "xy" and logs 1
    // byte refused; the log counts bytes, not characters.
    const size_t room = held < kMaxCharacters ? kMaxCharacters - held : 0;
    const size_t fits = bytesOfFirst(characters, room);
    text_.append(characters.substr(0, fits));
    if (fits == characters.size()) return true;
    foundation::Log::line("TextField" + (identifier().empty() ? "" : " #" + identifier()) +
                          ": holds at most " + std::to_string(kMaxCharacters) + " characters; " +
                          std::to_string(characters.size() - fits) + " bytes refused");
    return false;
}

bool TextField::pressReturn() {
    auto keep = weak_from_this().lock();
    auto d = delegate();
    return d ? d->textFieldShouldReturn(*this) : true;
}

bool TextField::handleTap(Point) {
    if (!enabled_) return false;
    // The tap counts as handled even when the focus is refused.
    becomeFirstResponder();
    return true;
}

std::string TextField::shownText() const {
    if (!secure_) return text_;
    std::string bullets;
    // One bullet per character, so a multi-byte character shows a single bullet.
    for (size_t i = characterCount(text_); i > 0; --i) bullets += "\u2022";
    return bullets;
}

std::string TextField::displayText() const { return text_.empty() ? placeholder_ : shownText(); }

void TextField::drawContent(cairo_t* cr, const Rect& bounds) const {
    bool placeholder = text_.empty();
    std::string shown = placeholder ? placeholder_ : shownText();
    if (shown.empty() || bounds.isEmpty()) return;
    TextLayout layout(shown, font_, bounds.size,
                      TextStyle{alignment_, LineBreakMode::TruncateTail, 1, true});
    // The placeholder is drawn in light grey; either text is centred vertically on one
    // tail-truncated line.
    Color color = placeholder ? Color::white(0.7, 1) : textColor_;
    layout.draw(cr, {bounds.origin.x, bounds.midY() - layout.size().height / 2}, color);
}

void TextField::registerNibClass(NibRegistry& registry) {
    using foundation::Value;
    // Kept in a variable because fontProperties adds more properties to the same registration
    // after the chain.
    auto field = registry.add<TextField, View>();
    field
        .property("text", nib::text<TextField>(&TextField::setText))
        .property("placeholder", nib::text<TextField>(&TextField::setPlaceholder))
        .property("secureTextEntry",
                  nib::flag<TextField>(&TextField::setSecureTextEntry, "expects a number"))
        .property("enabled", nib::flag<TextField>(&TextField::setEnabled, "expects a number"))
        .property("textColor", nib::color<TextField>(&TextField::setTextColor))
        .property("textAlignment",
                  [](TextField& f, const Value& v, std::string& e) {
                      TextAlignment a;
                      if (!nib::needAlignment(v, e, a)) return false;
                      f.setTextAlignment(a);
                      return true;
                  })
        .outlet("delegate", [](TextField& f, const NibRegistry::Object& target) {
            auto delegate = std::dynamic_pointer_cast<TextFieldDelegate>(target);
            // A target that is not a TextFieldDelegate fails the outlet and leaves the delegate
            // unset.
            if (!delegate) return false;
            f.setDelegate(delegate);
            return true;
        });
    nib::fontProperties<TextField>(field, &TextField::font, &TextField::setFont);
}

}  // namespace ui
