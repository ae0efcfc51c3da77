// Waypoint followers along their routes, the water, deadly obstacles and the car-entry volume,
// through the physics step.
#include <gtest/gtest.h>

#include "avatars/hazards.h"
#include "avatars/waypoints.h"
#include "tests/combat/game_fixture.h"

namespace game_test {
namespace {

// A test builds a route, lets the physics step run or teleports the follower, and reads the
// outcome from currentTargetIndex, currentTarget and enabled().
class Traffic : public GameTest {
protected:
    Object& waypoint(glm::vec3 at) {
        Object& w = object("WayPoint", at, "Waypoints");
        volume(w, {2, 2, 2});
        return w;
    }
    // A follower at the origin: a solid body and a larger trigger volume of its own, which is
    // what the player's car touches.
    avatars::WayPoints& follower(std::vector<Object*> route, float speed = 10) {
        // The object stays dormant until its route and speeds are set, so the component wakes with
        // a complete route.
        Object& f = world.createDormantObject("Van");
        body(f, {1, 1, 1});
        volume(f, {3, 3, 3});
        auto& w = f.addComponent<avatars::WayPoints>();
        for (Object* p : route) w.wayPoints.push_back(p);
        w.speed = speed;
        w.rotationSpeed = 1;
        world.bringToLife(f);
        return w;
    }
};

TEST_F(Traffic, FollowsItsRouteAndSwitchesOffAfterTheLastWaypoint) {
    // The volumes are 3 and 2 across, so a touch comes about 2.5 before a waypoint's centre: at
    // speed 10 the first one falls near 0.75 s, inside the 1.2 s run below.
    Object* route[] = {&waypoint({0, 0, 10}), &waypoint({10, 0, 10}), &waypoint({10, 0, 20})};
    auto& w = follower({route[0], route[1], route[2]});
    step();
    EXPECT_EQ(w.currentTarget.get(), route[0]);
    runFor(1.2);
    EXPECT_EQ(w.currentTargetIndex, 1) << "the first touch of waypoint 0 sends it on";
    EXPECT_GT(glm::dot(w.transform().forward(), glm::vec3(1, 0, 0)), 0.3f) << "turning towards waypoint 1";
    runFor(1.0);
    EXPECT_EQ(w.currentTargetIndex, 2);
    runFor(1.0);
    EXPECT_FALSE(w.enabled()) << "arrived: switched off";
    // Arrival also rewinds the route to waypoint 0, so enabling the component again starts it from
    // the beginning.
    EXPECT_EQ(w.currentTargetIndex, 0);
    EXPECT_EQ(w.currentTarget.get(), route[0]);
    const glm::vec3 rest = w.transform().position();
    runFor(1);
    EXPECT_EQ(w.transform().position(), rest);
}

TEST_F(Traffic, AnUncountedVolumeOfAnotherRouteAdvancesTheRouteOnce) {
    Object& mine0 = waypoint({0, 0, 30});
    Object& mine1 = waypoint({30, 0, 30});
    Object& foreign = waypoint({0, 0, 10});
    // Speed 0 leaves the teleports as the only movement. With three waypoints a second count would
    // show as index 2 instead of ending the route.
    auto& w = follower({&mine0, &mine1, &waypoint({60, 0, 60})}, /*speed=*/0);
    step();
    struct Move {
        glm::vec3 to;
        int indexAfter;
    };
    // Teleports in and out of the foreign volume: only the first touch counts.
    for (const Move& m : {Move{{0, 0, 10}, 1}, Move{{0, 0, 0}, 1}, Move{{0, 0, 10}, 1}}) {
        w.transform().setPosition(m.to);
        runFor(0.1);
        EXPECT_EQ(w.currentTargetIndex, m.indexAfter);
    }
    EXPECT_EQ(w.currentTarget.get(), &mine1);
    (void)foreign;
    // The target is now mine1, off to one side, so any turning would pull the dot product below 1.
    EXPECT_EQ(glm::dot(w.transform().forward(), glm::vec3(0, 0, 1)), 1.0f) << "speed 0 turns nothing";
}

TEST_F(Traffic, ArrivedRouteCountsAgainOneSecondAfterTheListIsCleared) {
    Object& only = waypoint({0, 0, 5});
    auto& w = follower({&only});
    runFor(1);
    EXPECT_FALSE(w.enabled());
    w.setEnabled(true);  // a scene that starts the route again
    runFor(0.3);
    EXPECT_TRUE(w.enabled()) << "within 1 s the touched waypoint does not count yet";
    // At z -5 the follower is clear of the waypoint's volume, which spans z 4 to 6, so the next
    // contact is a new entry.
    w.transform().setPosition({0, 0, -5});
    runFor(1);
    w.transform().setPosition({0, 0, 5});
    runFor(0.1);
    EXPECT_FALSE(w.enabled()) << "after the clear it counts again";
}

TEST_F(Traffic, ThePlayersTouchStopsItForGood) {
    Object* route[] = {&waypoint({0, 0, 20}), &waypoint({0, 0, 40})};
    // The trigger volume reaches 1.5 ahead and the car's near face is at z 5, so the touch comes
    // at about z 3.5, some 0.7 s in at speed 5, before the solid bodies can meet.
    auto& w = follower({route[0], route[1]}, 5);
    Object& car = object("PlayerCar", {0, 0, 6}, "Player");
    body(car, {2, 1, 2}, /*kinematic=*/true);
    runFor(1.5);
    const glm::vec3 stoppedAt = w.transform().position();
    EXPECT_LT(stoppedAt.z, 5) << "stopped mid-route";
    EXPECT_FALSE(w.move);
    EXPECT_TRUE(w.getComponent<Rigidbody>()->isKinematic);
    car.transform().setPosition({0, 0, 50});
    runFor(0.5);
    // The car is put on top of the stopped follower. A kinematic body is not pushed out by the
    // overlap, so the position can be compared exactly.
    car.transform().setPosition(stoppedAt);
    runFor(1);
    EXPECT_EQ(w.transform().position(), stoppedAt);
}

// --- hazards -------------------------------------------------------------------------------

class Hazards : public GameTest {
protected:
    Object& avatar(const char* name, glm::vec3 at) {
        Object& a = object(name, at, "Player");
        body(a, {1, 1, 1}).useGravity = true;
        return a;
    }
};

TEST_F(Hazards, WaterClaimsOneNamedLandAvatarAndLosesTheMissionTwoSecondsLater) {
    Object& water = object("Water", {0, -1, 0});
    wall(water, {100, 1, 100});
    water.addComponent<avatars::WaterScript>().blast = &effectTemplate("Splash");
    avatar("ford_mustang", {-10, 2, 0});  // letter case differs: not an avatar
    step();
    // Longer than the fall, so no splash means the name was refused, not that the body was still
    // in the air.
    runFor(1.5);
    EXPECT_EQ(count("Splash"), 0);
    Object& car = avatar("Ford_Mustang", {0, 2, 0});
    runFor(0.8);
    ASSERT_EQ(count("Splash"), 1);
    EXPECT_NEAR(find("Splash")->transform().position().x, 0, 0.01f) << "where the avatar touched";
    EXPECT_NEAR(find("Splash")->transform().position().y, car.transform().position().y, 0.3f);
    avatar("Nissan_GTR", {10, 2, 0});
    // One second is enough for the second avatar to reach the water, yet still ends less than 2 s
    // after the first splash, so no loss is due.
    runFor(1.0);
    EXPECT_EQ(count("Splash"), 1) << "one avatar per water";
    EXPECT_EQ(lossesReported(), 0);
    runFor(1.0);  // past 2 s after the splash (about 0.55 s into the fall)
    EXPECT_EQ(lossesReported(), 1);
    EXPECT_EQ(count("Splash"), 0) << "the explosion goes with the fail call";
}

TEST_F(Hazards, EveryDeadlyObstacleHitCallsTheFailSequence) {
    Object& a = object("Nissan_GTR", {0, 0, 0}, "Player");
    body(a, {1, 1, 1});
    a.addComponent<avatars::Destroy>();
    for (float z : {4.0f, 8.0f}) {
        Object& barrier = object("Barrier", {0, 0, z}, "Destroy");
        body(barrier, {4, 4, 0.5f}, /*kinematic=*/true);
    }
    Object& harmless = object("Fence", {0, 0, 12});
    body(harmless, {4, 4, 0.5f}, /*kinematic=*/true);
    step();
    // Each start leaves a gap of about 0.55: for the barrier at 4 the body's front is at 3.2 and
    // the near face at 3.75. At speed 4 it closes in about 0.14 s, well inside the 0.5 s run.
    for (float z : {3.5f - 0.8f, 7.5f - 0.8f, 11.5f - 0.8f}) {
        a.transform().setPosition({0, 0, z});
        a.getComponent<Rigidbody>()->setVelocity({0, 0, 4});
        runFor(0.5);
    }
    EXPECT_EQ(lossesReported(), 2) << "no guard here: the director's sequence keeps one outcome";
}

TEST_F(Hazards, RobotEnteringTheCarReportsOnceAndOnlyAsTheFirstObjective) {
    Object& v = object("CarEntry", {0, 0, 5});
    volume(v, {3, 3, 3});
    v.addComponent<avatars::EnterCar>();
    Object& robot = object("Police_Robot", {0, 0, 0}, "CharPlayer");
    body(robot, {1, 2, 1}, /*kinematic=*/true);
    step();
    for (float z : {5.0f, 0.0f, 5.0f}) {  // in, out and in again within 0.1 s
        robot.transform().setPosition({0, 0, z});
        step(2);
    }
    // Waits past the 0.1 s window, so that a delayed second report would have arrived before the
    // count is read.
    runFor(0.3);
    EXPECT_EQ(gm().objCount, 1) << "two entries within 0.1 s report once";

    gm().updateOnce = false;  // another objective was completed: the flag is spent
    robot.transform().setPosition({0, 0, 0});
    // The robot stays outside for longer than 0.1 s, so the repeat window cannot be what keeps the
    // count at 1 after the next entry.
    runFor(0.2);
    robot.transform().setPosition({0, 0, 5});
    runFor(0.3);
    EXPECT_EQ(gm().objCount, 1) << "the car-entry report does not arm the director itself";
}

}  // namespace
}  // namespace game_test
