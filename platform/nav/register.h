// Registration of the navigation components by name and the installer of the navigation
// subsystem into a world (it needs the physics subsystem and installs it if missing).
#pragma once

namespace ir {
class World;
class NavSystem;

// NavMeshSettings, NavMeshAgent.
void registerNavClasses();
NavSystem& installNav(World& world);
}  // namespace ir
