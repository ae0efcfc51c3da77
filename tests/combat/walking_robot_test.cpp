// The walking robot enemy on a baked navigation mesh: target acquisition through its detection
// sphere, the chase / engage / hold band, shooting from where it stands at a flying target,
// the burst cadence and reload, patrol with too few waypoints, death with a single
// sub-objective report, and the idle pose drift.
#include <gtest/gtest.h>

#include "avatars/player_controller.h"
#include "combat/walking_robot.h"
#include "tests/combat/game_fixture.h"

namespace game_test {
namespace {

// Places a walking enemy on flat ground with a navigation mesh and follows it through patrol,
// detection, chase, fire, reload, death and idling. The fixture supplies the ground, a waypoint
// route and a player 60 away, beyond the enemy's detection sphere; each test then builds its robot
// and either lets the sphere find the player or sets the target by hand. What the robot decides is
// read mostly from its animator parameters and its navigation agent. Waypoints must exist before
// the robot is built, and building a robot replaces the animator that the tests look at.
class WalkingRobot : public GameTest {
protected:
    WalkingRobot() {
        // The shared fixture registers the navigation classes but does not install navigation, so
        // it is done here.
        installNav(world);
        Object& ground = object("Ground", {0, -0.5f, 0});
        // The box is 1 high and centred at y = -0.5, so its top is at y = 0, where the robots are
        // placed.
        wall(ground, {120, 1, 120});
        route = &object("EnemyWayPoints");
        gm().enemyWayPoints = route;
        player = &object("Player", {0, 0, 60}, "CharPlayer");
        object("AimPoint", {0, 1, 60}, "Untagged", &player->transform());
        gm().activePlayer = player;
    }
    void waypoints(std::initializer_list<glm::vec3> points) {
        for (const glm::vec3& p : points) object("WayPoint", p, "Untagged", &route->transform());
    }
    combat::EnemyRobotShooter& robot(glm::vec3 at = {0, 0, 0}, float stoppingDistance = 10) {
        // Built dormant and brought to life whole, as a scene loads it: the three components
        // find each other when enabled.
        Object& o = world.createDormantObject("EnemyRobot");
        o.setTag("Enemy");
        o.transform().setPosition(at);
        auto& agent = o.addComponent<NavMeshAgent>();
        agent.stoppingDistance = stoppingDistance;
        body(o, {1, 2, 1}, /*kinematic=*/true);
        // This trigger sphere is what notices the player; the solid shape is the box added by
        // body(). The sphere() helper picks out the trigger.
        auto& sphere = o.addComponent<SphereCollider>();
        sphere.isTrigger = true;
        sphere.radius = 15;
        o.addComponent<AudioSource>().playOnAwake = false;
        o.addComponent<MinimapMarker>();
        anim = &animator(o, {{"StartWalk", "bool"}, {"Shoot", "bool"}, {"Move", "float"}, {"Reload", "bool"},
                             {"Electricuted", "bool"}, {"Dead", "trigger"}, {"Idle", "float"}});
        o.addComponent<combat::EnemyRobotMover>().maxIdleAnim = 3;
        auto& health = o.addComponent<combat::EnemyFireGroundedRobot>();
        health.enemyHealth = 30;
        health.mainCanvas = &object("RobotCanvas", at + glm::vec3(0, 3, 0), "Untagged", &o.transform());
        health.healthSlider = &slider("RobotBar");
        auto& s = o.addComponent<combat::EnemyRobotShooter>();
        s.bulletParticle = &makeTemplate("RobotShot", [](Object&) {});
        s.bulletSpawnPoint = &object("Gun", at + glm::vec3(0, 1.5f, 0.5f), "Untagged", &o.transform());
        s.spine = &object("Spine", at + glm::vec3(0, 1.2f, 0), "Untagged", &o.transform());
        s.isWalker = true;
        s.isOnGround = true;
        s.bulletRate = 0.2f;
        s.gunSound = AudioClip::tone(440, 0.05f);
        // This comes last, so the components start with their fields, canvas, gun and spine
        // already set.
        world.bringToLife(o);
        return s;
    }
    // Sets the target directly, without the detection sphere, so a test can choose distances
    // beyond its radius of 15.
    void aimAt(combat::EnemyRobotShooter& s, glm::vec3 p) {
        player->transform().setPosition(p);
        s.isTarget = true;
        s.playerTarget = player;
    }
    Collider& sphere(combat::EnemyRobotShooter& s) {
        for (auto* c : s.object().getComponents<SphereCollider>())
            if (c->isTrigger) return *c;
        throw std::runtime_error("no detection sphere");
    }

