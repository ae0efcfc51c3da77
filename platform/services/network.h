// Network reachability as the game reads it. On the desktop: reachable through the local
// network when an interface other than loopback is up with an address; can be forced off.
#pragma once
#include <optional>

namespace ir {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

NetworkReachability networkReachability();
inline bool internetReachable() { return networkReachability() != NetworkReachability::NotReachable; }

// Forces the answer (--offline forces NotReachable; tests force either); nullopt asks the
// system again.
void setNetworkOverride(std::optional<NetworkReachability> forced);

}  // namespace ir
