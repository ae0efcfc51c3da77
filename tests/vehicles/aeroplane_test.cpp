// The aeroplane through the real physics step: take-off past stall speed, climbing with pitch,
// turning with roll, no lift below stall speed, the user control, and a missing body.
#include <gtest/gtest.h>

#include "tests/vehicles/vehicle_fixture.h"

namespace ir::test {
namespace {

using namespace vehicle_input;

class Flight : public VehicleTest {
protected:
    Flight() { ground(); }
    float height(const AeroplaneController& p) const { return p.transform().position().y; }
};

TEST_F(Flight, TakesOffFromTheRunwayPastStallSpeedAndClimbsWithPitch) {
    auto& p = aeroplane();
    runFor(1);
    ASSERT_TRUE(p.isGrounded()) << "rests on its gear";
    const float restHeight = height(p);
    EXPECT_GT(uprightness(p.object()), 0.99f);

    input(world).setButtonDown(kThrottleUp);
    input(world).setAxis(kPitch, 0.6f);  // the pilot holds the stick back all along the run
    bool airborneBelowStall = false;
    double liftOff = runUntil(30, [&] {
        if (!p.isGrounded() && p.forwardSpeed() < p.stallSpeed) airborneBelowStall = true;
        return height(p) > restHeight + 5;
    });
    EXPECT_FALSE(airborneBelowStall);
    EXPECT_LT(liftOff, 20) << "speed " << p.forwardSpeed();
    EXPECT_GT(p.forwardSpeed(), p.stallSpeed);
    EXPECT_NEAR(p.throttle(), 1, 1e-4);

    // Hold a 15 degree climb the way a pilot (or the autopilot) does: stick by attitude.
    auto holdPitch = [&](float degrees, double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            float nose = glm::degrees(std::asin(p.transform().forward().y));
            input(world).setAxis(kPitch, std::clamp((degrees - nose) / 10.0f, -1.0f, 1.0f));
            step();
        }
    };
    float h0 = height(p);
    holdPitch(15, 8);
    EXPECT_GT(height(p), h0 + 60) << "climbing";
    EXPECT_GT(p.forwardSpeed(), p.liftSpeed) << "full throttle keeps a 15 degree climb going";
    EXPECT_GT(uprightness(p.object()), 0.9f);

