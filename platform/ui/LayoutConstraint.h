#pragma once
// Stands for the platform's layout constraints in the one form used here: a subview's edges
// pinned to its superview's edges along one axis; leaves out the solver, priorities and metrics.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class View;

struct LayoutConstraint {
    enum class Axis { Horizontal, Vertical };

    std::weak_ptr<View> item;
    Axis axis = Axis::Horizontal;
    std::optional<double> leading;   // distance from the superview's left / top edge
    std::optional<double> trailing;  // distance from the superview's right / bottom edge

    using Views = std::map<std::string, std::shared_ptr<View>>;

    // Parses "H:|-12-[name]-0-|" or "V:|-0-[name]-52-|" (either edge may be left out, "|[name]|"
    // means 0). Answers an empty list with `error` set for any other form or an unknown name.
    static std::vector<LayoutConstraint> constraintsWithVisualFormat(const std::string& format,
                                                                     const Views& views,
                                                                     std::string* error = nullptr);
};

}  // namespace ui
