// Ray casts, sphere casts, overlaps and swept points against the simulated scene.
#include <cmath>
#include <limits>

#include "tests/physics/physics_fixture.h"

namespace ir::test {
namespace {

// Checks what ray casts, sphere casts, overlaps and swept points report against small scenes of
// boxes, triggers and one kinematic body. Each test creates its colliders and queries them at
// once, with no physics step in between, so a query has to see objects made moments before.
// Triggers are passed over unless the caller asks for them.
TEST_F(PhysicsTest, RaycastCases) {
    box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Object& wall = box("Wall", {0, 1, 5}, {4, 2, 0.5f});
    wall.setLayer(2);
    trigger("Zone", {0, 1, 2}, {4, 2, 1});
    struct Case {
        const char* name;
        glm::vec3 origin, dir;
        float maxDistance;
        uint32_t mask;
        const char* expectObject;  // nullptr: no hit
        float distance;
    };
    const float inf = Physics::kInfinity;
    // Distances are in world units even when the direction is not unit length: {0, -2, 0} from y =
    // 5 still gives 5. The wall is centred on z = 5 and 0.5 deep, so its near face is at 4.75.
    const Case cases[] = {
        {"down onto the floor", {1, 5, 1}, {0, -2, 0}, inf, kAllLayers, "Floor", 5},
        {"through the trigger to the wall", {0, 1, 0}, {0, 0, 1}, inf, kAllLayers, "Wall", 4.75f},
        {"wall masked out", {0, 1, 0}, {0, 0, 1}, inf, ~(1u << 2), nullptr, 0},
        {"too short", {1, 5, 1}, {0, -1, 0}, 4.9f, kAllLayers, nullptr, 0},
        {"only the wall's layer", {1, 5, 1}, {0, -1, 0}, inf, 1u << 2, nullptr, 0},
        {"up into nothing", {1, 5, 1}, {0, 1, 0}, inf, kAllLayers, nullptr, 0},
    };
    for (auto& c : cases) {
        RaycastHit hit;
        bool got = Physics::raycast(world, c.origin, c.dir, hit, c.maxDistance, c.mask);
        EXPECT_EQ(got, c.expectObject != nullptr) << c.name;
        // A miss leaves nothing to compare, and an unexpected hit has a null expected name,
        // already reported by the check above.
        if (!got || !c.expectObject) continue;
        EXPECT_EQ(hit.object().name(), c.expectObject) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.name;
        EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.dir) * c.distance)), 0.0f, 1e-3f) << c.name;
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(world, {1, 5, 1}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    // The floor was built with mass 0, so it has no Rigidbody to report.
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

TEST_F(PhysicsTest, RaycastSeesBodiesCreatedThisFrameAndTheChildItHit) {
    Object& body = world.createObject("Body");
    body.transform().setPosition({0, 0, 10});
    body.addComponent<Rigidbody>().isKinematic = true;
    body.addComponent<SphereCollider>().radius = 0.5f;
    Object& arm = world.createObject("Arm", &body.transform());
    arm.transform().setLocalPosition({3, 0, 0});
    arm.addComponent<BoxCollider>().size = {1, 1, 1};
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(world, {3, 0, 0}, {0, 0, 1}, hit));
    // The arm has no Rigidbody of its own. The hit names the child whose collider was struck, but
    // the body it belongs to is the parent's.
    EXPECT_EQ(&hit.object(), &arm);
    EXPECT_EQ(hit.rigidbody(), body.getComponent<Rigidbody>());
    // The arm's local x of 3 puts it at (3, 0, 10), and half its depth brings the face to 9.5.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    ASSERT_TRUE(Physics::raycast(world, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(&hit.object(), &body);
}

TEST_F(PhysicsTest, RaycastAllSphereCastOverlapAndSweep) {
    box("Near", {0, 0, 3}, {1, 1, 1});
    box("Far", {0, 0, 6}, {1, 1, 1});
    trigger("Zone", {0, 0, 4.5f}, {1, 1, 1});
    auto all = Physics::raycastAll(world, {0, 0, 0}, {0, 0, 1});
    // Zone spans z 4 to 5, right between the boxes, yet is not counted. The checks below need the
    // nearer hit first.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].object().name(), "Near");
    EXPECT_EQ(all[1].object().name(), "Far");

    RaycastHit hit;
    // Near's side is at x = 0.5, 0.4 away from the sphere's centre line: within the radius of 0.5,
    // but a thin ray along the same line misses.
    ASSERT_TRUE(
        Physics::sphereCast(world, {0.9f, 0, 0}, 0.5f, {0, 0, 1}, hit));  // grazes Near's edge
    EXPECT_EQ(hit.object().name(), "Near");
    EXPECT_FALSE(Physics::raycast(world, {0.9f, 0, 0}, {0, 0, 1}));

    // The sphere reaches from z = 3.3 to 5.7, which overlaps Near (ends at 3.5) and Far (starts at
    // 5.5) by 0.2 each. Passing true as the last argument adds Zone.
    auto solid = Physics::overlapSphere(world, {0, 0, 4.5f}, 1.2f);
    ASSERT_EQ(solid.size(), 2u);
    EXPECT_EQ(solid[0]->object().name(), "Near");
    EXPECT_EQ(Physics::overlapSphere(world, {0, 0, 4.5f}, 1.2f, kAllLayers, true).size(), 3u);
    EXPECT_TRUE(Physics::overlapSphere(world, {0, 5, 0}, 1).empty());

    // Near's front face is at z = 2.5, so a sweep to 2.7 crosses it and one to 2.4 stops short.
    ASSERT_TRUE(Physics::sweepPoint(world, {0, 0, 0}, {0, 0, 2.7f}, hit));
    EXPECT_EQ(hit.object().name(), "Near");
    EXPECT_NEAR(hit.point.z, 2.5f, 1e-3f);
    EXPECT_FALSE(Physics::sweepPoint(world, {0, 0, 0}, {0, 0, 2.4f}, hit));
    EXPECT_TRUE(Physics::linecast(world, {0, 0, 0}, {0, 0, 7}));
}

TEST_F(PhysicsTest, BadQueryInputsHitNothingAndWarn) {
    // Without solid ground below, the downward queries would miss even with valid input.
    ground();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Physics::raycast(world, {0, 5, 0}, {0, 0, 0}));
    EXPECT_FALSE(Physics::raycast(world, {nan, 5, 0}, {0, -1, 0}));
    EXPECT_FALSE(Physics::raycast(world, {0, 5, 0}, {0, -1, 0}, nan));
    RaycastHit hit;
    EXPECT_FALSE(Physics::sphereCast(world, {0, 5, 0}, -1, {0, -1, 0}, hit));
    EXPECT_TRUE(
        Physics::overlapSphere(world, {0, 0, 0}, std::numeric_limits<float>::infinity()).empty());
    // One warning for each rejected call: zero direction, NaN origin, NaN distance, negative
    // radius and infinite radius.
    EXPECT_EQ(logs.count(LogLevel::Warning, "Physics::"), 5);
}

}  // namespace
}  // namespace ir::test
