// The ship's throttle and steering, the landing zone and the cargo plane, and the cars' engine
// sound and ramming, through the physics step.
#include <gtest/gtest.h>

#include "avatars/cargo_plane.h"
#include "avatars/ship_movement.h"
#include "avatars/vehicle_sound.h"
#include "combat/enemies.h"
#include "combat/walking_robot.h"
#include "platform/input/input.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/car_controller.h"
#include "screens/ui_manager.h"
#include "tests/combat/game_fixture.h"

namespace game_test {
namespace {

// --- ShipMovement --------------------------------------------------------------------------

class Ship : public GameTest {
protected:
    // Builds a ship at rest with a drag of 0.5, which is what slows it once the throttle closes.
    // Tests that compare ships make a new one each time, because a used ship would bring its
    // velocity and heading along.
    avatars::ShipMovement& ship(glm::vec3 at = {0, 0, 0}) {
        Object& s = object("Ship", at, "Player");
        body(s, {2, 1, 4}).drag = 0.5f;
        auto& m = s.addComponent<avatars::ShipMovement>();
        m.speed = 4;
        m.rotSpeed = 30;
        for (auto* fx : {&m.waterFXLeft, &m.waterFXRight, &m.waterFXLeft1, &m.waterFXRight1}) {
            auto& ps = object("Wake", at, "Untagged", &s.transform()).addComponent<ParticleSystem>();
            // The wakes must not start by themselves, otherwise isPlaying() would not show that
            // the ship's script started them.
            ps.playOnAwake = false;
            *fx = &ps;
        }
        return m;
    }
    // The throttle belongs to the UI manager and not to a ship, so one call reaches every ship in
    // the world and the value stays set for ships made later.
    void throttle(float v) { screens::UIManager::of(gm())->shipfrwdValue = v; }
    float speed(avatars::ShipMovement& m) { return glm::length(m.getComponent<Rigidbody>()->velocity()); }
    bool waking(avatars::ShipMovement& m) {
        return m.waterFXLeft->isPlaying() && m.waterFXRight->isPlaying() && m.waterFXLeft1->isPlaying() &&
               m.waterFXRight1->isPlaying();
    }
};

TEST_F(Ship, AnyOpenThrottlePushesEquallyHard) {
    auto& slow = ship({0, 0, 0});
    auto& fast = ship({20, 0, 0});
    throttle(0.1f);
    runFor(1);
    const float a = speed(slow);
    ir::Destroy(slow.object());
    ir::Destroy(fast.object());
    // The step lets the destroyed ships leave the world before the next one is placed at the same
    // origin.
    step();
    auto& other = ship();
    throttle(1);
    runFor(1);
    EXPECT_GT(a, 2);
    EXPECT_NEAR(speed(other), a, 0.05f) << "0.1 pushes as hard as 1";
    EXPECT_TRUE(waking(other));
}

TEST_F(Ship, TurnsOnlyWhileMovingAndLeftWinsOverRight) {
    struct Case {
        float throttle;
        bool left, right;
        float yawAfterOneSecond;  // rotSpeed 30
    };
    // The yaw is rotSpeed times one second, positive to the right: 30 * 1 = 30 for Right and -30
    // for Left. With the throttle at 0 the same button gives 0, and with both held the result is
    // that of Left alone.
    const Case cases[] = {{0, false, true, 0}, {1, false, true, 30}, {1, true, false, -30}, {1, true, true, -30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.throttle << c.left << c.right);
        auto& s = ship();
        throttle(c.throttle);
        if (c.left) input(world).setButtonDown("Left");
        if (c.right) input(world).setButtonDown("Right");
        runFor(1);
        float yaw = s.transform().eulerAngles().y;
        // Euler angles come back as 0 to 360, so a left turn of 30 degrees reads as 330 and
        // becomes -30 here.
        if (yaw > 180) yaw -= 360;
        EXPECT_NEAR(yaw, c.yawAfterOneSecond, 1.0f);
        // Held buttons belong to the world's input and outlive the ship, so without this the next
        // case would start with them still down.
        input(world).releaseAll();
        ir::Destroy(s.object());
        step();
    }
}

TEST_F(Ship, GlidesAfterTheThrottleClosesAndTheWakeStopsAtOnce) {
    auto& s = ship();
    throttle(1);
    runFor(1);
    EXPECT_TRUE(waking(s));
    throttle(0);
    // Three frames at 60 per second let the ship see the closed throttle while drag 0.5 takes only
    // about 2.5 percent of the speed. Over the further second below it takes roughly 40 percent.
    runFor(0.05);
    const float v = speed(s);
    EXPECT_GT(v, 2) << "keeps gliding";
    // Emission is checked instead of isPlaying(), since particles already released may live on
    // after a wake is stopped.
    EXPECT_FALSE(s.waterFXLeft->isEmitting());
    EXPECT_FALSE(s.waterFXRight1->isEmitting());
    runFor(1);
    EXPECT_LT(speed(s), v) << "the body's drag slows it";
}

// --- landing zone and cargo plane ------------------------------------------------------------

class Landing : public GameTest {
protected:
    // The zone's volume is 4 deep around z 20, so its near face is at z 18 and a plane starting at
    // the origin has room to fly before it enters.
    Landing() {
        Object& z = object("LandingZone", {0, 0, 20});
        volume(z, {10, 6, 4});
        zone = &z.addComponent<avatars::ActivateLanding>();
    }
    Object& plane() {
        Object& p = object("Plane", {0, 0, 0}, "Player");
        body(p, {2, 1, 3});
        // The nose gives the plane a second collider that enters the zone on its own, so one
        // flight produces two contacts and a landing counted per collider would be reported twice.
        object("Nose", {0, 0, 1.5f}, "Untagged", &p.transform()).addComponent<BoxCollider>().size = {1, 1, 1};
        p.addComponent<AeroplaneController>().setEnabled(false);  // the test flies it by velocity
        p.addComponent<AeroplaneUserControl>();
        // The zone is meant to land the active player, so this assignment is what sets the plane
        // apart from other bodies such as the fuel truck.
        gm().activePlayer = &p;
        return p;
    }
    void fly(Object& o, float speed) { o.getComponent<Rigidbody>()->setVelocity({0, 0, speed}); }
    avatars::ActivateLanding* zone = nullptr;
};

TEST_F(Landing, PlayerPlaneLandsOnceReportedFourSecondsAfterEntryUnderGrowingDrag) {
    Object& p = plane();
    // Switched back on so that the check after entry can see the landing switch it off.
    p.getComponent<AeroplaneController>()->setEnabled(true);
    fly(p, 20);
    double entered = -1;
    // Stepping one at a time catches the entry to within a step, which the 4 s checks below rely
    // on. The nose reaches z 18 after about 0.8 s at speed 20; if the zone never reacts, the 2 s
    // limit ends the loop and entered stays -1.
    while (world.time().time < 2 && entered < 0) {
        step();
        if (zone->landing()) entered = world.time().time;
    }
    ASSERT_GT(entered, 0);
    EXPECT_FALSE(p.getComponent<AeroplaneUserControl>()->enabled());
    EXPECT_FALSE(p.getComponent<AeroplaneController>()->enabled());
    // The two runs bracket the delay: 3.9 s after entry nothing is reported yet, and 4.05 s after
    // it the report is there.
    runFor(3.9);
    EXPECT_EQ(gm().objCount, 0);
    const float dragNearEnd = p.getComponent<Rigidbody>()->drag;
    runFor(0.15);
    EXPECT_EQ(gm().objCount, 1) << "reported 4 s after entry, whatever the speed";
    const float finalDrag = p.getComponent<Rigidbody>()->drag;
    // 240 frames of 0.0001 add up to 0.024, and the tolerance allows for four frames more or less.
    EXPECT_NEAR(finalDrag, 0.0001f * 240, 0.0001f * 4) << "0.0001 per frame for 4 s at 60 frames per second";
    EXPECT_GE(finalDrag, dragNearEnd);
    runFor(1);
    EXPECT_FLOAT_EQ(p.getComponent<Rigidbody>()->drag, finalDrag) << "kept, never put back";
    EXPECT_EQ(gm().objCount, 1) << "two colliders of one plane land it once";
}

TEST_F(Landing, ABodyThatIsNotThePlayerUsesTheZoneUp) {
    Object& truck = object("FuelTruck", {0, 0, 12});
    body(truck);
    fly(truck, 10);
    // In one second at speed 10 the truck goes from z 12 to z 22, through the near face at z 18,
    // and that touch alone disarms the zone.
    runFor(1);
    EXPECT_FALSE(zone->armed());
    Object& p = plane();
    fly(p, 20);
    // The plane needs about 0.8 s to arrive and a report would follow 4 s later, so 6 s is long
    // enough to show that none comes.
    runFor(6);
    EXPECT_TRUE(p.getComponent<AeroplaneUserControl>()->enabled());
    EXPECT_EQ(gm().objCount, 0);
}

TEST_F(GameTest, CargoPlaneGearAndRampDoorsAndTheDemonstrationCycle) {
    Object& c17 = world.createDormantObject("C17");
    auto& gear = animator(c17, {{"GearUp", "bool"}, {"GearDown", "bool"}});
    Object& ramp = world.createDormantObject("Ramp", &c17.transform());
    auto& doors = c17.addComponent<ClipPlayer>();
    doors.playAutomatically = false;
    // The clip turns the child named by the track's path from 0 to 90 degrees about x in 2 s, or
    // 45 degrees per second, and the ramp angles below follow from that.
    Json clip = {{"name", "RampDoorsOpen"}, {"length", 2.0},
                 {"tracks", Json::array({Json{{"path", "Ramp"}, {"property", "rotation"},
                                              {"keys", Json::array({Json::array({0, Json::array({0, 0, 0})}),
                                                                    Json::array({2, Json::array({90, 0, 0})})})}}})}};
    doors.addClip(AnimClip::fromJson(clip, "ramp clip"));
    auto& plane = c17.addComponent<avatars::C17Controller>();
    plane.LocalAnimator = &gear;
    plane.RampDoors = &doors;
    world.bringToLife(c17);
    step();
    EXPECT_FALSE(doors.isPlaying()) << "without DemoStart nothing moves";

    // Both are called without a step between them: the later call wins, because it sets its own
    // flag and clears the other one.
    plane.GearUp();
    plane.GearDown();
    EXPECT_TRUE(gear.getBool("GearDown"));
    EXPECT_FALSE(gear.getBool("GearUp"));

    plane.CloseDoors();  // closed doors still play backwards from the end
    EXPECT_FLOAT_EQ(doors.state("RampDoorsOpen")->speed, -1);
    step();
    // One frame of backward play from the end leaves the ramp near 89 degrees, so a value above 80
    // shows that closing began at the open position and not at 0.
    EXPECT_GT(ramp.transform().localEulerAngles().x, 80) << "snapped open, closing";
    runFor(2.1);
    EXPECT_NEAR(ramp.transform().localEulerAngles().x, 0, 0.5f);

    ir::Destroy(c17);
    step();
    // The demonstration checks read only the gear flags and the clip's playback speed, so this
    // aircraft has no ramp child.
    Object& demo = world.createDormantObject("C17Demo");
    auto& demoGear = animator(demo, {{"GearUp", "bool"}, {"GearDown", "bool"}});
    auto& demoDoors = demo.addComponent<ClipPlayer>();
    demoDoors.playAutomatically = false;
    demoDoors.addClip(AnimClip::fromJson(clip, "ramp clip"));
    auto& d = demo.addComponent<avatars::C17Controller>();
    d.LocalAnimator = &demoGear;
    d.RampDoors = &demoDoors;
    d.DemoStart = true;
    world.bringToLife(demo);
    for (int cycle = 0; cycle < 4; ++cycle) {
        SCOPED_TRACE(cycle);
        // Samples the middle of each 5 s phase, at 2.5, 7.5, 12.5 and 17.5 s, so a frame of drift
        // at a change cannot upset the result. Even phases have the gear down and the doors
        // opening, odd ones the gear up and the doors closing.
        runFor(2.5);
        const bool landing = cycle % 2 == 0;
        EXPECT_EQ(demoGear.getBool("GearDown"), landing);
        EXPECT_EQ(demoGear.getBool("GearUp"), !landing);
        EXPECT_FLOAT_EQ(demoDoors.state("RampDoorsOpen")->speed, landing ? 1 : -1);
        runFor(2.5);
    }
}

// --- VehicleSoundController ----------------------------------------------------------------

class CarSound : public GameTest {
protected:
    // Builds the car dormant so that its wheels, engine source and sound settings are all in place
    // when the components wake. The body is 4 long, so its front is 2 ahead of the given position.
    avatars::VehicleSoundController& car(const char* name, glm::vec3 at = {0, 0, 0}) {
        Object& c = world.createDormantObject(name);
        c.setTag("Player");
        c.transform().setPosition(at);
        body(c, {1.8f, 1, 4}).mass = 1200;
        auto& ctl = c.addComponent<CarController>();
        ctl.rollingResistance = ctl.airResistance = ctl.downforce = 0;  // it coasts at its speed
        const glm::vec3 hubs[4] = {{-0.8f, -0.4f, 1.3f}, {0.8f, -0.4f, 1.3f}, {-0.8f, -0.4f, -1.3f}, {0.8f, -0.4f, -1.3f}};
        for (const glm::vec3& hub : hubs) {
            Object& w = world.createDormantObject("Wheel", &c.transform());
            w.transform().setLocalPosition(hub);
            ctl.wheels.push_back(&w);
        }
        auto& source = c.addComponent<AudioSource>();
        source.clip = AudioClip::tone(200, 1);
        source.loop = true;
        auto& v = c.addComponent<avatars::VehicleSoundController>();
        v.minPitch = 0.8f;
        v.maxPitch = 1.8f;
        v.minVelocity = 2;
        v.maxVelocity = 42;
        v.engineStartSound = AudioClip::tone(500, 0.5f);
        v.directionalArrow = &world.createDormantObject("Arrow", &c.transform());
        // Starts hidden, so finding it active later shows that the sound controller turned it on.
        v.directionalArrow->setActive(false);
        world.bringToLife(c);
        return v;
    }
};

TEST_F(CarSound, EnginesAreSilentUntilPlayStartsAndEachStartSoundPlaysOnce) {
    auto& a = car("Ford_Mustang");
    auto& b = car("Nissan_GTR", {10, 0, 0});
    gm().activePlayer = &a.object();
    gm().carAudio = false;
    step(2);
    EXPECT_TRUE(a.directionalArrow->activeSelf());
    for (auto* v : {&a, &b}) EXPECT_FALSE(v->getComponent<AudioSource>()->enabled());
    gm().carAudio = true;
    step();
    // Both cars start their engines, although only the first is the active player.
    for (auto* v : {&a, &b}) {
        EXPECT_TRUE(v->getComponent<AudioSource>()->enabled());
        EXPECT_EQ(v->getComponent<AudioSource>()->activeOneShots(), 1);
    }
    runFor(1);
    for (auto* v : {&a, &b}) EXPECT_EQ(v->getComponent<AudioSource>()->activeOneShots(), 0) << "once only";

    Object& robot = object("Police_Robot");
    gm().activePlayer = &robot;  // with the robot active, the cars keep their state
    gm().carAudio = false;
    step();
    EXPECT_TRUE(a.getComponent<AudioSource>()->enabled());
}

TEST_F(CarSound, PitchFollowsTheSpeedLinearlyWithoutClamping) {
    auto& v = car("Ford_Mustang");
    gm().activePlayer = &v.object();
    struct Case {
        float speed, pitch;
    };
    // The pitch is 0.8 + (speed - 2) / 40, because a pitch range of 1 is spread over 40 units of
    // speed. Speed 22 gives 0.8 + 0.5 = 1.3, speed 0 gives 0.75 and speed 50 gives 2.0.
    for (const Case& c : {Case{0, 0.75f}, Case{2, 0.8f}, Case{22, 1.3f}, Case{50, 2.0f}}) {
        SCOPED_TRACE(c.speed);
        v.getComponent<Rigidbody>()->setVelocity({0, 0, c.speed});
        step();
        // The step may change the velocity slightly, so the strict check uses the measured speed
        // and the table's value gets a wider tolerance.
        const float actual = glm::length(v.getComponent<Rigidbody>()->velocity());
        EXPECT_NEAR(v.getComponent<AudioSource>()->pitch, 0.8f + (actual - 2) / 40, 1e-4);
        EXPECT_NEAR(v.getComponent<AudioSource>()->pitch, c.pitch, 0.01f)
            << "below minVelocity under minPitch, above maxVelocity past maxPitch";
    }
}

// With gears the engine revs up through each gear and drops at each change, never below the
// idle pitch, and each gear reaches higher than the one before.
TEST_F(CarSound, WithGearsThePitchRisesInEachGearAndDropsAtEveryChange) {
    auto& v = car("Ford_Mustang");
    v.gears = 4;  // changes at 12, 22 and 32 over 2..42
    int drops = 0;
    // The scan starts at minVelocity, and lastTop at 0 lets the first gear pass the comparison
    // with the gear before it.
    float last = v.pitchAt(2), lastTop = 0, top = 0;
    for (float speed = 2.5f; speed < 42; speed += 0.5f) {
        const float p = v.pitchAt(speed);
        EXPECT_GE(p, v.minPitch);
        // A pitch lower than the previous sample marks a gear change. Since top is never reset,
        // top above lastTop means that the gear just left reached higher than all those before it.
        if (p < last) {
            ++drops;
            EXPECT_GT(top, lastTop) << "each gear pulls higher, changing at " << speed;
            lastTop = top;
        }
        top = std::max(top, p);
        last = p;
    }
    // Four gears split the range of 40 into bands of 10, which leaves three changes between them.
    EXPECT_EQ(drops, 3);
    EXPECT_NEAR(v.pitchAt(42), v.maxPitch, 1e-4) << "top gear at full speed";
    gm().activePlayer = &v.object();
    v.getComponent<Rigidbody>()->setVelocity({0, 0, 20});
    step();
    EXPECT_NEAR(v.getComponent<AudioSource>()->pitch, v.pitchAt(glm::length(v.getComponent<Rigidbody>()->velocity())), 1e-4)
        << "the engine source plays it";
}

TEST_F(CarSound, ACarRunsDownATurretOnlyAboveSpeed10) {
    struct Case {
        float kmh;
        bool hit;
    };
    // The limit itself does not count: 10 leaves the turret unharmed and 10.5 hits. The damage
    // equals the speed in km/h, so 100 - 10.5 leaves 89.5.
    for (const Case& c : {Case{10, false}, Case{10.5f, true}}) {
        SCOPED_TRACE(c.kmh);
        Object& t = object("Turret", {0, 0, 6}, "Enemy");
        wall(t, {3, 3, 1});
        animator(t, {{"HitByCar", "trigger"}, {"EnemyShoot", "bool"}});
        auto& turret = t.addComponent<combat::EnemyFireGrounded>();
        turret.enemyHealth = 100;
        turret.mainCanvas = &object("TurretCanvas");
        turret.healthSlider = &slider("TurretBar");
        auto& v = car("Ford_Mustang");
        gm().activePlayer = &v.object();
        step();
        v.getComponent<Rigidbody>()->setVelocity({0, 0, c.kmh / 3.6f});
        // The car's front starts 3.5 short of the turret. Even 10 km/h, about 2.8 m/s, closes that
        // in some 1.3 s, so the slower car also makes contact and only its speed spares the
        // turret.
        runFor(2);
        EXPECT_NEAR(turret.enemyHealth, c.hit ? 100 - 10.5f : 100, 0.02f);
        EXPECT_EQ(triggered(*t.getComponent<Animator>(), "HitByCar"), c.hit);
        ir::Destroy(t);
        ir::Destroy(v.object());
        step();
    }
}

// A car that runs into a wall knocks once, on its engine source; a gentle touch stays silent.
TEST_F(CarSound, AHardHitKnocksOnceAndATouchIsSilent) {
    struct Case {
        float speed;
        int knocks;
    };
    for (const Case& c : {Case{2, 0}, Case{12, 1}}) {
        SCOPED_TRACE(c.speed);
        Object& w = object("Wall", {0, 0, 6});
        wall(w, {3, 3, 1});
        auto& v = car("Ford_Mustang");
        // This sound lasts longer than the 1.5 s run, so a knock is still active when the
        // one-shots are counted. At speed 12 the hit comes about 0.3 s in.
        v.impactSound = AudioClip::tone(80, 2);
        gm().activePlayer = &v.object();
        gm().carAudio = true;
        runFor(1);  // the start sound has played out
        ASSERT_EQ(v.getComponent<AudioSource>()->activeOneShots(), 0);
        v.getComponent<Rigidbody>()->setVelocity({0, 0, c.speed});
        runFor(1.5);
        EXPECT_EQ(v.getComponent<AudioSource>()->activeOneShots(), c.knocks);
        ir::Destroy(w);
        ir::Destroy(v.object());
        step();
    }
}

TEST_F(CarSound, RammingAnEnemyWithoutATurretIsLoggedAndIgnored) {
    Object& r = object("EnemyRobot", {0, 0, 6}, "Enemy");
    wall(r, {3, 3, 1});
    animator(r, {{"HitByCar", "trigger"}});
    auto& v = car("Ford_Mustang");
    gm().activePlayer = &v.object();
    step();
    // 8 m/s is 28.8 km/h, well above the ramming limit of 10, so the lack of a turret component is
    // what stops the hit. The car arrives after about 0.4 s and the rest of the run would show a
    // repeated warning.
    v.getComponent<Rigidbody>()->setVelocity({0, 0, 8});
    runFor(2);
    EXPECT_EQ(logs.count(LogLevel::Warning, "without EnemyFireGrounded"), 1);
    EXPECT_EQ(logs.count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace game_test
