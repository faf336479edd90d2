#pragma once
// Stands for the platform's runtime class lookup as nib loading uses it: class names mapped to a
// factory, nib property setters, outlet setters and action selectors; leaves out everything
// else dynamic.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>

#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

namespace ui {

class NibRegistry;

// Registers View and the toolkit's own classes; the registry runs it once, on first use.
void registerBuiltinClasses(NibRegistry& registry);

class NibRegistry {
public:
    using Object = std::shared_ptr<Responder>;
    using Factory = std::function<Object()>;
    // Applies one nib property; answers false with `error` set for a bad value.
    using PropertySetter =
        std::function<bool(Responder& object, const foundation::Value& value, std::string& error)>;
    // One outlet: whether a target fits it (none: any does), and the setter, which answers
    // false when the target is of the wrong class. A part is held strongly and laid out by
    // its holder, so it must lie inside the holder's subtree.
    struct OutletSetter {
        std::function<bool(const Object& target)> accepts;
        std::function<bool(Responder& object, const Object& target)> set;
        bool part = false;
    };
    // Runs an action selector on a target with the sender.
    using ActionHandler = std::function<void(Responder& target, const Object& sender)>;
    // Makes a control send `fire` for `event` ("" means the control's primary event).
    using ActionConnector = std::function<bool(Responder& source, const std::string& event,
                                               std::function<void(const Object& sender)> fire)>;

    struct ClassInfo {
        std::string name;
        std::string superclass;  // "" for a root class
        Factory factory;         // none for classes nibs only refer to (controllers)
        std::map<std::string, PropertySetter> properties;
        std::map<std::string, OutletSetter> outlets;
        std::map<std::string, ActionHandler> actions;
        ActionConnector connector;
    };

    static NibRegistry& shared();

    // Adds or replaces a class. The superclass's tables are searched after the class's own.
    ClassInfo& registerClass(const std::string& name, const std::string& superclass,
                             Factory factory = nullptr);
    // Registers a class and its C++ type, so objects are found by their dynamic type.
    template <class T>
    class Builder;
    template <class T>
    Builder<T> registerType(const std::string& name, const std::string& superclass,
                            bool creatable = true);
    // Registers a class that names itself with UI_NIB_CLASS under that name, below Super
    // (void: a root class).
    template <class T, class Super = void>
    Builder<T> add(bool creatable = true);

    const ClassInfo* find(const std::string& name) const;
    // The class of an object: its registered dynamic type, else its className().
    const ClassInfo* classOf(const Responder& object) const;

    // Lookups along the superclass chain; null when no class in the chain has the entry.
    const PropertySetter* property(const ClassInfo& cls, const std::string& key) const;
    const OutletSetter* outlet(const ClassInfo& cls, const std::string& name) const;
    const ActionHandler* action(const ClassInfo& cls, const std::string& selector) const;
    const ActionConnector* connector(const ClassInfo& cls) const;

    // The largest magnitude a nib coordinate or length may have: a hundred times the largest
    // screen, and small enough that any sum of a few of them still fits text layout's
    // integer units (1024 per point) in an int.
    static constexpr double kMaxCoordinate = 100000;
    // A finite number within kMaxCoordinate; a length is also not negative.
    static bool isCoordinate(double v);
    static bool isLength(double v);

    // Value forms for property setters. A colour is "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)]
    // in 0..1; a rectangle is [x, y, width, height]; a size [width, height]. Coordinates lie
    // within kMaxCoordinate and lengths are not negative.
    static std::optional<Color> colorFromValue(const foundation::Value& value);
    static std::optional<Rect> rectFromValue(const foundation::Value& value);
    static std::optional<Size> sizeFromValue(const foundation::Value& value);

private:
    NibRegistry() = default;
    std::map<std::string, ClassInfo> classes_;
    std::map<std::type_index, std::string> types_;
    bool builtinsRegistered_ = false;
};

// Typed helpers for one class's tables.
template <class T>
class NibRegistry::Builder {
public:
    Builder(NibRegistry::ClassInfo& info) : info_(info) {}

