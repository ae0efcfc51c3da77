// Platform services: host bridge, leaderboard, network status, notifications, web addresses.
#pragma once
#include <string>

namespace ir {
class World;

// What the command line sets: --host-classpath DIR, --offline, and whether web addresses are
// really opened (a windowed session for a player; never tests or headless runs).
struct ServiceOptions {
    std::string hostClasspath;
    bool offline = false;
    bool launchUrls = false;
};
// Applies the options: a JVM host bridge over the class path folder (else no host layer),
// forced offline network, URL launching. False when the host bridge could not start (logged;
// the game runs on without a host layer).
bool configureServices(const ServiceOptions& options);

void registerServicesClasses();
// Adds the services' frame hook (completions, host messages) to the world.
void installServices(World& world);
}  // namespace ir
