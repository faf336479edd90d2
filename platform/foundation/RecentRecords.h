#pragma once
// What a stand-in remembers of the calls it was given, to look back at: the calls carry outside
// data (script texts, URLs from other applications), so what is kept is bounded in count and in
// bytes, never by how many calls arrive or how large they are.

#include <cstddef>
#include <utility>
#include <vector>

namespace foundation {

template <typename T>
class RecentRecords {
public:
    RecentRecords(size_t maxCount, size_t maxBytes) : maxCount_(maxCount), maxBytes_(maxBytes) {}

    // Keeps the record (of `bytes` bytes), dropping the oldest ones to stay within both bounds;
    // a record over the byte bound on its own is not kept and leaves the list as it was.
    // Answers whether it was kept.
    bool add(T record, size_t bytes) {
        if (bytes > maxBytes_ || maxCount_ == 0) return false;
        size_t drop = 0;
        while (drop < records_.size() &&
               (records_.size() - drop >= maxCount_ || bytes_ + bytes > maxBytes_)) {
            bytes_ -= sizes_[drop];
            ++drop;
        }
        records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(drop));
        sizes_.erase(sizes_.begin(), sizes_.begin() + static_cast<std::ptrdiff_t>(drop));
        records_.push_back(std::move(record));
        sizes_.push_back(bytes);
        bytes_ += bytes;
        return true;
    }

    const std::vector<T>& list() const { return records_; }
    size_t bytes() const { return bytes_; }
    size_t maxCount() const { return maxCount_; }
    size_t maxBytes() const { return maxBytes_; }
    void clear() {
        records_.clear();
        sizes_.clear();
        bytes_ = 0;
    }

private:
    size_t maxCount_;
    size_t maxBytes_;
    std::vector<T> records_;
    std::vector<size_t> sizes_;
    size_t bytes_ = 0;
};

}  // namespace foundation
