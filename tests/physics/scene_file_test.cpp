// The physics components named in a scene file, with their fields, simulate as written.
#include "platform/scene/scene.h"
#include "tests/physics/physics_fixture.h"

namespace ir::test {
namespace {

// Builds four objects from inline scene text, lets them simulate for three seconds, then checks
// the fields through the falling Crate's path, the Zone's messages and two downward rays.
TEST_F(PhysicsTest, ComponentsFromASceneFileSimulate) {
    auto& scenes = world.addSubsystem(std::make_unique<SceneManager>(world));
    auto roots = scenes.buildFromText(R"({ "objects": [
        { "name": "Ground", "components": [ { "type": "MeshCollider", "shape": "plane" } ] },
        { "name": "Zone", "position": [0, 2, 0],
          "components": [ { "type": "BoxCollider", "size": [3, 1, 3], "isTrigger": true } ] },
        { "name": "Crate", "position": [0, 6, 0], "layer": 4,
          "components": [ { "type": "Rigidbody", "mass": 3, "drag": 0.1, "freezeRotation": true },
                          { "type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0.5, 0] } ] },
        { "name": "Post", "position": [3, 0, 0],
          "components": [ { "type": "CapsuleCollider", "radius": 0.3, "height": 3, "direction": 1 },
                          { "type": "SphereCollider", "radius": 0.5, "center": [0, 2, 0], "enabled": false } ] }
    ] })", "physics.json");
    ASSERT_EQ(roots.size(), 4u);
    Object* crate = world.find("Crate");
    // Added before the run, since the Crate's fall is what it has to record.
    auto& zoneLog = world.find("Zone")->addComponent<Recorder>();
    runFor(3);
    EXPECT_EQ(crate->getComponent<Rigidbody>()->mass, 3.0f);
    // The box's centre offset of 0.5 less its half height of 0.5 puts its bottom at the object's
    // origin.
    EXPECT_NEAR(crate->transform().position().y, 0.0f, 0.03f);  // its box's bottom on the plane
    // The Zone spans heights 1.5 to 2.5; the Crate's box starts at 6 and rests with its top at 1,
    // clear below.
    EXPECT_EQ(zoneLog.count("triggerEnter Crate"), 1);
    EXPECT_EQ(zoneLog.count("triggerExit Crate"), 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(world, {3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object().name(), "Post");
    // Height 3 about the origin tops out at 1.5, and 5 - 1.5 = 3.5; the sphere would give 2.5.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);  // the capsule's top; the disabled sphere is absent
    // The mask drops bit 4, the Crate's layer, and bit 0, so nothing under the ray may answer.
    EXPECT_FALSE(Physics::raycast(world, {0, 5, 0}, {0, -1, 0}, 10, ~(1u << 4) & ~1u));
}

}  // namespace
}  // namespace ir::test