    Builder& property(const std::string& key,
                      std::function<bool(T&, const foundation::Value&, std::string&)> set) {
        info_.properties[key] = [set](Responder& o, const foundation::Value& v, std::string& e) {
            return set(static_cast<T&>(o), v, e);
        };
        return *this;
    }
    // An outlet held strongly or weakly in a member of the class.
    template <class V>
    Builder& outlet(const std::string& name, std::shared_ptr<V> T::*member) {
        memberOutlet<V>(name, member);
        info_.outlets[name].part = true;
        return *this;
    }
    template <class V>
    Builder& outlet(const std::string& name, std::weak_ptr<V> T::*member) {
        return memberOutlet<V>(name, member);
    }
    Builder& outlet(const std::string& name,
                    std::function<bool(T&, const NibRegistry::Object&)> set) {
        info_.outlets[name] = {nullptr, [set](Responder& o, const NibRegistry::Object& target) {
                                   return set(static_cast<T&>(o), target);
                               }};
        return *this;
    }

    // Shared by the strong and weak forms: Pointer is std::shared_ptr<V> or std::weak_ptr<V>.
    template <class V, class Pointer>
    Builder& memberOutlet(const std::string& name, Pointer T::*member) {
        info_.outlets[name] = {[](const NibRegistry::Object& target) {
                                   return std::dynamic_pointer_cast<V>(target) != nullptr;
                               },
                               [member](Responder& o, const NibRegistry::Object& target) {
                                   auto typed = std::dynamic_pointer_cast<V>(target);
                                   if (!typed) return false;
                                   static_cast<T&>(o).*member = typed;
                                   return true;
                               }};
        return *this;
    }
    // An action selector ("btnOKClicked:") run as a member function taking the sender.
    Builder& action(const std::string& selector, void (T::*method)(const NibRegistry::Object&)) {
        info_.actions[selector] = [method](Responder& o, const NibRegistry::Object& sender) {
            (static_cast<T&>(o).*method)(sender);
        };
        return *this;
    }
    Builder& action(const std::string& selector,
                    std::function<void(T&, const NibRegistry::Object&)> run) {
        info_.actions[selector] = [run](Responder& o, const NibRegistry::Object& sender) {
            run(static_cast<T&>(o), sender);
        };
        return *this;
    }
    Builder& connector(
        std::function<bool(T&, const std::string&, std::function<void(const NibRegistry::Object&)>)>
            connect) {
        info_.connector = [connect](Responder& o, const std::string& event,
                                    std::function<void(const NibRegistry::Object&)> fire) {
            return connect(static_cast<T&>(o), event, std::move(fire));
        };
        return *this;
    }
    NibRegistry::ClassInfo& info() { return info_; }

private:
    NibRegistry::ClassInfo& info_;
};

template <class T>
NibRegistry::Builder<T> NibRegistry::registerType(const std::string& name,
                                                  const std::string& superclass, bool creatable) {
    Factory factory;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        if (creatable)
            factory = [] { return std::static_pointer_cast<Responder>(std::make_shared<T>()); };
    }
    ClassInfo& info = registerClass(name, superclass, std::move(factory));
    types_[std::type_index(typeid(T))] = name;
    return Builder<T>(info);
}

template <class T, class Super>
NibRegistry::Builder<T> NibRegistry::add(bool creatable) {
    // An inherited name would register the class as its base.
    static_assert(std::is_same_v<typename T::NibSelf, T>, "the class names itself");
    std::string superclass;
    if constexpr (!std::is_void_v<Super>) {
        static_assert(std::is_base_of_v<Super, T>);
        superclass = Super::kClassName;
    }
    return registerType<T>(T::kClassName, superclass, creatable);
}

}  // namespace ui
