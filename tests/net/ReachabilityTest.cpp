#include <gtest/gtest.h>

#include "platform/net/Reachability.h"

namespace {

using net::Reachability;

TEST(Reachability, LoopbackHostsAreReachedOtherwiseThanCellular) {
    for (const char* host : {"localhost", "127.0.0.1"}) {
        // The scripts see the number 4 for a route that is not cellular.
        EXPECT_EQ(static_cast<int>(
                      Reachability::reachabilityWithHostName(host).currentReachabilityStatus()),
                  4)
            << host;
    }
}

TEST(Reachability, HostsWithoutANameOrARouteAreNotReachable) {
    const char* hosts[] = {
        "no-such-host.invalid",  // does not resolve
        "",                      // no host at all
        "bad host name",         // not a host name
        "255.255.255.255",       // resolves, but the kernel refuses a route to broadcast
    };
    for (const char* host : hosts) {
        EXPECT_EQ(static_cast<int>(Reachability(host).currentReachabilityStatus()), 0)
            << '"' << host << '"';
    }
}

TEST(Reachability, CellularStyleInterfacesMeanWwan) {
    const struct {
        const char* interface;
        net::NetworkStatus status;
    } cases[] = {
        {"wwan0", net::ReachableViaWWAN},  {"rmnet_data0", net::ReachableViaWWAN},
        {"rmnet0", net::ReachableViaWWAN}, {"ppp0", net::ReachableViaWWAN},
        {"wlan0", net::ReachableViaWiFi},  {"eth0", net::ReachableViaWiFi},
        {"lo", net::ReachableViaWiFi},     {"en0", net::ReachableViaWiFi},
        {"", net::ReachableViaWiFi},       {"xwwan0", net::ReachableViaWiFi},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Reachability::statusForInterface(c.interface), c.status) << c.interface;
    }
}

}  // namespace
