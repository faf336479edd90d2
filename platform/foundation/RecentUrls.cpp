/*
 * Keeps each URL, its length in bytes counted against the bound.
 */
#include "platform/foundation/RecentUrls.h"

namespace foundation {

void RecentUrls::add(const std::string& url) { urls_.add(url, url.size()); }

void RecentUrls::clear() { urls_.clear(); }

}  // namespace foundation
