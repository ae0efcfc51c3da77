// Bad data is logged and skipped, and never reaches Bullet: sizes, placements, velocities
// and meshes without triangles.
#include <cmath>
#include <functional>
#include <limits>

#include "tests/physics/physics_fixture.h"

namespace ir::test {
namespace {

// Both values are needed because they slip past different checks: NaN makes every ordered
// comparison false, so "size <= 0" misses it, while infinity passes "size > 0".
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST_F(PhysicsTest, BadShapesAreSkippedWithAWarning) {
    struct Case {
        const char* name;
        std::function<void(Object&)> add;
        const char* warning;
    };
    // Each row adds one faulty collider and names the text its warning must contain. The bad index
    // row has three points, so 0 to 2 are valid and 7 is not.
    const Case cases[] = {
        {"zero box", [](Object& o) { o.addComponent<BoxCollider>().size = {1, 0, 1}; }, "size must be positive"},
        {"negative box", [](Object& o) { o.addComponent<BoxCollider>().size = {-1, 1, 1}; }, "size must be positive"},
        {"NaN box", [](Object& o) { o.addComponent<BoxCollider>().size = {kNaN, 1, 1}; }, "size must be positive"},
        {"zero sphere", [](Object& o) { o.addComponent<SphereCollider>().radius = 0; }, "radius must be positive"},
        {"infinite capsule", [](Object& o) { o.addComponent<CapsuleCollider>().height = kInf; }, "height must be positive"},
        {"empty mesh", [](Object& o) { o.addComponent<MeshCollider>(); }, "no triangles"},
        {"bad index", [](Object& o) { o.addComponent<MeshCollider>().setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}); }, "out of range"},
        {"unknown shape", [](Object& o) { o.addComponent<MeshCollider>().shape = "teapot"; }, "unknown shape"},
        {"NaN centre", [](Object& o) { o.addComponent<BoxCollider>().center = {0, kNaN, 0}; }, "non-finite"},
    };
    for (auto& c : cases) {
        // Warnings of the row before would otherwise count towards this one.
        logs.clear();
        Object& o = world.createObject(c.name);
        c.add(o);
        physicsSteps(2);
        EXPECT_EQ(logs.count(LogLevel::Warning, c.warning), 1) << c.name;  // once, not every step
        EXPECT_FALSE(o.getComponent<Collider>()->inSimulation()) << c.name;
        world.destroy(o);
        // The step after destroy lets physics drop the collider, so that the count after the loop
        // can reach zero.
        physicsSteps(1);
    }
    EXPECT_EQ(physics->colliderCount(), 0u);
}

TEST_F(PhysicsTest, FixedDataComesBackIntoTheSimulation) {
    Object& o = box("Crate", {0, 0, 0}, {0, 1, 1});
    physicsSteps(1);
    EXPECT_FALSE(o.getComponent<BoxCollider>()->inSimulation());
    // Writing the field is enough: the next step notices the new size and takes the collider in,
    // with no call to announce it.
    o.getComponent<BoxCollider>()->size = {1, 1, 1};
    physicsSteps(1);
    EXPECT_TRUE(o.getComponent<BoxCollider>()->inSimulation());
    EXPECT_TRUE(Physics::raycast(world, {0, 5, 0}, {0, -1, 0}));
}

TEST_F(PhysicsTest, NonFiniteVelocitiesForcesAndPlacementsNeverReachTheSimulation) {
    ground();
    Object& o = box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
    auto* rb = o.getComponent<Rigidbody>();
    physicsSteps(2);
    rb->setVelocity({kNaN, 0, 0});
    rb->setAngularVelocity({0, kInf, 0});
    rb->addForce({0, kNaN, 0}, ForceMode::Impulse);
    rb->movePosition({kInf, 0, 0});
    // The four calls above are each refused with a warning at once, before any step has run.
    EXPECT_EQ(logs.count(LogLevel::Warning, "non-finite"), 4);
    physicsSteps(5);
    EXPECT_TRUE(std::isfinite(o.transform().position().x));

    // The transform accepts the value, so it is caught only when the next step reads the
    // placement.
    o.transform().setPosition({kNaN, 1, 0});  // written from outside
    physicsSteps(1);
    EXPECT_GE(logs.count(LogLevel::Warning, "non-finite placement"), 1);
    o.transform().setPosition({0, 0.5f, 0});
    physicsSteps(5);
    // A finite placement brings the crate back into play: it rests on the ground with its centre
    // at half its height of 1.
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.05f);
    EXPECT_TRUE(std::isfinite(rb->velocity().x));
}

TEST_F(PhysicsTest, BadMassFallsBackToOne) {
    Physics::setGravity(world, {0, 0, 0});
    Object& o = sphere("Ball", {0, 0, 0}, 0.5f, 1);
    o.getComponent<Rigidbody>()->mass = -3;
    // This step takes in the changed mass before the impulse is applied.
    physicsSteps(1);
    o.getComponent<Rigidbody>()->addForce({0, 0, 2}, ForceMode::Impulse);
    physicsSteps(1);
    // An impulse of 2 on the fallback mass of 1 gives 2 m/s; a mass of -3 would have sent the ball
    // backwards.
    EXPECT_NEAR(o.getComponent<Rigidbody>()->velocity().z, 2.0f, 1e-4f);
    EXPECT_EQ(logs.count(LogLevel::Warning, "mass must be positive"), 1);
}

TEST_F(PhysicsTest, MeshColliderOnADynamicBodyIsSkippedButWorksWhenKinematic) {
    Object& o = world.createObject("Ramp");
    auto& rb = o.addComponent<Rigidbody>();
    // Without its collider nothing holds the ramp up, and a fall during the first step would spoil
    // the distance measured below.
    rb.useGravity = false;
    o.addComponent<MeshCollider>().setProceduralShape("box");
    physicsSteps(1);
    EXPECT_EQ(logs.count(LogLevel::Warning, "cannot move with a dynamic body"), 1);
    // A skipped collider is absent from ray queries as well as from contacts.
    EXPECT_FALSE(Physics::raycast(world, {0, 5, 0}, {0, -1, 0}));
    rb.isKinematic = true;
    physicsSteps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(world, {0, 5, 0}, {0, -1, 0}, hit));
    // The ray starts at y = 5 and meets the top of the unit box at 0.5, so it travels 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

}  // namespace
}  // namespace ir::test
