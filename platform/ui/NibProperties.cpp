/*
 * Checks nib property values before a setter applies them. Each need function answers true when
 * the value has the expected kind and range; otherwise it writes a short message into `error` and
 * answers false. Ranges for coordinates and lengths, and colour parsing, come from NibRegistry.
 */
#include "platform/ui/NibProperties.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Image.h"

namespace ui::nib {

using foundation::Value;

bool needText(const Value& v, std::string& error) {
    if (v.isString()) return true;
    error = "expects a text";
    return false;
}

bool needNumber(const Value& v, std::string& error) {
    if (v.isNumber()) return true;
    error = "expects a number";
    return false;
}

namespace {

// Built once from kMaxCoordinate, so the range messages read "from -100000 to 100000".
const std::string kLimitText = std::to_string(static_cast<long>(NibRegistry::kMaxCoordinate));

}  // namespace

bool needCoordinate(const Value& v, std::string& error) {
    // A boolean is refused here even though it passes isNumber.
    if (v.isNumber() && !v.isBool() && NibRegistry::isCoordinate(v.doubleValue())) return true;
    error = "expects a number from -" + kLimitText + " to " + kLimitText;
    return false;
}

bool needLength(const Value& v, std::string& error) {
    if (v.isNumber() && !v.isBool() && NibRegistry::isLength(v.doubleValue())) return true;
    error = "expects a length from 0 to " + kLimitText;
    return false;
}

bool needFontSize(const Value& v, std::string& error) {
    if (v.isNumber() && !v.isBool()) {
        const double d = v.doubleValue();
        if (d >= 0 && d <= Font::kMaxSize) return true;  // false for NaN
    }
    error = "expects a font size from 0 to " + std::to_string(static_cast<long>(Font::kMaxSize));
    return false;
}

std::optional<Color> needColor(const Value& v, std::string& error) {
    auto color = NibRegistry::colorFromValue(v);
    if (!color) error = "expects a colour";
    return color;
}

bool needImage(const Value& v, std::string& error, std::shared_ptr<Image>& out) {
    if (!needText(v, error)) return false;
    // An empty name clears the image and logs nothing.
    out = v.string().empty() ? nullptr : Image::named(v.string());
    // A name that finds no image still answers true: the property is left with no image and only
    // the log records it.
    if (!out && !v.string().empty())
        foundation::Log::line("Could not load the \"" + v.string() +
                              "\" image referenced from a nib");
    return true;
}

// Only the exact lowercase names match, so "Center" fails with "expects one of: left center
// right".
bool needAlignment(const Value& v, std::string& error, TextAlignment& out) {
    return needChoice<TextAlignment>(v, error,
                                     {{"left", TextAlignment::Left},
                                      {"center", TextAlignment::Center},
                                      {"right", TextAlignment::Right}},
                                     out);
}

}  // namespace ui::nib
