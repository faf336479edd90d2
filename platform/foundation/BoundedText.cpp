#include "platform/foundation/BoundedText.h"

namespace foundation {

size_t BoundedText::cutPoint(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text.size();
    size_t cut = limit;
    // Back to the lead byte of a sequence the cut would split (at most three steps).
    for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i)
        --cut;
    return cut;
}

void BoundedText::append(std::string_view text) {
    if (cut_) return;
    if (text.size() <= remaining()) {
        text_.append(text);
        return;
    }
    text_.append(text.substr(0, cutPoint(text, remaining())));
    cut_ = true;
}

void BoundedText::append(size_t count, char c) {
    if (cut_) return;
    if (count > remaining()) {
        count = remaining();
        cut_ = true;
    }
    text_.append(count, c);
}

std::string BoundedText::take() {
    if (cut_) text_.append(kCutNote);
    cut_ = false;
    return std::move(text_);
}

}  // namespace foundation
