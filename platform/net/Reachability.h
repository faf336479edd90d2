#pragma once
// Stands for the platform's network reachability monitor for a host name, read once; leaves out
// change notifications and on-demand connections. No packet is sent to learn the status.

#include <string>

namespace net {

enum NetworkStatus : int {
    NotReachable = 0,
    ReachableViaWWAN = 1,
    ReachableViaWiFi = 4,
};

class Reachability {
public:
    explicit Reachability(std::string hostName);
    static Reachability reachabilityWithHostName(const std::string& hostName) {
        return Reachability(hostName);
    }

    const std::string& hostName() const { return hostName_; }
    // Resolves the host name and asks the kernel for the route to its first routable address:
    // NotReachable when the name does not resolve or no route exists, ReachableViaWWAN when the
    // route leaves through a cellular-style interface, ReachableViaWiFi otherwise.
    NetworkStatus currentReachabilityStatus() const;

    // The status a route through the named interface means (wwan*, rmnet*, ppp* are cellular).
    static NetworkStatus statusForInterface(const std::string& interfaceName);

private:
    std::string hostName_;
};

}  // namespace net
