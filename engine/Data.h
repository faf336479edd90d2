#pragma once
// Stands for the engine's byte buffer (cocos2d::Data): owns its bytes; "null" when empty.
// Leaves out the engine's reference counting.

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace cocos2d {

// Makes the elements a vector grows by without zeroing them: a buffer that a file is read into
// is written whole before anyone reads it, and zeroing it first costs as much again.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

class Data {
public:
    // Grown by resize without zeroing: write every byte before reading it.
    using Bytes = std::vector<unsigned char, UninitialisedAllocator<unsigned char>>;

    static const Data Null;

    Data() = default;
    explicit Data(Bytes bytes) : bytes_(std::move(bytes)) {}
    explicit Data(const std::vector<unsigned char>& bytes) : bytes_(bytes.begin(), bytes.end()) {}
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
    void fastSet(Bytes&& bytes) { bytes_ = std::move(bytes); }
    void clear() { bytes_.clear(); }

    const Bytes& bytes() const { return bytes_; }
    // The bytes up to the first zero byte (all of them when there is none).
    std::string toStringUpToZero() const;

private:
    Bytes bytes_;
};

}  // namespace cocos2d
