#pragma once
// Value checks shared by the toolkit classes' nib property setters. Each answers false with
// `error` set when a nib gives a value of the wrong kind, so the loader can name the object.

#include <cctype>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/Value.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/NibRegistry.h"
#include "platform/ui/TextLayout.h"

namespace ui {

class Image;

namespace nib {

bool needText(const foundation::Value& v, std::string& error);
bool needNumber(const foundation::Value& v, std::string& error);
// A number a view's geometry or drawing can take: within NibRegistry::kMaxCoordinate and, for
// a length, not negative; anything else could reach an integer conversion or an endless layout.
bool needCoordinate(const foundation::Value& v, std::string& error);
bool needLength(const foundation::Value& v, std::string& error);
// A font size in points: a number from 0 to Font::kMaxSize.
bool needFontSize(const foundation::Value& v, std::string& error);
std::optional<Color> needColor(const foundation::Value& v, std::string& error);
// A bundle image by name; a missing image leaves none, as the platform does, with a log line.
bool needImage(const foundation::Value& v, std::string& error, std::shared_ptr<Image>& out);
bool needAlignment(const foundation::Value& v, std::string& error, TextAlignment& out);

// One of a fixed set of names.
template <class E>
bool needChoice(const foundation::Value& v, std::string& error,
                std::initializer_list<std::pair<const char*, E>> choices, E& out) {
    if (v.isString())
        for (const auto& [name, value] : choices)
            if (v.string() == name) {
                out = value;
                return true;
            }
    error = "expects one of:";
    for (const auto& choice : choices) error += std::string(" ") + choice.first;
    return false;
}

template <class T>
using Setter = std::function<bool(T&, const foundation::Value&, std::string&)>;

// Properties of one kind handed to a setter of T (or of a base class of T).
template <class T, class C, class Text>
Setter<T> text(void (C::*set)(Text)) {
    return [set](T& object, const foundation::Value& v, std::string& error) {
        if (!needText(v, error)) return false;
        (object.*set)(v.string());
        return true;
    };
}

template <class T, class C>
Setter<T> color(void (C::*set)(Color)) {
    return [set](T& object, const foundation::Value& v, std::string& error) {
        auto c = needColor(v, error);
        if (c) (object.*set)(*c);
        return c.has_value();
    };
}

// A boolean, written as a number in nibs; `expects` is the error for any other value.
template <class T, class C>
Setter<T> flag(void (C::*set)(bool), const char* expects = "expects a boolean") {
    return [set, expects](T& object, const foundation::Value& v, std::string& error) {
        if (!v.isNumber()) {
            error = expects;
            return false;
        }
        (object.*set)(v.boolValue());
        return true;
    };
}

// A number that `check` accepts, handed to `set`.
template <class T, class C>
Setter<T> checkedNumber(void (C::*set)(double),
                        bool (*check)(const foundation::Value&, std::string&)) {
    return [set, check](T& object, const foundation::Value& v, std::string& error) {
        if (!check(v, error)) return false;
        (object.*set)(v.doubleValue());
        return true;
    };
}

template <class T, class C>
Setter<T> number(void (C::*set)(double)) {
    return checkedNumber<T>(set, &needCoordinate);
}

template <class T, class C>
Setter<T> length(void (C::*set)(double)) {
    return checkedNumber<T>(set, &needLength);
}

// "fontSize" and "boldFont", changing one part of the font a getter and setter pair hold.
template <class T>
void fontProperties(NibRegistry::Builder<T>& builder, const Font& (T::*get)() const,
                    void (T::*set)(Font)) {
    builder
        .property("fontSize",
                  [get, set](T& o, const foundation::Value& v, std::string& e) {
                      if (!needFontSize(v, e)) return false;
                      Font f = (o.*get)();
                      f.size = v.doubleValue();
                      (o.*set)(f);
                      return true;
                  })
        .property("boldFont", [get, set](T& o, const foundation::Value& v, std::string& e) {
            if (!needNumber(v, e)) return false;
            Font f = (o.*get)();
            f.bold = v.boolValue();
            (o.*set)(f);
            return true;
        });
}

}  // namespace nib
}  // namespace ui
