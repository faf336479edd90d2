#pragma once
// A text built up to a byte budget, for describing outside values in the log: what does not fit
// is never built, only noted, so the cost follows the budget and not the value described.

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

class BoundedText {
public:
    explicit BoundedText(size_t budget) : budget_(budget) {}

    // Appends what still fits, never splitting a UTF-8 sequence; once something did not fit,
    // later appends are dropped too, so the text stays a true start of the whole.
    void append(std::string_view text);
    void append(size_t count, char c);

    bool full() const { return cut_; }
    size_t budget() const { return budget_; }
    size_t size() const { return text_.size(); }
    // The storage held so far; it never grows past what the budget needs.
    size_t capacity() const { return text_.capacity(); }
    size_t remaining() const { return budget_ - text_.size(); }

    // The text, ending with kCutNote when something was left out.
    std::string take();

    static constexpr std::string_view kCutNote = "... (description cut)";

    // The longest start of text within limit bytes that does not split a UTF-8 sequence.
    static size_t cutPoint(std::string_view text, size_t limit);

private:
    size_t budget_;
    bool cut_ = false;
    std::string text_;
};

}  // namespace foundation
