// Registration of the physics components by name (scene files name them) and the installer
// of the physics subsystem into a world.
#pragma once

namespace ir {
class World;
class PhysicsSystem;

// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider.
void registerPhysicsClasses();
// Adds a PhysicsSystem to the world if it has none; returns it.
PhysicsSystem& installPhysics(World& world);
}  // namespace ir
