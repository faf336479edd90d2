#pragma once
// Stands for the platform's general pasteboard, holding one string. Leaves out other types,
// named pasteboards and change counts.

#include <mutex>
#include <optional>
#include <string>

namespace ui {

class Pasteboard {
public:
    static Pasteboard& general();

    // None until a string was set.
    std::optional<std::string> string() const;
    void setString(std::string text);
    void clear();

private:
    mutable std::mutex mutex_;
    std::optional<std::string> string_;
};

}  // namespace ui
