/*
 * Keeps the class table that nib loading consults, as one registry that shared() fills with the
 * built-in classes on first use. Classes are stored by name, and each holds its superclass by
 * name. The property, outlet, action and connector lookups climb that chain through find, so the
 * nearest class's entry wins. Also parses the colour, rectangle and size value forms and keeps
 * them within kMaxCoordinate.
 */
#include "platform/ui/NibRegistry.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace ui {

NibRegistry& NibRegistry::shared() {
    static NibRegistry registry;
    // A flag rather than a static initialiser: registration calls back into shared().
    if (!registry.builtinsRegistered_) {
        // The flag is set before registering, so the nested shared() calls return this partly
        // filled registry instead of registering the built-ins again.
        registry.builtinsRegistered_ = true;
        registerBuiltinClasses(registry);
    }
    return registry;
}

NibRegistry::ClassInfo& NibRegistry::registerClass(const std::string& name,
                                                   const std::string& superclass, Factory factory) {
    // operator[] reuses an existing entry, so registering a name again replaces its name,
    // superclass and factory but keeps the property, outlet and action tables already added.
    ClassInfo& info = classes_[name];
    info.name = name;
    info.superclass = superclass;
    info.factory = std::move(factory);
    return info;
}

const NibRegistry::ClassInfo* NibRegistry::find(const std::string& name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
}

const NibRegistry::ClassInfo* NibRegistry::classOf(const Responder& object) const {
    // A C++ type registered through registerType is tried first. An object whose type was not
    // registered falls back to the name it reports.
    auto it = types_.find(std::type_index(typeid(object)));
    if (it != types_.end()) return find(it->second);
    return find(object.className());
}

namespace {

template <class Table>
const typename Table::mapped_type* lookUp(const NibRegistry& registry,
                                          const NibRegistry::ClassInfo& start,
                                          Table NibRegistry::ClassInfo::*table,
                                          const std::string& key) {
    const NibRegistry::ClassInfo* cls = &start;
    // The depth cap ends a cycle, such as A below B and B below A, with a null result instead of
    // an endless loop.
    for (int depth = 0; cls && depth < 64; ++depth) {
        const Table& entries = cls->*table;
        auto it = entries.find(key);
        // The first hit from the starting class upward is used, so a subclass's entry hides its
        // superclass's entry with the same key.
        if (it != entries.end()) return &it->second;
        // A superclass name that is not registered ends the search.
        cls = cls->superclass.empty() ? nullptr : registry.find(cls->superclass);
    }
    return nullptr;
}

}  // namespace

const NibRegistry::PropertySetter* NibRegistry::property(const ClassInfo& cls,
                                                         const std::string& key) const {
    return lookUp(*this, cls, &ClassInfo::properties, key);
}

const NibRegistry::OutletSetter* NibRegistry::outlet(const ClassInfo& cls,
                                                     const std::string& name) const {
    return lookUp(*this, cls, &ClassInfo::outlets, name);
}

const NibRegistry::ActionHandler* NibRegistry::action(const ClassInfo& cls,
                                                      const std::string& selector) const {
    return lookUp(*this, cls, &ClassInfo::actions, selector);
}

const NibRegistry::ActionConnector* NibRegistry::connector(const ClassInfo& start) const {
    const ClassInfo* cls = &start;
    for (int depth = 0; cls && depth < 64; ++depth) {
        // An empty std::function tests false, so a class with no connector defers to its
        // superclass.
        if (cls->connector) return &cls->connector;
        cls = cls->superclass.empty() ? nullptr : find(cls->superclass);
    }
    return nullptr;
}

namespace {

// Answers the items only when the list has from minCount to maxCount items and every item is a
// non-boolean number. For example, [1, 2] fails with a minimum of 3.
std::optional<std::vector<double>> numbers(const foundation::Value& value, size_t minCount,
                                           size_t maxCount) {
    if (!value.isList()) return std::nullopt;
    const auto& list = value.list();
    if (list.size() < minCount || list.size() > maxCount) return std::nullopt;
    std::vector<double> out;
    for (const auto& item : list) {
        if (!item.isNumber() || item.isBool()) return std::nullopt;
        out.push_back(item.doubleValue());
    }
    return out;
}

}  // namespace

bool NibRegistry::isCoordinate(double v) {
    return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate;
}

bool NibRegistry::isLength(double v) { return isCoordinate(v) && v >= 0; }

std::optional<Color> NibRegistry::colorFromValue(const foundation::Value& value) {
    if (value.isString()) {
        const std::string& text = value.string();
        if (text.size() != 7 && text.size() != 9) return std::nullopt;
        if (text[0] != '#') return std::nullopt;
        for (size_t i = 1; i < text.size(); ++i) {
            // Requiring hex digits keeps strtoul from accepting a sign, spaces or a "0x" prefix
            // that it would otherwise take.
            if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        }
        // Parses the first six digits as one value: "#FF8000" gives 0xFF8000.
        uint32_t rgb = static_cast<uint32_t>(std::strtoul(text.substr(1, 6).c_str(), nullptr, 16));
        double alpha = 1.0;
        // The last two digits scale to 0..1: "#FF800080" gives an alpha of 128/255, about 0.5.
        if (text.size() == 9) alpha = std::strtoul(text.substr(7, 2).c_str(), nullptr, 16) / 255.0;
        return Color::rgb(rgb, alpha);
    }
    auto parts = numbers(value, 3, 4);
    if (!parts) return std::nullopt;
    for (double part : *parts) {
        if (!(part >= 0 && part <= 1)) return std::nullopt;  // NaN too
    }
    // Three parts mean opaque: [1, 0.5, 0] gives an alpha of 1.0.
    return Color{(*parts)[0], (*parts)[1], (*parts)[2], parts->size() == 4 ? (*parts)[3] : 1.0};
}

std::optional<Rect> NibRegistry::rectFromValue(const foundation::Value& value) {
    auto parts = numbers(value, 4, 4);
    if (!parts) return std::nullopt;
    const auto& p = *parts;
    // The origin may be negative, but the width and height may not: [-10, 0, 50, 20] passes and
    // [0, 0, -1, 5] fails.
    if (!isCoordinate(p[0]) || !isCoordinate(p[1]) || !isLength(p[2]) || !isLength(p[3]))
        return std::nullopt;
    return Rect{p[0], p[1], p[2], p[3]};
}

std::optional<Size> NibRegistry::sizeFromValue(const foundation::Value& value) {
    auto parts = numbers(value, 2, 2);
    if (!parts) return std::nullopt;
    // Both sides must be lengths, so [0, 0] passes and [10, -1] fails.
    if (!isLength((*parts)[0]) || !isLength((*parts)[1])) return std::nullopt;
    return Size{(*parts)[0], (*parts)[1]};
}

}  // namespace ui
