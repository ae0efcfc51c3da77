// Bodies under the real fixed step: falling and resting, the four force modes, drag,
// frozen axes and switching kinematic at run time.
#include <cmath>

#include "tests/physics/physics_fixture.h"

namespace ir::test {
namespace {

TEST_F(PhysicsTest, BodyFallsAndRestsOnTheGround) {
    ground();
    Object& crate = box("Crate", {0, 5, 0}, {1, 1, 1}, 2);
    runFor(0.5);
    float fallen = crate.transform().position().y;
    EXPECT_LT(fallen, 5.0f - 0.5f * 9.81f * 0.4f * 0.4f);  // at least 0.4 s of free fall
    runFor(3);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(glm::length(crate.getComponent<Rigidbody>()->velocity()), 0.0f, 0.05f);
    EXPECT_EQ(physics->bodyCount(), 1u);
    EXPECT_EQ(physics->colliderCount(), 2u);
}

TEST_F(PhysicsTest, ForceModesAndMass) {
    Physics::setGravity(world, {0, 0, 0});
    struct Case {
        ForceMode mode;
        float mass;
        float expected;  // forward speed after one step of a push of 10
    };
    const Case cases[] = {
        {ForceMode::VelocityChange, 1, 10}, {ForceMode::VelocityChange, 10, 10},
        {ForceMode::Impulse, 1, 10},        {ForceMode::Impulse, 10, 1},
        {ForceMode::Acceleration, 10, 0.2f},  // 10 m/s² for 0.02 s, whatever the mass
        {ForceMode::Force, 10, 0.02f},        // 10 N on 10 kg for 0.02 s
    };
    std::vector<Rigidbody*> bodies;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Object& o = sphere("Ball" + std::to_string(i), {float(i) * 3, 0, 0}, 0.5f, cases[i].mass);
        bodies.push_back(o.getComponent<Rigidbody>());
    }
    physicsSteps(1);  // the bodies enter the simulation
    for (size_t i = 0; i < std::size(cases); ++i) bodies[i]->addForce({0, 0, 10}, cases[i].mode);
    uint64_t before = physics->stepCount();
    physicsSteps(1);
    ASSERT_EQ(physics->stepCount(), before + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(bodies[i]->velocity().z, cases[i].expected, 1e-4f) << "case " << i;
}

TEST_F(PhysicsTest, ImpulseGivenBeforeTheBodyEntersTheSimulationIsKept) {
    Physics::setGravity(world, {0, 0, 0});
    Object& shot = sphere("Shot", {0, 0, 0}, 0.1f, 2);
    shot.getComponent<Rigidbody>()->addForce({0, 0, 80}, ForceMode::Impulse);
    physicsSteps(1);
    EXPECT_NEAR(shot.getComponent<Rigidbody>()->velocity().z, 40.0f, 1e-3f);
    EXPECT_GT(shot.getComponent<Rigidbody>()->position().z, 0.7f);
}

TEST_F(PhysicsTest, DragSlowsABodyPerSecond) {
    Physics::setGravity(world, {0, 0, 0});
    Object& free = sphere("Free", {0, 0, 0}, 0.5f, 1);
    Object& damped = sphere("Damped", {5, 0, 0}, 0.5f, 1);
    damped.getComponent<Rigidbody>()->drag = 1;
    free.getComponent<Rigidbody>()->setVelocity({0, 0, 10});
    damped.getComponent<Rigidbody>()->setVelocity({0, 0, 10});
    physicsSteps(50);
    EXPECT_NEAR(free.getComponent<Rigidbody>()->velocity().z, 10.0f, 1e-4f);
    // Each 0.02 s step divides by 1 + drag * dt.
    EXPECT_NEAR(damped.getComponent<Rigidbody>()->velocity().z, 10.0f / std::pow(1.02f, 50.0f), 0.01f);
}

// A body drifting slower than its sleep threshold falls asleep and stops; one above it drifts on.
TEST_F(PhysicsTest, SleepThresholdDecidesWhenADriftingBodySleeps) {
    Physics::setGravity(world, {0, 0, 0});
    Object& drifter = sphere("Drifter", {0, 0, 0}, 0.5f, 1);
    Object& sleeper = sphere("Sleeper", {5, 0, 0}, 0.5f, 1);
    sleeper.getComponent<Rigidbody>()->sleepThreshold = 0.5f;
    for (Object* o : {&drifter, &sleeper}) {
        o->getComponent<Rigidbody>()->angularDrag = 0;
        o->getComponent<Rigidbody>()->setVelocity({0, 0, 0.3f});
    }
    physicsSteps(150);  // 3 s: longer than a body must stay slow before it sleeps
    EXPECT_FALSE(drifter.getComponent<Rigidbody>()->isSleeping());
    EXPECT_NEAR(drifter.transform().position().z, 0.9f, 0.01f);
    EXPECT_TRUE(sleeper.getComponent<Rigidbody>()->isSleeping());
    EXPECT_LT(sleeper.transform().position().z, 0.8f);
}

TEST_F(PhysicsTest, FrozenAxesStayPut) {
    ground();
    Object& o = box("Slider", {0, 3, 0}, {1, 1, 1}, 1);
    auto* rb = o.getComponent<Rigidbody>();
    rb->freezePositionY = true;
    rb->freezeRotation = true;
    rb->useGravity = true;
    physicsSteps(1);
    rb->setVelocity({1, 0, 0});
    rb->addTorque({0, 50, 0}, ForceMode::Impulse);
    physicsSteps(25);
    EXPECT_FLOAT_EQ(o.transform().position().y, 3.0f);
    EXPECT_GT(o.transform().position().x, 0.4f);
    EXPECT_NEAR(glm::length(rb->angularVelocity()), 0.0f, 1e-6f);
}

TEST_F(PhysicsTest, KinematicOnAndOffKeepsThePlace) {
    ground();
    Object& o = box("Lift", {0, 4, 0}, {1, 1, 1}, 1);
    auto* rb = o.getComponent<Rigidbody>();
    rb->isKinematic = true;
    physicsSteps(30);
    EXPECT_FLOAT_EQ(o.transform().position().y, 4.0f);  // kinematic: gravity does not move it

    // Moved by its transform, it is found there.
    o.transform().setPosition({2, 4, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(world, {2, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(&hit.object(), &o);

    rb->setKinematic(false);
    physicsSteps(1);
    EXPECT_NEAR(o.transform().position().x, 2.0f, 1e-5f);
    EXPECT_LT(rb->velocity().y, 0.0f);  // started at rest, now falling
    EXPECT_GT(o.transform().position().y, 3.9f);
    physicsSteps(10);
    float y = rb->position().y;  // simulated; the transform shows the pose a step before
    EXPECT_LT(y, 3.9f);

    rb->isKinematic = true;
    physicsSteps(20);
    EXPECT_NEAR(o.transform().position().y, y, 1e-5f);
    EXPECT_NEAR(o.transform().position().x, 2.0f, 1e-4f);
}

TEST_F(PhysicsTest, MovingKinematicBodyPushesADynamicOne) {
    Physics::setGravity(world, {0, 0, 0});
    Object& pusher = box("Pusher", {0, 0, 0}, {1, 1, 1}, 1);
    Object& ball = sphere("Ball", {0, 0, 1.2f}, 0.5f, 1);
    auto* rb = pusher.getComponent<Rigidbody>();
    rb->isKinematic = true;
    physicsSteps(1);
    for (int i = 1; i <= 25; ++i) {
        rb->movePosition({0, 0, 0.04f * float(i)});
        physicsSteps(1);
    }
    EXPECT_NEAR(pusher.transform().position().z, 1.0f, 1e-5f);
    EXPECT_GT(ball.transform().position().z, 1.9f);
    EXPECT_NEAR(rb->velocity().z, 2.0f, 1e-3f);  // 0.04 m per 0.02 s step
}

TEST_F(PhysicsTest, WritingATransformMovesTheBody) {
    Physics::setGravity(world, {0, 0, 0});
    Object& o = sphere("Ball", {0, 0, 0}, 0.5f, 1);
    o.getComponent<Rigidbody>()->setVelocity({1, 0, 0});
    physicsSteps(5);
    o.transform().setPosition({10, 0, 0});
    physicsSteps(1);
    EXPECT_NEAR(o.getComponent<Rigidbody>()->position().x, 10.02f, 1e-4f);  // teleported, velocity kept
    // Drawn between the new place and the step after it, not blended in from the old place.
    EXPECT_GE(o.transform().position().x, 10.0f);
    EXPECT_LE(o.transform().position().x, 10.02f + 1e-4f);
}

}  // namespace
}  // namespace ir::test

namespace ir::test {
namespace {

TEST_F(PhysicsTest, CollidersOfARemovedBodyTurnStatic) {
    for (bool destroy : {false, true}) {
        Object& o = box(destroy ? "Destroyed" : "Disabled", {destroy ? 5.0f : 0.0f, 3, 0}, {1, 1, 1}, 1);
        physicsSteps(10);
        auto* rb = o.getComponent<Rigidbody>();
        float y = rb->position().y;  // it leaves where it was simulated
        EXPECT_LT(y, 3.0f);
        if (destroy) {
            world.destroy(*rb);  // at the end of this frame, after its physics step
            physicsSteps(1);
            y = o.transform().position().y;
        } else {
            rb->setEnabled(false);
        }
        physicsSteps(10);
        EXPECT_FLOAT_EQ(o.transform().position().y, y) << o.name();
        EXPECT_EQ(o.getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(world, {o.transform().position().x, 10, 0}, {0, -1, 0}, hit))
            << o.name();
        EXPECT_EQ(&hit.object(), &o);
        EXPECT_EQ(hit.rigidbody(), nullptr);
    }
    EXPECT_EQ(physics->bodyCount(), 0u);
}

TEST_F(PhysicsTest, ABodyThatComesBackStartsAtRest) {
    Physics::setGravity(world, {0, 0, 0});
    Object& o = sphere("Ball", {0, 0, 0}, 0.5f, 1);
    o.getComponent<Rigidbody>()->setVelocity({0, 0, 5});
    physicsSteps(5);
    o.setActive(false);
    physicsSteps(2);
    o.setActive(true);
    physicsSteps(5);
    EXPECT_NEAR(o.transform().position().z, 0.5f, 1e-4f);  // 5 steps at 5 m/s, then still
    EXPECT_EQ(o.getComponent<Rigidbody>()->velocity(), glm::vec3(0));
}

}  // namespace
}  // namespace ir::test
