#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>

namespace net {

namespace {

bool sameAddress(const sockaddr* a, const sockaddr* b) {
    if (!a || !b || a->sa_family != b->sa_family) return false;
    if (a->sa_family == AF_INET) {
        return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in*>(b)->sin_addr.s_addr;
    }
    if (a->sa_family == AF_INET6) {
        return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                           &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr,
                           sizeof(in6_addr)) == 0;
    }
    return false;
}

// The local address the kernel would send from to reach the address: connect() on a datagram
// socket only picks the route, nothing goes on the wire.
std::optional<sockaddr_storage> localAddressFor(const addrinfo& remote) {
    int fd = ::socket(remote.ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    std::optional<sockaddr_storage> local;
    if (::connect(fd, remote.ai_addr, remote.ai_addrlen) == 0) {
        sockaddr_storage address{};
        socklen_t length = sizeof(address);
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) local = address;
    }
    ::close(fd);
    return local;
}

// The name of the interface that owns the local address; empty when none does.
std::string interfaceOwning(const sockaddr_storage& local) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(list, &::freeifaddrs);
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (sameAddress(entry->ifa_addr, reinterpret_cast<const sockaddr*>(&local))) {
            return entry->ifa_name ? entry->ifa_name : "";
        }
    }
    return {};
}

}  // namespace

Reachability::Reachability(std::string hostName) : hostName_(std::move(hostName)) {}

NetworkStatus Reachability::statusForInterface(const std::string& interfaceName) {
    for (const char* prefix : {"wwan", "rmnet", "ppp"}) {
        if (interfaceName.rfind(prefix, 0) == 0) return ReachableViaWWAN;
    }
    return ReachableViaWiFi;
}

NetworkStatus Reachability::currentReachabilityStatus() const {
    if (hostName_.empty()) return NotReachable;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // Any port does: the port only completes the address the route is asked for.
    if (::getaddrinfo(hostName_.c_str(), "80", &hints, &found) != 0 || !found) return NotReachable;
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
    for (const addrinfo* address = found; address; address = address->ai_next) {
        auto local = localAddressFor(*address);
        if (!local) continue;
        // A route whose interface cannot be named still reaches the host.
        return statusForInterface(interfaceOwning(*local));
    }
    return NotReachable;
}

}  // namespace net
