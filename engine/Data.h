#pragma once
// Stands for the engine's byte buffer (cocos2d::Data): owns its bytes; "null" when empty.
// Leaves out the engine's reference counting.

#include <cstddef>
#include <string>
#include <vector>

namespace cocos2d {

class Data {
public:
    static const Data Null;

    Data() = default;
    explicit Data(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    Data(const Data&) = default;
    Data(Data&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }
    Data& operator=(const Data&) = default;
    Data& operator=(Data&& other) noexcept {
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
        return *this;
    }

    const unsigned char* getBytes() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    unsigned char* getBytes() { return bytes_.empty() ? nullptr : bytes_.data(); }
    size_t getSize() const { return bytes_.size(); }
    bool isNull() const { return bytes_.empty(); }

    // Copies size bytes from bytes.
    void copy(const unsigned char* bytes, size_t size);
    // Takes the vector over without copying.
    void fastSet(std::vector<unsigned char>&& bytes) { bytes_ = std::move(bytes); }
    void clear() { bytes_.clear(); }

    const std::vector<unsigned char>& bytes() const { return bytes_; }
    // The bytes up to the first zero byte (all of them when there is none).
    std::string toStringUpToZero() const;

private:
    std::vector<unsigned char> bytes_;
};

}  // namespace cocos2d