    // Level flight: the plane holds its height and settles near its top speed.
    holdPitch(0, 3);
    float h1 = height(p);
    holdPitch(0, 15);
    EXPECT_NEAR(height(p), h1, 40);
    EXPECT_GT(p.forwardSpeed(), p.maxSpeed * 0.85f);
    EXPECT_LT(p.forwardSpeed(), p.maxSpeed * 1.1f);
}

// Counts the contacts the aeroplane's colliders make (the gear makes none: it is rays).
class ContactCounter : public Behaviour {
    IR_COMPONENT(ContactCounter)
public:
    int contacts = 0;
    float fastest = 0;
    void onCollisionEnter(const Collision& c) override {
        ++contacts;
        fastest = std::max(fastest, glm::length(c.relativeVelocity));
    }
    static void reflect(Reflector<ContactCounter>&) {}
};

TEST_F(Flight, LandsOnItsWheelsAndBrakesToAStop) {
    auto& p = aeroplane({0, 25, 0});
    auto& contacts = p.object().addComponent<ContactCounter>();
    p.getComponent<Rigidbody>()->setVelocity({0, -1, 38});
    p.SetThrottle(0.25f);
    // Approach: a sink rate held by nose attitude, the way a pilot (or the autopilot) flies it,
    // flaring to a gentle sink over the last metres.
    double t = 0;
    for (; t < 40 && !p.isGrounded(); t += kFrame) {
        float sink = p.getComponent<Rigidbody>()->velocity().y;
        float wantSink = p.altitude() > 3 ? -2.5f : -0.6f;
        float nose = glm::degrees(std::asin(p.transform().forward().y));
        float wantNose = std::clamp(-1.0f + (wantSink - sink) * 3.0f, -8.0f, 10.0f);
        p.Move(0, std::clamp((wantNose - nose) / 8.0f, -1.0f, 1.0f), 0, 0, false);
        step();
    }
    ASSERT_TRUE(p.isGrounded()) << "touched down";
    EXPECT_LT(p.forwardSpeed(), 45) << "slow enough to survive the touchdown";
    p.SetThrottle(0);
    for (int i = 0; i < 60 * 20 && p.forwardSpeed() > 0.5f; ++i) {
        p.Move(0, 0, 0, 0, true);
        step();
    }
    EXPECT_LT(p.forwardSpeed(), 0.5f) << "wheel brakes stop it";
    EXPECT_GT(uprightness(p.object()), 0.97f);
    EXPECT_EQ(contacts.contacts, 0) << "only the wheels touched the runway; fastest " << contacts.fastest;
}

// A landing zone takes the controls (the controller off) a few metres up: the plane drops onto
// the runway at several metres a second. The gear takes the blow and it rolls on its wheels,
// not on its belly with the wheels sunk under the ground.
TEST_F(Flight, HardTouchdownWithTheControlsTakenEndsOnTheWheels) {
    auto& p = aeroplane({0, 5, 0});
    runFor(0.05);
    p.getComponent<Rigidbody>()->setVelocity({0, -3, 33});
    p.setEnabled(false);
    runFor(3);
    EXPECT_TRUE(p.isGrounded()) << "on its wheels";
    EXPECT_GT(height(p), -0.2f) << "the gear holds the plane up at its resting height";
    EXPECT_GT(uprightness(p.object()), 0.97f);
}

TEST_F(Flight, StaysOnTheRunwayBelowStallSpeed) {
    auto& p = aeroplane();
    p.SetThrottle(1);
    float maxHeight = 0;
    runFor(1);
    float rest = height(p);
    for (int i = 0; i < 600 && p.forwardSpeed() < p.stallSpeed - 1; ++i) {
        p.Move(0, 1, 0, 0, false);  // full back stick
        step();
        maxHeight = std::max(maxHeight, height(p) - rest);
    }
    EXPECT_GT(p.forwardSpeed(), p.stallSpeed - 2) << "it did get going";
    EXPECT_LT(maxHeight, 0.5f);
}

TEST_F(Flight, TaxisAndSteersOnTheRunwayWithTheStick) {
    auto& p = aeroplane();
    p.SetThrottle(0.3f);
    input(world).setAxis(kHorizontal, 1);  // joystick only: no rudder on the panel
    float yaw0 = yaw(p.object());
    runFor(4);
    EXPECT_TRUE(p.isGrounded());
    EXPECT_GT(yaw(p.object()) - yaw0, 20) << "turns right on its nose wheel";
    EXPECT_GT(uprightness(p.object()), 0.98f) << "no roll on the ground";
}

TEST_F(Flight, RollBanksAndTurnsTheAeroplane) {
    auto& p = aeroplane({0, 300, 0});
    p.getComponent<Rigidbody>()->setVelocity({0, 0, 50});
    p.SetThrottle(0.8f);
    step();
    float yaw0 = yaw(p.object());
    for (int i = 0; i < 60; ++i) {
        p.Move(1, 0, 0, 0, false);
        step();
    }
    EXPECT_LT(p.transform().right().y, -0.3f) << "right wing down";
    for (int i = 0; i < 120; ++i) {
        p.Move(0, 0.3f, 0, 0, false);
        step();
    }
    EXPECT_GT(yaw(p.object()) - yaw0, 15) << "a banked plane turns right";
    // Wings level out by themselves when the stick is let go.
    for (int i = 0; i < 600; ++i) {
        p.Move(0, 0, 0, 0, false);
        step();
    }
    EXPECT_GT(p.transform().right().y, -0.1f);
}

// A short pull-up and then hands off: the nose holds for a moment, eases back to the horizon
// within a few seconds and the climb stops, instead of a climb that goes on for ever.
TEST_F(Flight, ShortPullUpThenNoInputReturnsToLevelFlight) {
    auto& p = aeroplane({0, 300, 0});
    auto& rb = *p.getComponent<Rigidbody>();
    rb.setVelocity({0, 0, 55});
    p.SetThrottle(0.7f);
    auto nose = [&] { return glm::degrees(std::asin(p.transform().forward().y)); };
    runFor(0.5);
    input(world).setAxis(kPitch, 1);  // the up key for 0.6 s
    runFor(0.6);
    input(world).setAxis(kPitch, 0);
    const float pulledTo = nose();
    ASSERT_GT(pulledTo, 12) << "the pull-up raised the nose";
    runFor(0.3);
    EXPECT_GT(nose(), pulledTo * 0.7f) << "the attitude holds when the stick is let go";
    runFor(5);
    EXPECT_LT(std::abs(nose()), pulledTo * 0.35f) << "the nose eased back towards the horizon";
    const float h = height(p);
    runFor(6);
    EXPECT_LT(std::abs(nose()), 3);
    EXPECT_LT(std::abs(height(p) - h), 25) << "the climb stopped; vertical speed " << rb.velocity().y;
    EXPECT_LT(std::abs(rb.velocity().y), 2.5f);
    EXPECT_GT(p.forwardSpeed(), p.liftSpeed) << "still flying";
}

TEST_F(Flight, StalledAeroplaneSinksAndDropsItsNose) {
    auto& p = aeroplane({0, 400, 0});
    p.getComponent<Rigidbody>()->setVelocity({0, 0, 12});
    p.SetThrottle(0);
    float h0 = height(p);
    runFor(3);
    EXPECT_LT(height(p), h0 - 20);
    EXPECT_LT(p.transform().forward().y, -0.05f);
}

TEST_F(Flight, UserControlFeedsTheControllerAndDisablingItCentresTheControls) {
    auto& p = aeroplane();
    auto& uc = *p.getComponent<AeroplaneUserControl>();
    input(world).setAxis(kHorizontal, 0.5f);
    input(world).setAxis(kPitch, -0.25f);
    input(world).setAxis(kVertical, 1);  // the robot's walk axis (W/S) never reaches the elevator
    input(world).setAxis(kYaw, 1);
    input(world).setButtonDown(kThrottleUp);
    step();
    EXPECT_FLOAT_EQ(p.rollInput(), 0.5f);
    EXPECT_FLOAT_EQ(p.pitchInput(), -0.25f);
    EXPECT_FLOAT_EQ(p.yawInput(), 1);
    uc.invertPitch = true;
    step();
    EXPECT_FLOAT_EQ(p.pitchInput(), 0.25f);
    runFor(1);
    float thr = p.throttle();
    EXPECT_GT(thr, 0.3f);
    uc.setEnabled(false);
    EXPECT_EQ(p.rollInput(), 0);
    EXPECT_EQ(p.pitchInput(), 0);
    runFor(1);
    EXPECT_FLOAT_EQ(p.throttle(), thr) << "the throttle stays where it was";
    uc.object().sendMessage("SetThrottle", 0.25f);
    EXPECT_FLOAT_EQ(p.throttle(), 0.25f);
}

// The keys of the shipped binding table as they reach the aeroplane: the keys that open the
// throttle never lift the nose, the pitch keys leave the throttle alone, A and D roll and yaw.
TEST_F(Flight, EachKeyOfTheUserControlMovesOneControl) {
    struct Case {
        const char* key;
        float pitch, roll, yaw;
        int throttle;  // direction the throttle moves
    } cases[] = {{"w", 0, 0, 0, +1},  {"s", 0, 0, 0, -1},  {"up", 1, 0, 0, 0},
                 {"down", -1, 0, 0, 0}, {"left", 0, -1, 0, 0}, {"a", 0, -1, -1, 0},
                 {"q", 0, 0, -1, 0}};
    auto& p = aeroplane();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        p.SetThrottle(0.5f);
        input(world).keyDown(c.key);
        step();
        EXPECT_FLOAT_EQ(p.pitchInput(), c.pitch);
        EXPECT_FLOAT_EQ(p.rollInput(), c.roll);
        EXPECT_FLOAT_EQ(p.yawInput(), c.yaw);
        runFor(0.5);
        const float moved = p.throttle() - 0.5f;
        if (c.throttle == 0) EXPECT_NEAR(moved, 0, 1e-4);
        else EXPECT_GT(moved * float(c.throttle), 0.1f);
        input(world).keyUp(c.key);
        step();
    }
}

