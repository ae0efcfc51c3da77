// Desktop network reachability; see network.h.
#include "platform/services/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <mutex>

namespace ir {

namespace {
// Reports whether the machine is on a network by scanning its interfaces, unless a forced answer,
// guarded by the mutex, takes precedence.
std::mutex g_mutex;
std::optional<NetworkReachability> g_forced;
}  // namespace

void setNetworkOverride(std::optional<NetworkReachability> forced) {
    std::lock_guard lock(g_mutex);
    g_forced = forced;
}

NetworkReachability networkReachability() {
    {
        std::lock_guard lock(g_mutex);
        if (g_forced) return *g_forced;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
        // An interface can be listed with a null address, so that test must come before sa_family
        // is read.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP)) continue;
        const int family = i->ifa_addr->sa_family;
        // Other families, such as Linux's AF_PACKET link entries, don't prove an IP address.
        up = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

}  // namespace ir
