// The car driven through the real physics step: top speed, brakes, steering, reverse, the
// control-enable flag, input sources, stability, and cars that cannot be built.
#include <gtest/gtest.h>

#include "tests/vehicles/vehicle_fixture.h"

namespace ir::test {
namespace {

using namespace vehicle_input;

// The constructor lays the ground before a test body runs, so cars made with car() have something
// to stand on from their first step.
class CarDriving : public VehicleTest {
protected:
    CarDriving() { ground(); }
    void release() { input(world).releaseAll(); }
};

TEST_F(CarDriving, FullThrottleReachesTopSpeedThenBrakesStopIt) {
    auto& c = car();
    input(world).setButtonDown(kAccelerate);
    // The 25 s limit lies above the 20 s bound below, so a car that never gets to 97 % of its top
    // speed runs out the limit and fails there.
    double t = runUntil(25, [&] { return c.currentSpeed() >= c.topSpeed * 0.97f; });
    EXPECT_LT(t, 20) << "0 to top speed should take well under 20 s; speed " << c.currentSpeed();
    EXPECT_GT(t, 5) << "a road car, not a rocket";
    runFor(3);  // held at top speed: no overshoot, no hunting
    // The band is relative: with a topSpeed of 200, the speed must lie between 194 and 206.
    EXPECT_NEAR(c.currentSpeed(), c.topSpeed, c.topSpeed * 0.03f);
    EXPECT_GT(uprightness(c.object()), 0.98f);
    EXPECT_EQ(c.groundedWheels(), 4);

    release();
    input(world).setButtonDown(kBrake);
    // The car has driven straight along +z, so the change in z is its stopping distance. Time and
    // distance are bounded apart, so a car that stops in time but slides too far still fails.
    double z0 = c.transform().position().z;
    double stop = runUntil(12, [&] { return c.currentSpeed() < 1; });
    EXPECT_LT(stop, 7) << "brakes from " << c.topSpeed << " km/h";
    double distance = c.transform().position().z - z0;
    EXPECT_GT(distance, 40);   // about 0.8 g or less: not an instant stop
    EXPECT_LT(distance, 160);
    EXPECT_GT(uprightness(c.object()), 0.98f);
}

TEST_F(CarDriving, SteeringTurnsTheCarTheWayAsked) {
    // The sign does three jobs: it places the car, gives the steering input and normalises the
    // result. For -1 the car starts at x = -50 and a turn of -45 degrees gives -45 * -1 = 45,
    // which passes.
    for (float side : {1.0f, -1.0f}) {
        auto& c = car({side * 50, 0, 0});
        c.Move(0, 1, 0, false);
        runUntil(6, [&] {
            // The condition is also the driver: each check gives full throttle again through Move
            // before it reads the speed.
            c.Move(0, 1, 0, false);
            return c.currentSpeed() > 40;
        });
        float yaw0 = yaw(c.object());
        for (int i = 0; i < 120; ++i) {
            c.Move(side, 0.3f, 0, false);
            step();
        }
        float turned = yaw(c.object()) - yaw0;
        EXPECT_GT(turned * side, 30) << "side " << side;
        EXPECT_GT(uprightness(c.object()), 0.95f);
        // The car is removed and one step run before the other side's car is made, so the second
        // run does not share the world with the first car.
        world.destroy(c.object());
        step();
    }
}

TEST_F(CarDriving, ClearedControlFlagIgnoresInputAndCoasts) {
    auto& c = car();
    input(world).setButtonDown(kAccelerate);
    runUntil(10, [&] { return c.currentSpeed() > 60; });
    // The accelerator is still held here, and the handbrake and steering are added below. The flag
    // alone must keep all three from the car.
    c.controlEnabled = false;
    float v0 = c.currentSpeed();
    input(world).setButtonDown(kHandbrake);
    input(world).setAxis(kSteer, 1);
    float yaw0 = yaw(c.object());
    runFor(2);
    EXPECT_LT(c.currentSpeed(), v0) << "no engine";
    // From 60 km/h the car must still do more than 48 after 2 s, which leaves room for rolling
    // losses but not for a working handbrake.
    EXPECT_GT(c.currentSpeed(), v0 * 0.8f) << "no brakes: it rolls on";
    EXPECT_NEAR(yaw(c.object()), yaw0, 2) << "no steering";
    // The stored inputs must read as zero too, not keep the values from the moment control was
    // taken away.
    EXPECT_EQ(c.accelInput(), 0);
    EXPECT_FALSE(c.handbrakeInput());

    c.controlEnabled = true;
    // Accelerator, handbrake and steering are still held from above. They are let go so that the
    // stop below is the work of the brake button alone.
    release();
    input(world).setButtonDown(kBrake);
    runUntil(10, [&] { return c.currentSpeed() < 1; });
    EXPECT_LT(c.currentSpeed(), 1) << "control given back";
}

TEST_F(CarDriving, OnlyTheCarGivenControlAnswersTheSharedInput) {
    // Both cars read the same world input and differ in the flag alone. This one is never switched
    // on here, so car() has to hand out cars with control already enabled.
    auto& driven = car({0, 0, 0});
    auto& waiting = car({20, 0, 0});
    waiting.controlEnabled = false;  // the default: not given to the player yet
    input(world).setButtonDown(kAccelerate);
    runFor(3);
    EXPECT_GT(driven.currentSpeed(), 20);
    EXPECT_LT(waiting.currentSpeed(), 0.5f);
}

TEST_F(CarDriving, AStandingCarWithControlClearedStaysPut) {
    auto& c = car();
    c.controlEnabled = false;
    input(world).setButtonDown(kAccelerate);
    runFor(3);
    EXPECT_LT(c.currentSpeed(), 0.5f);
    EXPECT_NEAR(c.transform().position().z, 0, 0.05);
}

TEST_F(CarDriving, EveryInputSourceDrivesTheCar) {
    struct Source {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the world is
        // passed in instead.
        void (*press)(World&);
    };
    const Source sources[] = {
        {"Accelerate button", [](World& w) { input(w).setButtonDown(kAccelerate); }},
        {"Pedal axis", [](World& w) { input(w).setAxis(kPedal, 1); }},
        {"up key", [](World& w) { input(w).keyDown("up"); }},
        {"w key", [](World& w) { input(w).keyDown("w"); }},
    };
    float x = 0;
    for (const auto& s : sources) {
        auto& c = car({x, 0, 0});
        // Each source gets its own car on a fresh spot, at x = 0, 20, 40 and 60.
        x += 20;
        s.press(world);
        runFor(3);
        // The signed forward speed is used so that a source which drives the car backwards fails.
        EXPECT_GT(c.forwardSpeed(), 20) << s.name;
        release();
        // Both keys are let go whichever source was pressed. One left held would drive the next
        // car and hide a source that does nothing.
        input(world).keyUp("up");
        input(world).keyUp("w");
        world.destroy(c.object());
        step();
    }
}

TEST_F(CarDriving, BrakeHeldAtAStandstillReversesUpToReverseSpeed) {
    auto& c = car();
    input(world).setButtonDown(kBrake);
    runFor(8);
    // Reversing gives a negative speed, so the two checks form a band: with a reverseSpeed of 30
    // it runs from -31.5 to -24.
    EXPECT_LT(c.forwardSpeed(), -c.reverseSpeed * 0.8f);
    EXPECT_GT(c.forwardSpeed(), -c.reverseSpeed * 1.05f);
    EXPECT_LT(c.transform().position().z, -5);
}

// What the brake does depends on where the press began: begun in motion it stops the car and holds
// it, begun at a standstill it reverses.
TEST_F(CarDriving, BrakeHeldFromMotionStopsTheCarAndPressedAgainReverses) {
    auto& c = car();
    input(world).setButtonDown(kAccelerate);
    runFor(3);
    input(world).setButtonUp(kAccelerate);
    input(world).setButtonDown(kBrake);
    runFor(6);  // stopped within about 2 s, then held
    EXPECT_LT(std::abs(c.forwardSpeed()), 0.5f) << "a held brake keeps the car standing (in a parking bay)";
    const float stoppedAt = c.transform().position().z;
    input(world).setButtonUp(kBrake);
    // The button stays up for several frames, so that the controller can see the release and take
    // the next press as a new one.
    runFor(0.1f);
    input(world).setButtonDown(kBrake);
    runFor(2);
    EXPECT_LT(c.forwardSpeed(), -5) << "a fresh press at a standstill reverses";
    EXPECT_LT(c.transform().position().z, stoppedAt - 1);
}

TEST_F(CarDriving, RestsStillAndUprightWithoutInput) {
    auto& c = car();
    runFor(5);
    // One distance covers both sideways drift and sinking or hopping, measured from the resting
    // height of 0.05.
    EXPECT_LT(glm::length(c.transform().position() - glm::vec3(0, 0.05f, 0)), 0.15f);
    EXPECT_GT(uprightness(c.object()), 0.995f);
    EXPECT_EQ(c.groundedWheels(), 4);
    EXPECT_LT(c.currentSpeed(), 0.2f);
}

TEST_F(CarDriving, FullLockAtTopSpeedDoesNotRollTheCar) {
    auto& c = car();
    input(world).setButtonDown(kAccelerate);
    runUntil(25, [&] { return c.currentSpeed() >= c.topSpeed * 0.95f; });
    float minUp = 1;
    for (int i = 0; i < 240; ++i) {
        // Two seconds of full lock one way are followed by two the other, with the accelerator
        // still held. The swing from lock to lock loads the car harder than a steady turn.
        input(world).setAxis(kSteer, i < 120 ? 1.0f : -1.0f);
        step();
        minUp = std::min(minUp, uprightness(c.object()));
    }
    // The lowest value is kept because a car that tips over may be set back on its wheels before
    // the loop ends, and the final value would then hide it.
    EXPECT_GT(minUp, 0.9f);
    EXPECT_GE(c.groundedWheels(), 3);
}

// The handbrake is judged by its effect: with the accelerator let go, it must bring the car from
// above 50 to below 1 within 10 s.
TEST_F(CarDriving, HandbrakeLocksTheRearWheels) {
    auto& c = car();
    input(world).setButtonDown(kAccelerate);
    runUntil(10, [&] { return c.currentSpeed() > 50; });
    release();
    input(world).setButtonDown(kHandbrake);
    runUntil(10, [&] { return c.currentSpeed() < 1; });
    EXPECT_LT(c.currentSpeed(), 1);
}

TEST_F(CarDriving, ACapsizedCarIsSetBackOnItsWheels) {
    auto& c = car({0, 2, 0});
    c.transform().setEulerAngles({0, 30, 180});  // on its roof, heading 30 degrees
    // The car must still lie on its roof after the first second, because righting waits for
    // autoRightDelay. The 3 s that follow have to cover the rest of the delay and the righting
    // itself.
    runFor(1);
    EXPECT_LT(uprightness(c.object()), -0.9f);
    runFor(3);
    EXPECT_GT(uprightness(c.object()), 0.99f);
    EXPECT_NEAR(yaw(c.object()), 30, 3) << "keeps its heading";
    EXPECT_EQ(c.groundedWheels(), 4);
    c.autoRightDelay = 0;  // off: a capsized car stays as it is
    c.transform().setEulerAngles({0, 0, 180});
    // As long as the 1 s and 3 s above together, in which the car was righted, so staying capsized
    // now is down to the zero delay.
    runFor(4);
    EXPECT_LT(uprightness(c.object()), -0.9f);
}

TEST_F(CarDriving, AHiddenCarPlacedElsewhereDrivesOnWhenShownAgain) {
    // The robot/car transformation hides the car and brings it back where the robot stood.
    auto& c = car();
    input(world).setButtonDown(kAccelerate);
    runFor(2);
    c.object().setActive(false);
    runFor(1);
    // The car is moved while hidden. Once shown, its body must start from this pose and not pull
    // the car back to where it was hidden.
    c.transform().setPositionAndRotation({50, 0.05f, 50}, quatFromEuler({0, 90, 0}));
    c.object().setActive(true);
    step();
    EXPECT_NEAR(c.transform().position().x, 50, 0.5);
    runFor(3);
    EXPECT_GT(c.forwardSpeed(), 20);
    EXPECT_GT(c.transform().position().x, 55) << "drives off along its new heading";
    // With a yaw of 90 degrees forward is +x, so z has to stay near 50. The accelerator has been
    // held since before the car was hidden.
    EXPECT_NEAR(c.transform().position().z, 50, 1);
    EXPECT_EQ(c.groundedWheels(), 4);
}

TEST_F(CarDriving, ACopyOfACarTemplateDrivesOnItsOwnWheels) {
    auto& tmpl = car({0, 0, 0}).object();
    // glm takes w first, so this is the identity rotation and the copy faces +z.
    auto& copy = world.instantiate(tmpl, {20, 0.05f, 0}, glm::quat(1, 0, 0, 0));
    auto& c = *copy.getComponent<CarController>();
    ASSERT_EQ(c.wheels.size(), 4u);
    for (auto& w : c.wheels) {
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->transform().isChildOf(copy.transform())) << "wheels remapped to the copy";
    }
    // Cleared after the copy is made, so that the copy keeps control enabled and the template
    // alone ignores the shared accelerator.
    tmpl.getComponent<CarController>()->controlEnabled = false;
    input(world).setButtonDown(kAccelerate);
    runFor(3);
    EXPECT_GT(c.forwardSpeed(), 20);
    EXPECT_LT(tmpl.getComponent<CarController>()->currentSpeed(), 0.5f) << "the original is untouched";
    // Wheel 0 sits 0.8 to the side of the car's centre, and driving along z leaves x alone, so
    // 19.2 is expected. A wheel still tied to the template would be near -0.8.
    EXPECT_NEAR(c.wheels[0]->transform().position().x, 20 - 0.8f, 0.05) << "wheels follow the copy";
}

class BrokenCar : public VehicleTest {};

TEST_F(BrokenCar, IsLoggedOnceAndStaysInert) {
    ground();
    // One way to spoil a car, with the text its error must contain. The first four settings go
    // into building the car; emptyWheel is applied afterwards.
    struct Case {
        const char* name;
        int wheels;
        float mass;
        bool withBody;
        bool emptyWheel;
        const char* log;
    };
    const Case cases[] = {
        {"no wheels", 0, 1200, true, false, "needs 4 wheels"},
        {"three wheels", 3, 1200, true, false, "needs 4 wheels"},
        {"unset wheel", 4, 1200, true, true, "wheel 1 is missing"},
        {"zero mass", 4, 0, true, false, "mass is not above 0"},
        {"no rigid body", 4, 1200, false, false, "no Rigidbody"},
        {"zero wheel radius", 4, 1200, true, false, "wheel settings refused"},
    };
    float x = 0;
    for (const auto& k : cases) {
        // Cleared for each case, so that the counts below belong to this car alone.
        logs.clear();
        auto& c = car({x, 0, 0}, k.wheels, k.mass, k.withBody);
        x += 20;
        // This fault and the next are put in after car() returns but before the first step, so the
        // controller has to check its setup once stepping begins, not while it is being built.
        if (k.emptyWheel) c.wheels[1].reset();
        // The string_view compares the text; two plain char pointers would be compared by address.
        if (std::string_view(k.name) == "zero wheel radius") c.wheelRadius = 0;
        input(world).setButtonDown(kAccelerate);
        runFor(1);
        EXPECT_TRUE(c.isInert()) << k.name;
        // Exactly one error after a whole second of stepping: the fault must be reported, but not
        // again on later steps.
        EXPECT_EQ(logs.count(LogLevel::Error, k.log), 1) << k.name;
        EXPECT_LT(c.currentSpeed(), 0.5f) << k.name;
        EXPECT_LE(logs.count(LogLevel::Warning), 4) << k.name << ": at most one per wheel, not one per step";
        input(world).releaseAll();
        world.destroy(c.object());
        step();
    }
}

}  // namespace
}  // namespace ir::test
