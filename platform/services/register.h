// Platform services: host bridge, leaderboard, network status, notifications, web addresses.
#pragma once

namespace ir {
class World;

void registerServicesClasses();
// Adds the services' frame hook (completions, host messages) to the world.
void installServices(World& world);
}  // namespace ir
