// The toolkit's own nib classes. Each part of the toolkit adds its registrations below.

#include "platform/ui/NavigationController.h"
#include "platform/ui/NibRegistry.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {

using foundation::Value;

template <class T>
bool setBool(T& object, void (T::*setter)(bool), const Value& v, std::string& error) {
    if (!v.isNumber()) {
        error = "expects a boolean";
        return false;
    }
    (object.*setter)(v.boolValue());
    return true;
}

template <class T>
bool setDouble(T& object, void (T::*setter)(double), const Value& v, std::string& error) {
    if (!v.isNumber()) {
        error = "expects a number";
        return false;
    }
    (object.*setter)(v.doubleValue());
    return true;
}

void registerViewClass(NibRegistry& registry) {
    registry.registerType<View>("View", "")
        .property("backgroundColor",
                  [](View& view, const Value& v, std::string& error) {
                      auto color = NibRegistry::colorFromValue(v);
                      if (!color) {
                          error = "expects a colour";
                          return false;
                      }
                      view.setBackgroundColor(*color);
                      return true;
                  })
        .property("alpha",
                  [](View& view, const Value& v, std::string& error) {
                      return setDouble(view, &View::setAlpha, v, error);
                  })
        .property("zPosition",
                  [](View& view, const Value& v, std::string& error) {
                      return setDouble(view, &View::setZPosition, v, error);
                  })
        .property("hidden",
                  [](View& view, const Value& v, std::string& error) {
                      return setBool(view, &View::setHidden, v, error);
                  })
        .property("clipsToBounds",
                  [](View& view, const Value& v, std::string& error) {
                      return setBool(view, &View::setClipsToBounds, v, error);
                  })
        .property("userInteractionEnabled",
                  [](View& view, const Value& v, std::string& error) {
                      return setBool(view, &View::setUserInteractionEnabled, v, error);
                  })
        .property("tag", [](View& view, const Value& v, std::string& error) {
            if (!v.isNumber()) {
                error = "expects a number";
                return false;
            }
            view.setTag(static_cast<int>(v.integerValue()));
            return true;
        });
}

void registerControllerClasses(NibRegistry& registry) {
    auto controller = registry.registerType<ViewController>("ViewController", "");
    controller
        .outlet("view", [](ViewController& controller, const NibRegistry::Object& target) {
            auto view = std::dynamic_pointer_cast<View>(target);
            if (!view) return false;
            controller.setView(view);
            return true;
        })
        .property("title", [](ViewController& controller, const Value& v, std::string& error) {
            if (!v.isString()) {
                error = "expects a text";
                return false;
            }
            controller.setTitle(v.string());
            return true;
        });
    controller.info().outlets["view"].accepts = [](const NibRegistry::Object& t) {
        return std::dynamic_pointer_cast<View>(t) != nullptr;
    };
    registry.registerType<NavigationController>("NavigationController", "ViewController");
}

}  // namespace

void registerWidgetClasses(NibRegistry& registry);

void registerBuiltinClasses() {
    NibRegistry& registry = NibRegistry::shared();
    registerViewClass(registry);
    registerControllerClasses(registry);

    // Widgets: registrations of the widget classes follow.
    registerWidgetClasses(registry);
}

}  // namespace ui

// The widget classes (labels, buttons, images, fields, scroll and table views, indicator, web
// view) with their nib properties, outlets and control events.
#include "platform/foundation/Log.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"