TEST_F(Flight, MissingBodyIsLoggedOnceAndTheControllerWorksOnceGivenOne) {
    auto& p = aeroplane({0, 0, 0}, false);
    p.SetThrottle(1);
    runFor(1);
    EXPECT_EQ(logs.count(LogLevel::Error, "no Rigidbody set"), 1);
    EXPECT_EQ(p.forwardSpeed(), 0);
    auto& rb = p.object().addComponent<Rigidbody>();
    rb.mass = 1500;
    p.body = &rb;
    runFor(3);
    EXPECT_GT(p.forwardSpeed(), 10);
    EXPECT_EQ(logs.count(LogLevel::Error, "no Rigidbody set"), 1);
}

TEST_F(Flight, ZeroMassBodyIsLoggedOnceAndStaysInert) {
    auto& p = aeroplane();
    p.getComponent<Rigidbody>()->mass = 0;
    p.SetThrottle(1);
    runFor(2);
    EXPECT_EQ(logs.count(LogLevel::Error, "mass is not above 0"), 1);
    EXPECT_LT(std::abs(p.forwardSpeed()), 0.5f);
}

TEST_F(Flight, DisabledControllerGivesNoFlightForces) {
    auto& p = aeroplane({0, 300, 0});
    p.getComponent<Rigidbody>()->setVelocity({0, 0, 50});
    p.SetThrottle(1);
    runFor(1);
    p.setEnabled(false);
    float v0 = p.forwardSpeed();
    runFor(2);
    EXPECT_LT(p.getComponent<Rigidbody>()->velocity().y, -10) << "no lift: it falls";
    EXPECT_NEAR(p.forwardSpeed(), v0, v0 * 0.5f);
}

}  // namespace
}  // namespace ir::test
