#pragma once
// The last URLs an object handled, kept to look back at: URLs come from other applications and
// web pages, so what is kept is bounded in count and in bytes, never by what arrives.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/foundation/Budgets.h"
#include "platform/foundation/RecentRecords.h"

namespace foundation {

class RecentUrls {
public:
    static constexpr size_t kMaxCount = budget::kKeptReturnUrls;
    // Return URLs of the payment and share peers are a few hundred bytes; larger ones are
    // handled all the same, only not kept.
    static constexpr size_t kMaxBytes = budget::kKeptReturnUrlBytes;

    // Keeps the URL, dropping the oldest ones to stay within both bounds; a URL over kMaxBytes
    // on its own is not kept and leaves the list as it was.
    void add(const std::string& url);
    const std::vector<std::string>& list() const { return urls_.list(); }
    size_t bytes() const { return urls_.bytes(); }
    void clear();

private:
    RecentRecords<std::string> urls_{kMaxCount, kMaxBytes};
};

}  // namespace foundation
