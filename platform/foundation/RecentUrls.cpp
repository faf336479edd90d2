#include "platform/foundation/RecentUrls.h"

namespace foundation {

void RecentUrls::add(const std::string& url) {
    if (url.size() > kMaxBytes) return;
    while (!urls_.empty() && (urls_.size() >= kMaxCount || bytes_ + url.size() > kMaxBytes)) {
        bytes_ -= urls_.front().size();
        urls_.erase(urls_.begin());
    }
    urls_.push_back(url);
    bytes_ += url.size();
}

void RecentUrls::clear() {
    urls_.clear();
    bytes_ = 0;
}

}  // namespace foundation