namespace ui {

namespace {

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

std::optional<Color> needColor(const Value& v, std::string& error) {
    auto color = NibRegistry::colorFromValue(v);
    if (!color) error = "expects a colour";
    return color;
}

// A bundle image by name; a missing image leaves none, as the platform does, with a log line.
bool needImage(const Value& v, std::string& error, std::shared_ptr<Image>& out) {
    if (!needText(v, error)) return false;
    out = v.string().empty() ? nullptr : Image::named(v.string());
    if (!out && !v.string().empty())
        foundation::Log::line("Could not load the \"" + v.string() +
                              "\" image referenced from a nib");
    return true;
}

// One of a fixed set of names.
template <class E>
bool needChoice(const Value& v, std::string& error,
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

bool needAlignment(const Value& v, std::string& error, TextAlignment& out) {
    return needChoice<TextAlignment>(v, error,
                                     {{"left", TextAlignment::Left},
                                      {"center", TextAlignment::Center},
                                      {"right", TextAlignment::Right}},
                                     out);
}

template <class T>
void fontProperties(NibRegistry::Builder<T>& builder, const Font& (T::*get)() const,
                    void (T::*set)(Font)) {
    builder
        .property("fontSize",
                  [get, set](T& o, const Value& v, std::string& e) {
                      if (!needNumber(v, e)) return false;
                      Font f = (o.*get)();
                      f.size = v.doubleValue();
                      (o.*set)(f);
                      return true;
                  })
        .property("boldFont", [get, set](T& o, const Value& v, std::string& e) {
            if (!needNumber(v, e)) return false;
            Font f = (o.*get)();
            f.bold = v.boolValue();
            (o.*set)(f);
            return true;
        });
}

void registerLabel(NibRegistry& registry) {
    auto label = registry.registerType<Label>("Label", "View");
    label
        .property("text",
                  [](Label& l, const Value& v, std::string& e) {
                      if (!needText(v, e)) return false;
                      l.setText(v.string());
                      return true;
                  })
        .property("textColor",
                  [](Label& l, const Value& v, std::string& e) {
                      auto c = needColor(v, e);
                      if (c) l.setTextColor(*c);
                      return c.has_value();
                  })
        .property("textAlignment",
                  [](Label& l, const Value& v, std::string& e) {
                      TextAlignment a;
                      if (!needAlignment(v, e, a)) return false;
                      l.setTextAlignment(a);
                      return true;
                  })
        .property("numberOfLines",
                  [](Label& l, const Value& v, std::string& e) {
                      if (!needNumber(v, e)) return false;
                      l.setNumberOfLines(static_cast<int>(v.integerValue()));
                      return true;
                  })
        .property("lineBreakMode", [](Label& l, const Value& v, std::string& e) {
            LineBreakMode m;
            if (!needChoice<LineBreakMode>(v, e,
                                           {{"wordWrap", LineBreakMode::WordWrap},
                                            {"charWrap", LineBreakMode::CharWrap},
                                            {"clip", LineBreakMode::Clip},
                                            {"truncateHead", LineBreakMode::TruncateHead},
                                            {"truncateTail", LineBreakMode::TruncateTail},
                                            {"truncateMiddle", LineBreakMode::TruncateMiddle}},
                                           m))
                return false;
            l.setLineBreakMode(m);
            return true;
        });
    fontProperties<Label>(label, &Label::font, &Label::setFont);
}

void registerButton(NibRegistry& registry) {
    auto button = registry.registerType<Button>("Button", "View");
    const std::pair<const char*, unsigned> states[] = {
        {"", ControlStateNormal},
        {"highlighted", ControlStateHighlighted},
        {"selected", ControlStateSelected},
        {"disabled", ControlStateDisabled}};
    for (const auto& [prefix, state] : states) {
        auto key = [p = std::string(prefix)](const std::string& name) {
            if (p.empty()) return name;
            std::string capital = name;
            capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
            return p + capital;
        };
        unsigned s = state;
        button
            .property(key("title"),
                      [s](Button& b, const Value& v, std::string& e) {
                          if (!needText(v, e)) return false;
                          b.setTitle(v.string(), s);
                          return true;
                      })
            .property(key("titleColor"),
                      [s](Button& b, const Value& v, std::string& e) {
                          auto c = needColor(v, e);
                          if (c) b.setTitleColor(*c, s);
                          return c.has_value();
                      })
            .property(key("image"),
                      [s](Button& b, const Value& v, std::string& e) {
                          std::shared_ptr<Image> image;
                          if (!needImage(v, e, image)) return false;
                          b.setImage(image, s);
                          return true;
                      })
            .property(key("backgroundImage"), [s](Button& b, const Value& v, std::string& e) {
                std::shared_ptr<Image> image;
                if (!needImage(v, e, image)) return false;
                b.setBackgroundImage(image, s);
                return true;
            });
    }
    button
        .property("selected",
                  [](Button& b, const Value& v, std::string& e) {
                      if (!needNumber(v, e)) return false;
                      b.setSelected(v.boolValue());
                      return true;
                  })
        .property("enabled",
                  [](Button& b, const Value& v, std::string& e) {
                      if (!needNumber(v, e)) return false;
                      b.setEnabled(v.boolValue());
                      return true;
                  })
        .connector([](Button& b, const std::string& event,
                      std::function<void(const NibRegistry::Object&)> fire) {
            ControlEvent which;
            if (event.empty() || event == "touchUpInside") which = ControlEvent::TouchUpInside;
            else if (event == "touchDown") which = ControlEvent::TouchDown;
            else return false;
            b.addAction(std::move(fire), which);
            return true;
        });
    fontProperties<Button>(button, &Button::titleFont, &Button::setTitleFont);
}

void registerImageView(NibRegistry& registry) {
    registry.registerType<ImageView>("ImageView", "View")
        .property("image",
                  [](ImageView& iv, const Value& v, std::string& e) {
                      std::shared_ptr<Image> image;
                      if (!needImage(v, e, image)) return false;
                      iv.setImage(image);
                      return true;
                  })
        .property("contentMode", [](ImageView& iv, const Value& v, std::string& e) {
            ContentMode m;
            if (!needChoice<ContentMode>(v, e,
                                         {{"scaleToFill", ContentMode::ScaleToFill},
                                          {"scaleAspectFit", ContentMode::ScaleAspectFit},
                                          {"scaleAspectFill", ContentMode::ScaleAspectFill},
                                          {"center", ContentMode::Center}},
                                         m))
                return false;
            iv.setContentMode(m);
            return true;
        });
}

void registerTextField(NibRegistry& registry) {
    auto field = registry.registerType<TextField>("TextField", "View");
    field
        .property("text",
                  [](TextField& f, const Value& v, std::string& e) {
                      if (!needText(v, e)) return false;
                      f.setText(v.string());
                      return true;
                  })
        .property("placeholder",
                  [](TextField& f, const Value& v, std::string& e) {
                      if (!needText(v, e)) return false;
                      f.setPlaceholder(v.string());
                      return true;
                  })
        .property("secureTextEntry",
                  [](TextField& f, const Value& v, std::string& e) {
                      if (!needNumber(v, e)) return false;
                      f.setSecureTextEntry(v.boolValue());
                      return true;
                  })
        .property("enabled",
                  [](TextField& f, const Value& v, std::string& e) {
                      if (!needNumber(v, e)) return false;
                      f.setEnabled(v.boolValue());
                      return true;
                  })
        .property("textColor",
                  [](TextField& f, const Value& v, std::string& e) {
                      auto c = needColor(v, e);
                      if (c) f.setTextColor(*c);
                      return c.has_value();
                  })
        .property("textAlignment",
                  [](TextField& f, const Value& v, std::string& e) {
                      TextAlignment a;
                      if (!needAlignment(v, e, a)) return false;
                      f.setTextAlignment(a);
                      return true;
                  })
        .outlet("delegate", [](TextField& f, const NibRegistry::Object& target) {
            auto delegate = std::dynamic_pointer_cast<TextFieldDelegate>(target);
            if (!delegate) return false;
            f.setDelegate(delegate);
            return true;
        });
    fontProperties<TextField>(field, &TextField::font, &TextField::setFont);
}

void registerScrollAndTable(NibRegistry& registry) {
    registry.registerType<ScrollView>("ScrollView", "View")
        .property("contentSize",
                  [](ScrollView& s, const Value& v, std::string& e) {
                      auto size = NibRegistry::sizeFromValue(v);
                      if (!size) e = "expects a size";
                      else s.setContentSize(*size);
                      return size.has_value();
                  })
        .property("showsVerticalScrollIndicator",
                  [](ScrollView& s, const Value& v, std::string& e) {
                      if (!needNumber(v, e)) return false;
                      s.setShowsVerticalScrollIndicator(v.boolValue());
                      return true;
                  })
        .property("showsHorizontalScrollIndicator",
                  [](ScrollView& s, const Value& v, std::string& e) {
                      if (!needNumber(v, e)) return false;
                      s.setShowsHorizontalScrollIndicator(v.boolValue());
                      return true;
                  });
    registry.registerType<TableView>("TableView", "ScrollView")
        .property("rowHeight",
                  [](TableView& t, const Value& v, std::string& e) {
                      if (!needNumber(v, e)) return false;
                      t.setRowHeight(v.doubleValue());
                      return true;
                  })
        .property("separatorColor",
                  [](TableView& t, const Value& v, std::string& e) {
                      auto c = needColor(v, e);
                      if (c) t.setSeparatorColor(*c);
                      return c.has_value();
                  })
        .outlet("dataSource",
                [](TableView& t, const NibRegistry::Object& target) {
                    auto source = std::dynamic_pointer_cast<TableViewDataSource>(target);
                    if (!source) return false;
                    t.setDataSource(source);
                    return true;
                })
        .outlet("delegate", [](TableView& t, const NibRegistry::Object& target) {
            auto delegate = std::dynamic_pointer_cast<TableViewDelegate>(target);
            if (!delegate) return false;
            t.setDelegate(delegate);
            return true;
        });
    registry.registerType<TableViewCell>("TableViewCell", "View")
        .property("reuseIdentifier",
                  [](TableViewCell& c, const Value& v, std::string& e) {
                      if (!needText(v, e)) return false;
                      c.setReuseIdentifier(v.string());
                      return true;
                  })
        .property("selectionStyle",
                  [](TableViewCell& c, const Value& v, std::string& e) {
                      CellSelectionStyle s;
                      if (!needChoice<CellSelectionStyle>(
                              v, e, {{"none", CellSelectionStyle::None}, {"default", CellSelectionStyle::Default}}, s))
                          return false;
                      c.setSelectionStyle(s);
                      return true;
                  })
        .property("selectedBackgroundColor", [](TableViewCell& c, const Value& v, std::string& e) {
            auto color = needColor(v, e);
            if (color) c.setSelectedBackgroundColor(*color);
            return color.has_value();
        });
}

void registerIndicatorAndWeb(NibRegistry& registry) {
    registry.registerType<ActivityIndicator>("ActivityIndicator", "View")
        .property("style",
                  [](ActivityIndicator& a, const Value& v, std::string& e) {
                      ActivityIndicatorStyle s;
                      if (!needChoice<ActivityIndicatorStyle>(
                              v, e,
                              {{"whiteLarge", ActivityIndicatorStyle::WhiteLarge},
                               {"white", ActivityIndicatorStyle::White},
                               {"gray", ActivityIndicatorStyle::Gray}},
                              s))
                          return false;
                      a.setStyle(s);
                      return true;
                  })
        .property("color",
                  [](ActivityIndicator& a, const Value& v, std::string& e) {
                      auto c = needColor(v, e);
                      if (c) a.setColor(*c);
                      return c.has_value();
                  })
        .property("hidesWhenStopped",
                  [](ActivityIndicator& a, const Value& v, std::string& e) {
                      if (!needNumber(v, e)) return false;
                      a.setHidesWhenStopped(v.boolValue());
                      return true;
                  })
        .property("animating", [](ActivityIndicator& a, const Value& v, std::string& e) {
            if (!needNumber(v, e)) return false;
            if (v.boolValue()) a.startAnimating();
            else a.stopAnimating();
            return true;
        });
    registry.registerType<WebView>("WebView", "View")
        .outlet("delegate", [](WebView& w, const NibRegistry::Object& target) {
            auto delegate = std::dynamic_pointer_cast<WebViewDelegate>(target);
            if (!delegate) return false;
            w.setDelegate(delegate);
            return true;
        });
}

}  // namespace

void registerWidgetClasses(NibRegistry& registry) {
    registerLabel(registry);
    registerButton(registry);
    registerImageView(registry);
    registerTextField(registry);
    registerScrollAndTable(registry);
    registerIndicatorAndWeb(registry);
}

}  // namespace ui