    Object* route = nullptr;
    Object* player = nullptr;
    Animator* anim = nullptr;
};

TEST_F(WalkingRobot, ChasesFarTargetsEngagesNearOnesAndKeepsWhatItDoesInBetween) {
    auto& s = robot();
    step(2);
    ASSERT_TRUE(s.agent->isOnNavMesh());
    struct Case {
        float distance;  // stopping distance 10: chase beyond 15, engage below 14.5
        bool walking, shooting;
    };
    // The order of the rows matters, since 14.7 lies between the two limits and the outcome
    // depends on the state before it. After 20 the robot is chasing and goes on walking; after 14
    // it is engaged and goes on shooting.
    const Case cases[] = {{20, true, false}, {14.7f, true, false}, {14, false, true}, {14.7f, false, true},
                          {30, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The target is placed relative to where the robot stands now, so the distance is exact
        // even if it moved earlier.
        aimAt(s, s.transform().position() + glm::vec3(0, 0, c.distance));
        s.AttackPlayer();
        EXPECT_EQ(anim->getBool("StartWalk"), c.walking);
        EXPECT_EQ(anim->getBool("Shoot"), c.shooting);
        EXPECT_EQ(s.agent->isStopped, c.shooting);
        EXPECT_EQ(sphere(s).enabled(), !c.shooting) << "the sphere is off while engaged";
    }
    // These hold because the last row, at 30, left the robot chasing.
    EXPECT_FLOAT_EQ(anim->getFloat("Move"), 1);
    EXPECT_FLOAT_EQ(s.agent->speed, 15);
}

TEST_F(WalkingRobot, ChasesOnTheMeshAndStopsToShootAtItsStoppingDistance) {
    auto& s = robot();
    step();
    aimAt(s, {0, 0, 40});
    // At a speed of 15 the 25 or so units to the engage limit take about 2 s, which leaves time
    // for shots.
    runFor(6);
    const float d = glm::distance(s.transform().position(), player->transform().position());
    EXPECT_LT(d, 14.5f) << "walked up to the target";
    EXPECT_TRUE(anim->getBool("Shoot"));
    EXPECT_GT(count("RobotShot"), 0);
}

TEST_F(WalkingRobot, ShootsAFlyingTargetFromWhereItStands) {
    auto& s = robot();
    step();
    // The target is 80 up, which the agent cannot reach by walking on flat ground.
    aimAt(s, {0, 80, 40});
    s.AttackPlayer();
    EXPECT_TRUE(anim->getBool("Shoot"));
    EXPECT_FALSE(anim->getBool("StartWalk"));
    EXPECT_TRUE(s.agent->isStopped);
    EXPECT_FLOAT_EQ(s.agent->acceleration, 100);
    runFor(1);
    EXPECT_LT(glm::length(s.transform().position()), 0.2f) << "does not chase";
}

TEST_F(WalkingRobot, FiresEveryTwiceTheBulletRateWhileShootIsOn) {
    auto& s = robot();
    s.isOnGround = false;  // no patrol step switching Shoot off
    aimAt(s, {0, 0, 12});
    // aimAt() has set both fields; clearing this one keeps playerTarget but leaves the Shoot
    // parameter to the test.
    s.isTarget = false;
    step();
    anim->setBool("Shoot", true);
    runFor(2.05);
    const int shots = count("RobotShot");
    EXPECT_GE(shots, 4);
    EXPECT_LE(shots, 5) << "about every 0.4 s with a bullet rate of 0.2";
}

TEST_F(WalkingRobot, StoppingDistance20TurnsTheBodyButNotTheSpine) {
    for (float stopping : {10.0f, 20.0f}) {
        SCOPED_TRACE(stopping);
        auto& s = robot({0, 0, 0}, stopping);
        s.isOnGround = false;
        // The target lies along +x, hence the yaw of 90, and is raised to 5, so a spine that
        // follows it must tilt up.
        aimAt(s, {10, 5, 0});
        s.isTarget = false;
        step(3);
        EXPECT_NEAR(s.transform().eulerAngles().y, 90, 0.5f) << "the body turns";
        const bool spineLooksUp = s.spine->transform().forward().y > 0.1f;
        EXPECT_EQ(spineLooksUp, stopping != 20);
        // The next round builds another robot on the same spot, so this one has to be gone first.
        ir::Destroy(s.object());
        step();
    }
}

TEST_F(WalkingRobot, ReloadPausesFireForThreeSecondsOnlyWhileFiring) {
    auto& s = robot();
    step();
    // A distance of 12 is below the engage limit of 14.5, so AttackPlayer() below switches Shoot
    // on.
    aimAt(s, s.transform().position() + glm::vec3(0, 0, 12));
    s.Reload();  // Shoot is off: nothing happens
    // isShooting() is true although the animation is not firing: it tells whether fire is allowed,
    // and only a reload in progress clears it.
    EXPECT_TRUE(s.isShooting());
    EXPECT_FALSE(anim->getBool("Reload"));
    s.AttackPlayer();
    ASSERT_TRUE(anim->getBool("Shoot"));
    s.Reload();
    EXPECT_FALSE(s.isShooting());
    EXPECT_FALSE(anim->getBool("Shoot"));
    EXPECT_TRUE(anim->getBool("Reload"));
    // The checks stand on both sides of the 3 s pause, at 2.9 s and 3.1 s.
    runFor(2.9);
    EXPECT_FALSE(anim->getBool("Shoot"));
    runFor(0.2);
    EXPECT_FALSE(anim->getBool("Reload"));
    EXPECT_TRUE(anim->getBool("Shoot")) << "engaged again after the reload";
}

TEST_F(WalkingRobot, PatrolWithASingleWaypointKeepsItAndTwoAlternate) {
    waypoints({{5, 0, 0}});
    auto& s = robot();
    // That gives steps at about 2 s and 2.5 s, so a draw that insisted on a different waypoint
    // would already have hung the test.
    runFor(2.6);  // the patrol step runs from 2 s on, every 0.5 s
    EXPECT_EQ(s.wayPoint.wP.size(), 1u);
    EXPECT_EQ(s.currentWayPoint(), 0) << "no different waypoint to draw: the frame goes on";
    EXPECT_TRUE(anim->getBool("StartWalk"));

    // The first robot is replaced, not reused, so that the new one starts with both waypoints in
    // its list.
    ir::Destroy(s.object());
    object("WayPoint", {-5, 0, 0}, "Untagged", &route->transform());
    step();
    auto& r = robot({0, 0, 0});
    // Only the first patrol step, at 2 s, has run by now; a second one could move the index on
    // again.
    runFor(2.1);
    EXPECT_EQ(r.wayPoint.wP.size(), 2u);
    EXPECT_EQ(r.currentWayPoint(), 1) << "near waypoint 0, it moves on to the other";
}

TEST_F(WalkingRobot, TargetsTheRobotEnteringItsSphereAndFollowsTheActivePlayerAfterwards) {
    auto& s = robot();
    Object& me = *player;
    // At 40 the player is outside the sphere of radius 15, and at 10, further down, it is inside.
    me.transform().setPosition({0, 0, 40});
    body(me, {1, 2, 1}, /*kinematic=*/true);
    // The controller is disabled so that it does not run, yet its presence on the object is enough
    // for the robot to be targeted.
    me.addComponent<avatars::PlayerController>().setEnabled(false);
    step(3);
    EXPECT_FALSE(s.isTarget);
    me.transform().setPosition({0, 0, 10});
    step(3);
    EXPECT_TRUE(s.isTarget);
    EXPECT_EQ(s.playerTarget.get(), &me);
    EXPECT_FALSE(sphere(s).enabled()) << "the player's robot switches the sphere off";

    Object& car = object("Car", {30, 0, 0});
    Object& carAim = object("CarAim", {30, 1, 0}, "Untagged", &car.transform());
    gm().activePlayer = &car;
    // The re-targeting is not immediate; the test allows just over 3 s for it.
    runFor(3.1);
    EXPECT_EQ(s.playerTarget.get(), &carAim) << "re-targets the active player's first child";
}

TEST_F(WalkingRobot, DiesOnceFallsAndReportsOneSubObjective) {
    auto& s = robot();
    Handle<Object> enemy = &s.object();
    step();
    auto& health = *s.eFG;
    // Health goes from 30 to 10 and then to 0. Unlike the turret, whose health keeps falling after
    // death, this enemy ignores the later hits.
    health.ReduceEnemyHealth(20);
    EXPECT_FALSE(health.dead);
    health.ReduceEnemyHealth(10);
    EXPECT_TRUE(health.dead);
    health.ReduceEnemyHealth(10);
    health.ReduceEnemyHealth(10);
    EXPECT_FLOAT_EQ(health.enemyHealth, 0) << "damage after death changes nothing";
    EXPECT_FALSE(s.agent->enabled());
    EXPECT_FALSE(s.eRM->enabled());
    // With the body no longer kinematic, physics takes over and the robot can fall.
    EXPECT_FALSE(enemy->getComponent<Rigidbody>()->isKinematic);
    EXPECT_TRUE(enemy->getComponent<MinimapMarker>()->hidden);
    EXPECT_FALSE(health.mainCanvas->activeSelf());
    step();
    EXPECT_TRUE(triggered(*anim, "Dead"));
    runFor(2.45);
    EXPECT_TRUE(enemy);
    runFor(0.1);
    EXPECT_FALSE(enemy) << "removed 2.5 s after death";
    // The report arrives at about 3 s, after the enemy was removed at 2.5 s, so it must not depend
    // on the enemy still existing.
    runFor(0.6);
    EXPECT_EQ(gm().objCount, 1) << "one sub-objective report, 3 s after the kill";
    // The two extra hits came at the moment of death, so a second report from them would have
    // shown up by now.
    runFor(3);
    EXPECT_EQ(gm().objCount, 1);
}

TEST_F(WalkingRobot, IdleBlendFrom2Point0ToPose1StopsAt1Point99AndHolds) {
    auto& s = robot();
    s.isOnGround = false;
    runFor(7.9);  // the first pose (0) is reached at once; the next is drawn at 8 s
    auto& mover = *s.eRM;
    // Seed the game's generator so that the next draw is pose 1.
    unsigned seed = 1;
    // The search tries seeds until the first draw is 1, then seeds again with the same number
    // because the trial used up that draw. It works only if nothing else draws from the generator
    // before the robot picks its pose.
    for (;; ++seed) {
        Random::seed(seed);
        if (Random::range(0, 3) == 1) break;
    }
    Random::seed(seed);
    anim->setFloat("Idle", 2.0f);
    // This carries the time from 7.9 s past the draw at 8 s.
    runFor(0.15);
    EXPECT_EQ(mover.idleTarget(), 1);
    EXPECT_NEAR(anim->getFloat("Idle"), 1.99f, 1e-5) << "its whole part is 1: one step, then it holds";
    // The run ends at about 15.6 s, before the next pose would be drawn at 16 s.
    runFor(7.5);
    EXPECT_NEAR(anim->getFloat("Idle"), 1.99f, 1e-5) << "for 8 s";
}

TEST_F(WalkingRobot, IdleBlendDriftsUpByAFixedStepPerFrame) {
    auto& s = robot();
    s.isOnGround = false;
    runFor(7.9);
    unsigned seed = 1;
    for (;; ++seed) {
        Random::seed(seed);
        if (Random::range(0, 3) == 2) break;
    }
    Random::seed(seed);
    runFor(0.2);
    // A different pose would make the drift below meaningless, so the test stops here if the draw
    // was not 2.
    ASSERT_EQ(s.eRM->idleTarget(), 2);
    // The blend has already moved for a few frames since the draw, so only the difference is
    // compared. Thirty steps of 0.01 give 0.30, still well short of the pose at 2.
    const float before = anim->getFloat("Idle");
    step(30);
    EXPECT_NEAR(anim->getFloat("Idle") - before, 0.30f, 1e-3) << "0.01 a frame, not scaled by time";
}

}  // namespace
}  // namespace game_test
