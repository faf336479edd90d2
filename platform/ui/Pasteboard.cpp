#include "platform/ui/Pasteboard.h"

namespace ui {

Pasteboard& Pasteboard::general() {
    // Never destroyed: objects torn down at process exit may still reach it.
    static Pasteboard& board = *new Pasteboard;
    return board;
}

std::optional<std::string> Pasteboard::string() const {
    std::lock_guard lock(mutex_);
    return string_;
}

void Pasteboard::setString(std::string text) {
    std::lock_guard lock(mutex_);
    string_ = std::move(text);
}

void Pasteboard::clear() {
    std::lock_guard lock(mutex_);
    string_.reset();
}

}  // namespace ui
