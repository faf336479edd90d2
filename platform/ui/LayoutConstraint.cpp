/*
 * Parses one small visual-format string into at most one LayoutConstraint that pins a named view
 * to its superview's edges along one axis. The text is walked once with a position index: an
 * optional axis prefix, an optional leading edge, a bracketed view name looked up in the map, then
 * an optional trailing edge. Anything left over, or any step that does not match, yields an empty
 * list with the reason in the error text.
 */
#include "platform/ui/LayoutConstraint.h"

#include <cctype>

#include "platform/ui/View.h"

namespace ui {

namespace {

// Reads "-<number>-" at `pos`; answers false when the text there is not of that form.
bool readSpacing(const std::string& f, size_t& pos, double& value) {
    if (pos >= f.size() || f[pos] != '-') return false;
    // pos steps past the first '-'. The digits and dots up to the next '-' form the number: "-12-"
    // reads 12 and leaves pos just after the closing '-'.
    size_t start = ++pos;
    while (pos < f.size() && (std::isdigit(static_cast<unsigned char>(f[pos])) || f[pos] == '.')) {
        ++pos;
    }
    if (pos == start || pos >= f.size() || f[pos] != '-') return false;
    value = std::stod(f.substr(start, pos - start));
    ++pos;
    return true;
}

}  // namespace

std::vector<LayoutConstraint> LayoutConstraint::constraintsWithVisualFormat(
    const std::string& format, const Views& views, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = "visual format \"" + format + "\": " + reason;
        return std::vector<LayoutConstraint>{};
    };
    LayoutConstraint c;
    size_t pos = 0;
    // rfind at position 0 acts as a prefix test. Without "H:" or "V:" the axis stays horizontal
    // and parsing starts at 0.
    if (format.rfind("H:", 0) == 0) {
        pos = 2;
    } else if (format.rfind("V:", 0) == 0) {
        c.axis = Axis::Vertical;
        pos = 2;
    }
    // Leading edge: "|-a-" or "|" or nothing.
    if (pos < format.size() && format[pos] == '|') {
        ++pos;
        double value = 0;
        if (pos < format.size() && format[pos] == '-') {
            if (!readSpacing(format, pos, value)) return fail("bad leading spacing");
        }
        // A bare '|' sets the edge to 0. Leaving out the '|' leaves the optional empty, so that
        // edge is not pinned.
        c.leading = value;
    }
    if (pos >= format.size() || format[pos] != '[') return fail("expected [name]");
    size_t close = format.find(']', pos);
    if (close == std::string::npos) return fail("missing ]");
    std::string name = format.substr(pos + 1, close - pos - 1);
    auto it = views.find(name);
    // A name that is in the map but mapped to a null view is treated the same as an unknown name.
    if (it == views.end() || !it->second) return fail("no view named \"" + name + "\"");
    c.item = it->second;
    pos = close + 1;
    // Trailing edge: "-b-|" or "|" or nothing.
    if (pos < format.size()) {
        double value = 0;
        if (format[pos] == '-') {
            if (!readSpacing(format, pos, value)) return fail("bad trailing spacing");
            // readSpacing stops after the second '-'; a '|' must follow
        }
        if (pos >= format.size() || format[pos] != '|') return fail("expected |");
        ++pos;
        c.trailing = value;
    }
    if (pos != format.size()) return fail("unexpected text after the edge");
    // On success the error text is cleared, so a caller reusing the string does not see an old
    // message.
    if (error) error->clear();
    return {c};
}

}  // namespace ui
