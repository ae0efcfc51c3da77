// Parking spots, refuelling spots and the ring remover, with vehicles driven into their volumes
// through the physics step.
#include <gtest/gtest.h>

#include "avatars/ship_movement.h"
#include "avatars/vehicle_sound.h"
#include "objectives/objective_triggers.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/car_controller.h"
#include "tests/combat/game_fixture.h"

namespace game_test {
namespace {

// Each test gets one bay, 4 m on a side at z 10, and a transporter, then puts its own vehicle in
// place and lets time run. car() also makes its car the active player, so the ship and aeroplane
// test has to set gm().activePlayer itself. A stopped vehicle wholly inside is frozen after 2 s
// and reported 0.6 s later, which is why several tests run 2.7 s: 2.6 s plus a margin.
class Parking : public GameTest {
protected:
    Parking() {
        Object& s = object("Spot", {0, 0, 10});
        volume(s, {4, 4, 4});
        spot = &s.addComponent<objectives::CheckParkingSpot>();
        Object& levelRoot = object("LevelRoot");
        Object& first = object("Props", {0, 0, 0}, "Untagged", &levelRoot.transform());
        truck = &object("Transporter", {0, 0, 30}, "Untagged", &first.transform());
        // The quarter turn gives the line-up check something to show: cars start at yaw 0, so one
        // that was merely reparented would keep a local angle of 90°.
        truck->transform().setEulerAngles({0, 90, 0});
        gm().dummyTruck = truck;
    }
    // A car at the origin, the player's active vehicle; its controller has no wheels and stays
    // inert, which is all a parking spot needs of it.
    Object& car(const char* name = "Car") {
        Object& c = object(name, {0, 0, 0}, "Player");
        body(c, {1.5f, 1, 3});
        c.addComponent<CarController>();
        gm().activePlayer = &c;
        return c;
    }
    void drive(Object& o, float zSpeed) { o.getComponent<Rigidbody>()->setVelocity({0, 0, zSpeed}); }
    // Parking a car does two things, it makes the body kinematic and takes the controls away, and
    // both must have happened to count here.
    bool frozen(Object& c) {
        return c.getComponent<Rigidbody>()->isKinematic && !c.getComponent<CarController>()->controlEnabled;
    }
    objectives::CheckParkingSpot* spot = nullptr;
    Object* truck = nullptr;
};

// The count runs only while every corner of the car is inside the bay (4 m deep at z 8..12;
// the car is 3 m long) and the car is stopped; anything else starts it again from nothing.
TEST_F(Parking, CountRunsOnlyWhileTheWholeStoppedCarIsInside) {
    Object& c = car();
    const core::ParkingGauge& gauge = gm().hud.parking;
    // The car spans z 6 to 9 here, so it overlaps the bay without fitting in it: inBay and
    // wholeInside must differ.
    c.transform().setPosition({0, 0, 7.5f});  // the rear 1 m over the line
    runFor(3);
    EXPECT_FALSE(frozen(c)) << "half inside is not parked";
    EXPECT_TRUE(gauge.inBay);
    EXPECT_FALSE(gauge.wholeInside);
    EXPECT_FALSE(gauge.counting());

    // Now it spans z 8.5 to 11.5, half a metre clear at either end, and the count starts from
    // nothing. The runs below add up to 1.9 s (not yet parked), 2.05 s (parked, not reported) and
    // 2.7 s (reported).
    c.transform().setPosition({0, 0, 10});
    runFor(1);
    EXPECT_TRUE(gauge.counting());
    EXPECT_NEAR(gauge.fraction, 0.5f, 0.03f) << "the HUD's ring is half full after 1 s";
    runFor(0.9f);
    EXPECT_FALSE(frozen(c));
    runFor(0.15f);
    EXPECT_TRUE(frozen(c)) << "parked after 2 s wholly inside";
    EXPECT_FALSE(gauge.inBay) << "the ring goes once parked";
    EXPECT_EQ(gm().objCount, 0);
    runFor(0.65f);
    EXPECT_EQ(gm().objCount, 1) << "reported 0.6 s after parking";
}

TEST_F(Parking, AWheelOverTheLineOrARollingCarStartsTheCountAgain) {
    struct Case {
        const char* name;
        glm::vec3 at;     // where the car is for the interruption
        float rollSpeed;  // m/s along x during it
    } cases[] = {
        {"front wheel over the line", {0, 0, 11}, 0},      // front at 12.5
        {"side over the line", {1.4f, 0, 10}, 0},            // side at 2.15 of 2
        {"rolling at 7 km/h", {0, 0, 10}, 2},
    };
    // Each case breaks a count of 1.5 s for 0.1 s, then puts the car back, stopped, in the middle
    // of the bay.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Object& c = car(k.name);
        c.transform().setPosition({0, 0, 10});
        runFor(1.5f);
        c.transform().setPosition(k.at);
        // At 2 m/s the rolling car moves only 0.2 m in 0.1 s, which leaves its side at 0.95 of 2:
        // it stays wholly inside, so its speed alone must break the count.
        c.getComponent<Rigidbody>()->setVelocity({k.rollSpeed, 0, 0});
        runFor(0.1f);
        EXPECT_FALSE(gm().hud.parking.counting());
        EXPECT_EQ(gm().hud.parking.fraction, 0);
        c.getComponent<Rigidbody>()->setVelocity({0, 0, 0});
        c.transform().setPosition({0, 0, 10});
        // Had the count merely paused, it would stand at 3.3 s here and the car would be parked.
        // Begun again it is at 1.8 s, and the next 0.3 s takes it past 2.
        runFor(1.8f);
        EXPECT_FALSE(frozen(c)) << "1.5 s + 1.8 s with a break is not 2 s in one go";
        runFor(0.3f);
        EXPECT_TRUE(frozen(c));
        ir::Destroy(c);
        // A spot reports once, so the next case needs a fresh one. The old component goes with its
        // object, so spot must be pointed at the new one before it is used again.
        ir::Destroy(spot->object());
        Object& s = object("Spot", {0, 0, 10});
        volume(s, {4, 4, 4});
        spot = &s.addComponent<objectives::CheckParkingSpot>();
        gm().updateOnce = true;
        step();
    }
}

TEST_F(Parking, ACarTurnedAcrossTheBayMustFitTurned) {
    Object& c = car();
    c.transform().setPosition({0, 0, 10});
    c.transform().setEulerAngles({0, 90, 0});  // 3 m across a 4 m wide bay: fits
    runFor(2.1f);
    EXPECT_TRUE(frozen(c));
    // Once the car is frozen the count can no longer tell one pose from another, so the remaining
    // poses are put to the footprint check directly, with no time run in between.
    EXPECT_TRUE(objectives::footprintInside(c, *spot->getComponent<BoxCollider>()));
    // Half the width plus half the length, seen at 45°, is (0.75 + 1.5) × 0.707 = 1.59, under the
    // bay's half width of 2.
    c.transform().setEulerAngles({0, 45, 0});  // turned 45°, it reaches 1.6 m from its middle
    EXPECT_TRUE(objectives::footprintInside(c, *spot->getComponent<BoxCollider>()));
    // 0.5 + 1.59 = 2.09, just over 2.
    c.transform().setPosition({0.5f, 0, 10});  // and a corner crosses the side
    EXPECT_FALSE(objectives::footprintInside(c, *spot->getComponent<BoxCollider>()));
}

TEST_F(Parking, RobotParksAtOnceAndFreezesNothing) {
    Object& c = car();
    Object& robot = object("Robot", {0, 0, 3}, "CharPlayer");
    body(robot, {1, 2, 1});
    drive(robot, 10);
    // The robot's front starts at z 3.5 and meets the bay at z 8 after 0.45 s. A report by 0.7 s
    // therefore leaves no room for the 2 s count, nor for the 0.6 s delay that a car has.
    runFor(0.7);
    EXPECT_EQ(gm().objCount, 1);
    EXPECT_FALSE(robot.getComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(frozen(c));
}

TEST_F(Parking, TransporterTakesParkedCarsAndLeavesWithTheSecond) {
    spot->parkInDummy = true;
    for (int parked = 1; parked <= 2; ++parked) {
        SCOPED_TRACE(parked);
        // The second car parks 20 m to the side, well clear of the first bay, where the first car
        // still stands.
        const glm::vec3 at(20.0f * float(parked - 1), 0, 10);
        if (parked == 2) {  // each spot reports once: the second car has its own
            Object& s = object("Spot2", at);
            volume(s, {4, 4, 4});
            s.addComponent<objectives::CheckParkingSpot>().parkInDummy = true;
        }
        Object& c = car(parked == 1 ? "Car1" : "Car2");
        // Set again before each parking, as in the other tests that park more than one vehicle in
        // the same game.
        gm().updateOnce = true;
        c.transform().setPosition(at);
        runFor(2.7);
        EXPECT_EQ(gm().parkCount, parked);
        // The car becomes a child of the transporter but keeps its place in the world. Only its
        // rotation changes, to the transporter's own, so the local angles come out as zero.
        EXPECT_EQ(c.transform().parent(), &truck->transform());
        EXPECT_NEAR(glm::distance(c.transform().position(), at), 0, 1e-3);
        EXPECT_NEAR(glm::length(c.transform().localEulerAngles()), 0, 1e-3) << "lined up with the transporter";
        EXPECT_EQ(truck->activeSelf(), parked != 2) << "count 2 hides the transporter";
    }
    EXPECT_EQ(gm().objCount, 2);
}

TEST_F(Parking, ShipsAndAeroplanesAreFrozenThroughTheirMovementComponents) {
    Object& ship = object("Ship", {0, 0, 10}, "Player");
    body(ship);
    auto& move = ship.addComponent<avatars::ShipMovement>();
    for (const char* fx : {"L", "R", "L1", "R1"}) {
        auto& ps = object(fx, {0, 0, 0}, "Untagged", &ship.transform()).addComponent<ParticleSystem>();
        ps.playOnAwake = false;
        std::string f = fx;
        (f == "L" ? move.waterFXLeft : f == "R" ? move.waterFXRight : f == "L1" ? move.waterFXLeft1 : move.waterFXRight1) = &ps;
    }
    gm().activePlayer = &ship;
    runFor(2.7);
    // A ship has no CarController to switch off, so being frozen shows in its movement component
    // being disabled.
    EXPECT_FALSE(move.enabled());
    EXPECT_EQ(gm().objCount, 1);

    ir::Destroy(ship);
    Object& plane = object("Plane", {0, 0, 10}, "Player");
    body(plane);
    auto& flight = plane.addComponent<AeroplaneController>();
    auto& user = plane.addComponent<AeroplaneUserControl>();
    gm().activePlayer = &plane;
    gm().updateOnce = true;
    // No time runs between placing the aeroplane and swapping the spots, so the old spot never
    // gets a step with the aeroplane in it. The member spot is not pointed at the new one and must
    // not be used after this.
    ir::Destroy(spot->object());
    Object& s = object("Spot2", {0, 0, 10});
    volume(s, {4, 4, 4});
    s.addComponent<objectives::CheckParkingSpot>();
    runFor(2.7);
    EXPECT_FALSE(flight.enabled());
    EXPECT_FALSE(user.enabled());
    EXPECT_EQ(gm().objCount, 2);
}

TEST_F(Parking, ParkingHidesTheDirectionArrowAndReportsOnlyOnce) {
    Object& c = car();
    auto& sound = c.addComponent<avatars::VehicleSoundController>();
    sound.directionalArrow = &object("Arrow", {0, 2, 0}, "Untagged", &c.transform());
    c.addComponent<AudioSource>();
    c.transform().setPosition({0, 0, 10});
    runFor(2.7);
    EXPECT_FALSE(sound.directionalArrow->activeSelf());
    EXPECT_EQ(gm().objCount, 1);
    // The objective was already reported during the 2.7 s above, so the count must stay at 1
    // through both direct calls.
    spot->NewObjective();  // a second report from the same spot does nothing
    spot->Park();          // nor a check that finds the spot empty
    EXPECT_EQ(gm().objCount, 1);
}

// --- refuelling and rings ------------------------------------------------------------------

TEST_F(GameTest, RefuellingSnapsAVehicleThatLeftAndReportsWhenTheAnimationSaysSo) {
    Object& s = object("FuelPier", {0, 0, 10});
    s.transform().setEulerAngles({0, 45, 0});
    volume(s, {4, 4, 4});
    auto& pier = s.addComponent<objectives::RefeulingAnim>();
    Object& ship = object("Ship", {0, 0, 0}, "Player");
    body(ship);
    gm().activePlayer = &ship;
    ship.getComponent<Rigidbody>()->setVelocity({0, 0, 10});  // through and out within 2 s
    // After 1.6 s the ship is at z 16. The pier's volume, turned 45°, reaches only to about z
    // 12.8, so the ship has left it and must be brought back. Its own yaw is 0, so the 45° found
    // below can only come from the pier.
    runFor(1.6);
    ship.getComponent<Rigidbody>()->setVelocity({0, 0, 0});
    runFor(1.3);
    EXPECT_TRUE(logs.contains("Checking"));
    EXPECT_NEAR(glm::distance(ship.transform().position(), glm::vec3(0, 0, 10)), 0, 0.25f)
        << "snapped onto the pier";
    EXPECT_NEAR(ship.transform().eulerAngles().y, 45, 0.1f);
    EXPECT_EQ(gm().objCount, 0) << "nothing reported by the snap";
    // The method is called by its name, as an animation would. Both calls return true, so the
    // return value does not tell whether anything was reported; the log and the objective count
    // do.
    EXPECT_TRUE(pier.callMethod("NewObjective"));
    EXPECT_TRUE(pier.callMethod("NewObjective"));
    EXPECT_EQ(logs.count(LogLevel::Info, "NewObjectives"), 1);
    EXPECT_EQ(gm().objCount, 1);
}

TEST_F(GameTest, RingRemoverTakesOutOnlyTheFirstRing) {
    Object& r = object("RingRemover", {0, 0, 10});
    volume(r, {6, 6, 2});
    r.addComponent<objectives::DestroyRingsChallenge>();
    // Handles read as empty once their object is destroyed, where a plain pointer to the first
    // ring would dangle.
    Handle<Object> first = &object("Ring", {0, 0, 6}, "Rings");
    Handle<Object> second = &object("Ring", {0, 0, 0}, "Rings");
    for (auto* ring : {first.get(), second.get()}) {
        body(*ring, {2, 2, 0.2f});
        ring->getComponent<Rigidbody>()->setVelocity({0, 0, 10});
    }
    // The remover spans z 9 to 11. The first ring gets there after about 0.3 s and the second
    // after 0.9 s, so by 1.5 s both have met it and the second is at about z 15.
    runFor(1.5);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second) << "later rings pass through";
    EXPECT_GT(second->transform().position().z, 12);
    EXPECT_EQ(gm().objCount, 0);
}

}  // namespace
}  // namespace game_test
