#include "platform/ui/Device.h"

#include <cctype>
#include <cstdlib>

namespace ui {

Device& Device::current() {
    static Device device;
    return device;
}

double Device::systemVersionNumber() const {
    // Leading white space, an optional sign, digits and at most one decimal point; the rest
    // ("7.0.3" -> ".3") is ignored, like the platform's floatValue.
    const std::string& t = systemVersion_;
    size_t i = 0;
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    size_t start = i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool point = false;
    while (i < t.size() && (std::isdigit(static_cast<unsigned char>(t[i])) || (t[i] == '.' && !point))) {
        if (t[i] == '.') point = true;
        ++i;
    }
    std::string number = t.substr(start, i - start);
    if (number.empty()) return 0;
    return std::strtod(number.c_str(), nullptr);
}

void Device::reset() { *this = Device(); }

}  // namespace ui
