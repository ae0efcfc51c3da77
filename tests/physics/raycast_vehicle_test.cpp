// A four-wheeled car on the raycast vehicle: it settles on its suspension, drives forward
// under engine force, turns right for a positive steer and brakes to a stop.
#include <memory>

#include "tests/physics/physics_fixture.h"

namespace ir::test {
namespace {

// Sets up a car on a long static road and drives it through a RaycastVehicle built on the car's
// Rigidbody. Wheels 0 and 1 are at the front and steer, 2 and 3 are at the back and take the
// engine force. Forces, steering and brakes are set once and stay in effect while time runs, so a
// test has to reset them itself.
class VehicleTest : public PhysicsTest {
protected:
    VehicleTest() {
        box("Road", {0, -0.5f, 0}, {400, 1, 400});
        car = &world.createObject("Car");
        car->transform().setPosition({0, 1.0f, 0});
        car->addComponent<BoxCollider>().size = {1.8f, 0.6f, 4};
        auto& rb = car->addComponent<Rigidbody>();
        rb.mass = 1200;
        // Level with the bottom of the 0.6 high box, which reduces roll in turns.
        rb.setCenterOfMass({0, -0.3f, 0});
        vehicle = std::make_unique<RaycastVehicle>(rb);
        for (int i = 0; i < 4; ++i) {
            WheelSettings w;
            // Odd wheels are on the right, the first two in front: i = 2 gives (-0.8, -0.2, -1.4),
            // rear left.
            w.connectionPoint = {i % 2 ? 0.8f : -0.8f, -0.2f, i < 2 ? 1.4f : -1.4f};
            w.isFront = i < 2;
            // The helpers below address wheels by number, so the indices must follow the order of
            // adding.
            EXPECT_EQ(vehicle->addWheel(w), i);
        }
    }
    void engine(float n) {
        for (int i = 2; i < 4; ++i) vehicle->applyEngineForce(i, n);
    }
    void steer(float deg) {
        for (int i = 0; i < 2; ++i) vehicle->setSteering(i, deg);
    }
    Object* car = nullptr;
    std::unique_ptr<RaycastVehicle> vehicle;
};

TEST_F(VehicleTest, SettlesOnFourWheels) {
    runFor(1.5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(vehicle->isGrounded(i)) << i;
        EXPECT_EQ(vehicle->groundCollider(i)->object().name(), "Road");
        EXPECT_NEAR(vehicle->groundPoint(i).y, 0.0f, 1e-3f);
        // The visible wheel sits one radius above the ground.
        EXPECT_NEAR(vehicle->wheelPosition(i).y, 0.35f, 0.02f) << i;
    }
    EXPECT_NEAR(vehicle->speedKmh(), 0.0f, 0.5f);
    // An index with no wheel answers false and logs one warning.
    EXPECT_FALSE(vehicle->isGrounded(7));
    EXPECT_EQ(logs.count(LogLevel::Warning, "no wheel 7"), 1);
}

TEST_F(VehicleTest, DrivesForwardTurnsRightAndBrakes) {
    runFor(1);
    engine(3000);
    runFor(3);
    float z = car->transform().position().z;
    EXPECT_GT(z, 5.0f);
    EXPECT_GT(vehicle->speedKmh(), 15.0f);
    // Still on its line before steering, so the sideways shift checked next comes from the turn.
    EXPECT_NEAR(car->transform().position().x, 0.0f, 0.3f);

    steer(20);
    runFor(1.5);
    EXPECT_GT(car->transform().position().x, 1.0f);  // right of where it was heading
    EXPECT_GT(car->transform().eulerAngles().y, 10.0f);
    // A left turn reported as, say, 340 degrees would pass the lower bound; this one rules it out.
    EXPECT_LT(car->transform().eulerAngles().y, 180.0f);

    steer(0);
    // The engine would otherwise keep pushing against the brakes.
    engine(0);
    for (int i = 0; i < 4; ++i) vehicle->setBrake(i, 4000);
    runFor(4);
    EXPECT_NEAR(vehicle->speedKmh(), 0.0f, 1.0f);
}

TEST_F(VehicleTest, FollowsItsBodyOutOfAndBackIntoTheSimulation) {
    runFor(1);
    car->getComponent<Rigidbody>()->isKinematic = true;  // parked
    runFor(0.5);
    // While the body is kinematic the wheels report no ground, although the car has not left the
    // road.
    EXPECT_FALSE(vehicle->isGrounded(0));
    car->getComponent<Rigidbody>()->isKinematic = false;
    engine(3000);
    runFor(2);
    EXPECT_TRUE(vehicle->isGrounded(0));
    EXPECT_GT(vehicle->speedKmh(), 5.0f);
    world.destroy(*car);
    // Destruction takes effect at the end of a frame, so one must pass first. The vehicle object
    // outlives its body and then reports null and zero speed.
    step(1);
    EXPECT_EQ(vehicle->body(), nullptr);
    EXPECT_EQ(vehicle->speedKmh(), 0.0f);
}

}  // namespace
}  // namespace ir::test
