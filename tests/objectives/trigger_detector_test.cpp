// The avatars' trigger detector through the physics step: crashes by speed and by deadly
// obstacles, rings collected once, doors, transformation zones by avatar kind, and the
// landing hint with its distance check (also after the last objective).
#include <gtest/gtest.h>

#include "avatars/player_controller.h"
#include "objectives/trigger_detector.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/third_person.h"
#include "tests/combat/game_fixture.h"

namespace game_test {
namespace {

// Avatars start at the origin with their nose at z 1, and what they are to meet lies ahead on the
// z axis, so a test either launches them at a set speed or moves them straight into a volume. Each
// call of avatar() builds a new one in the same place and makes it the active player, so a test
// that loops over cases destroys the old avatar first.
class Detector : public GameTest {
protected:
    enum class Kind { Plane, Car, Robot };
    // An avatar at the origin with its detector and two child parts; the director's active one.
    objectives::TriggerDetector& avatar(Kind kind) {
        Object& a = object("Avatar", {0, 0, 0}, kind == Kind::Robot ? "CharPlayer" : "Player");
        Rigidbody& rb = body(a, {1, 1, 2});
        object("Body", {0, 0, 0}, "Untagged", &a.transform());
        object("Wings", {0, 0, 0}, "Untagged", &a.transform());
        if (kind == Kind::Plane) {
            // Disabled or not, the component is what sets this avatar apart from the car and the
            // robot.
            auto& p = a.addComponent<AeroplaneController>();
            p.body = &rb;
            p.setEnabled(false);  // its flight forces are not the point: the test sets the speed
        } else if (kind == Kind::Car) {
            a.addComponent<CarController>();
        } else {
            a.addComponent<ThirdPersonUserControl>().setEnabled(false);  // what makes it a robot
            a.addComponent<avatars::PlayerController>().setEnabled(false);
        }
        a.addComponent<AudioSource>().playOnAwake = false;
        auto& d = a.addComponent<objectives::TriggerDetector>();
        d.blast = &effectTemplate("Blast");
        d.destroyedPlane = &effectTemplate("Wreck");
        d.reduceThrottleTxt = &object("ReduceThrottle");
        // Hidden from the start, so that a hint seen later was put up by the detector.
        d.reduceThrottleTxt->setActive(false);
        gm().activePlayer = &a;
        return d;
    }
    void launch(objectives::TriggerDetector& d, float speed) {
        d.getComponent<Rigidbody>()->setVelocity({0, 0, speed});
    }
    // The block is 1 m deep around z, so its near face lies at z - 0.5.
    Object& block(const char* tag, float z) {
        Object& w = object("Block", {0, 0, z}, tag);
        wall(w, {10, 10, 1});
        return w;
    }
    // A crash freezes the body, and that serves as its sign here.
    bool crashed(objectives::TriggerDetector& d) { return d.getComponent<Rigidbody>()->isKinematic; }
};

TEST_F(Detector, AeroplaneCrashesOnAnyContactOnlyAbove45) {
    struct Case {
        float speed;
        bool crash;
    };
    // 45 itself is still survivable; the limit has to be exceeded. The crash goes last because its
    // wreck stays and is not cleared below, so a case after it would count that wreck as well.
    for (const Case& c : {Case{45, false}, Case{46, true}}) {
        SCOPED_TRACE(c.speed);
        auto& d = avatar(Kind::Plane);
        Object& w = block("Untagged", 20);
        step();
        launch(d, c.speed);
        // From the nose at z 1 to the near face at 19.5 is 18.5 m, about 0.4 s at either speed.
        runFor(0.6);
        EXPECT_EQ(crashed(d), c.crash);
        EXPECT_EQ(count("Blast"), int(c.crash));
        EXPECT_EQ(count("Wreck"), int(c.crash)) << "the wreck of the aeroplane stays";
        EXPECT_EQ(d.transform().child(0).object().activeSelf(), !c.crash);
        // This ends 3.1 s after launch and about 2.7 s after the crash: late enough for the blast
        // to be gone, too early for the loss. The 0.5 s further down takes it to about 3.2 s.
        runFor(2.5);
        EXPECT_EQ(count("Blast"), 0) << "removed 1 s after the crash";
        EXPECT_EQ(lossesReported(), 0);
        runFor(0.5);
        EXPECT_EQ(lossesReported(), int(c.crash)) << "the mission is lost 3 s after the crash";
        ir::Destroy(d.object());
        ir::Destroy(w);
        step();
    }
}

TEST_F(Detector, GroundAvatarsCrashOnlyIntoDeadlyObstaclesAtAnySpeed) {
    struct Case {
        Kind kind;
        const char* tag;
        bool crash;
    };
    const Case cases[] = {{Kind::Car, "Untagged", false}, {Kind::Car, "Destroy", true},
                          {Kind::Robot, "Untagged", false}, {Kind::Robot, "Destroy", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        auto& d = avatar(c.kind);
        Object& w = block(c.tag, 5);
        step();
        launch(d, 3);
        // At 3 m/s the 3.5 m to the block take about 1.2 s, so the check comes some 0.8 s after
        // the crash, while the blast, which lasts 1 s, is still there to count.
        runFor(2);
        EXPECT_EQ(crashed(d), c.crash);
        EXPECT_EQ(count("Blast"), int(c.crash));
        EXPECT_EQ(count("Wreck"), 0);
        EXPECT_EQ(d.getComponent<AudioSource>()->enabled(), !c.crash);
        ir::Destroy(d.object());
        ir::Destroy(w);
        // Gives the blast time to go, since the next case counts from none.
        runFor(1.5);
    }
}

TEST_F(Detector, RingIsCollectedOnceEvenWhenTwoPartsPassItInOneStep) {
    auto& d = avatar(Kind::Plane);
    // With colliders of their own, the parts enter the ring's volume along with the body, which
    // could count the same ring more than once.
    for (Transform* part : d.transform().children()) part->object().addComponent<BoxCollider>();
    Object& marker = *gm().objectives[0];
    Object& ring = object("Ring", {0, 0, 8}, "Rings", &marker.transform());
    volume(ring, {6, 6, 0.5f});
    ring.addComponent<AudioSource>().playOnAwake = false;
    auto& marked = ring.addComponent<MinimapMarker>();
    (void)marked;
    Handle<Object> ringRef = &ring;
    step();
    launch(d, 20);
    runFor(0.6);
    EXPECT_FALSE(ringRef) << "destroyed at once";
    // The course is looked at 3 s after the ring is passed, at about 0.34 s, so 3.8 s in all
    // covers it. A ring counted twice would show as more than 1.
    runFor(3.2);
    EXPECT_EQ(gm().objCount, 1) << "one sub-objective update: the last ring completes the objective";
}

// The next ring shows the moment one is passed. It used to wait for the director's look at the
// course 3 s later, and a plane this fast was at the next ring before it was there to fly through.
TEST_F(Detector, PassingARingShowsTheNextAtOnceSoAFastPlaneFliesThroughIt) {
    auto& d = avatar(Kind::Plane);
    Object& marker = *gm().objectives[0];
    gm().activeObjective = &marker;
    Handle<Object> rings[2];
    for (int i = 0; i < 2; ++i) {
        Object& ring = object("Ring", {0, 0, i ? 60.0f : 8.0f}, "Rings", &marker.transform());
        volume(ring, {6, 6, 0.5f});
        ring.addComponent<AudioSource>().playOnAwake = false;
        // Only the first ring is there to begin with; the second has to be shown by the passing of
        // the first.
        ring.setActive(i == 0);
        rings[i] = &ring;
    }
    step();
    launch(d, 20);
    runFor(0.6);
    ASSERT_FALSE(rings[0]);
    EXPECT_TRUE(rings[1]->activeSelf()) << "shown as the first is passed";
    // The nose reaches the second ring after about 2.9 s, but 3 s after the first ring is about
    // 3.3 s. A ring shown only then would still be hidden as the plane goes by.
    runFor(2.8);  // at z 68 now, before the director's look at the course
    EXPECT_FALSE(rings[1]) << "flown through";
    runFor(3.5);
    EXPECT_EQ(gm().objCount, 1) << "the course is done";
}

TEST_F(Detector, StayingInADoorVolumeOpensItOnceAndLeavingClosesIt) {
    auto& d = avatar(Kind::Plane);
    Object& door = object("Hangar", {0, 0, 10}, "Door");
    volume(door, {6, 6, 4});
    Animator* leaves[2];
    for (int i = 0; i < 2; ++i)
        leaves[i] = &animator(object(i ? "RightLeaf" : "LeftLeaf", {0, 0, 10}, "Untagged", &door.transform()),
                              {{"OpenDoor", "trigger"}, {"CloseDoor", "trigger"}});
    struct Move {
        float z;
        const char* state;  // of both leaves afterwards
    };
    // The third move shows that the door opens once for each stay, not once for good: leaving
    // makes it ready to open again. Both leaves are children of the door and must answer together.
    for (const Move& m : {Move{10, "OpenDoor"}, Move{-20, "CloseDoor"}, Move{10, "OpenDoor"}}) {
        SCOPED_TRACE(m.z);
        d.transform().setPosition({0, 0, m.z});
        runFor(0.3);
        for (Animator* leaf : leaves) EXPECT_TRUE(triggered(*leaf, m.state));
    }
}

TEST_F(Detector, TransformationButtonsShowForTheRightAvatarAndAnyLeaverHidesThem) {
    Object& button = object("RobToGTRBtn");
    button.setActive(false);
    gm().robToGTRBtn = &button;
    Object& zone = object("Zone", {0, 0, 10}, "RobToGTR");
    volume(zone, {4, 4, 4});
    struct Case {
        Kind kind;
        bool shown;
    };
    for (const Case& c : {Case{Kind::Robot, true}, Case{Kind::Car, false}}) {
        SCOPED_TRACE(c.shown);
        // Starting with the button shown proves that a car's entry does not hide it. The second
        // entry, further down, starts with it hidden and proves that a car does not show it
        // either.
        button.setActive(c.kind == Kind::Car);  // the car case starts with the button shown
        auto& d = avatar(c.kind);
        d.transform().setPosition({0, 0, 10});
        runFor(0.2);
        EXPECT_TRUE(button.activeSelf()) << "shown for the robot; left as it was for a car";
        if (c.kind == Kind::Car) button.setActive(true);
        d.transform().setPosition({0, 0, -20});
        runFor(0.2);
        EXPECT_FALSE(button.activeSelf()) << "leaving hides it, whoever leaves";
        if (c.kind == Kind::Car) {
            button.setActive(false);
            d.transform().setPosition({0, 0, 10});
            runFor(0.2);
            EXPECT_FALSE(button.activeSelf()) << "a car does not see the robot's button";
        }
        ir::Destroy(d.object());
        step();
    }
}

TEST_F(Detector, LandingHintShowsNearTheObjectiveForSixSecondsAndNeverFailsAfterTheLast) {
    auto& d = avatar(Kind::Plane);
    // 900 is 30 squared, the distance named in the message below; at 29 above the objective the
    // plane is just within it.
    d.maxRange = 900;
    d.transform().setPosition(gm().objectives[0]->transform().position() + glm::vec3(0, 29, 0));
    runFor(4.9);
    EXPECT_FALSE(d.reduceThrottleTxt->activeSelf());
    runFor(0.2);
    EXPECT_TRUE(d.reduceThrottleTxt->activeSelf()) << "at the 5 s check, within 30 of the objective";
    // Shown at 5 s for 6 s, the hint is due to go at 11 s: the checks fall at 10.9 s and 11.2 s.
    runFor(5.8);
    EXPECT_TRUE(d.reduceThrottleTxt->activeSelf());
    runFor(0.3);
    EXPECT_FALSE(d.reduceThrottleTxt->activeSelf()) << "shown for 6 s";
    // The count is now one past the last index, so there is no current objective to measure from.
    // The test leaves the plane where it was put, near the first one, so the hint must stay away
    // for want of an objective and not for distance.
    gm().objCount = int(gm().objectives.size());  // every objective done
    runFor(6.5);
    EXPECT_EQ(logs.count(LogLevel::Error), 0) << "no objective to approach is no failure";
    EXPECT_FALSE(d.reduceThrottleTxt->activeSelf());
}

}  // namespace
}  // namespace game_test
