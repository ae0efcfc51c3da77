// The robot's missiles and bullet particles through the physics step and the particle
// simulation: what each tag of the hit object does, the explosion and the hit effect, and a
// hit on an object whose tag promises an enemy component it does not carry.
#include <gtest/gtest.h>

#include "combat/enemies.h"
#include "combat/projectiles.h"
#include "combat/walking_robot.h"
#include "tests/combat/game_fixture.h"

namespace game_test {
namespace {

// Fires the player's two weapons at a single block 5 m ahead and checks what is left of the block,
// its health, the explosion and the director's objective count. A test builds the block for one
// tag, launches a missile copy or plays the bullet burst, lets simulated time run past the moment
// of impact, and then reads the results. Spawned copies are counted by object name, so the names
// given to the templates matter. The director is shared by all cases of a looped test, which is
// why those loops reset its counters and destroy what survived before going on.
class PlayerProjectiles : public GameTest {
protected:
    // The player stands at z = -50, behind the origin where missiles and bullets start, so it is
    // out of their path along +z.
    PlayerProjectiles() {
        Object& player = object("Player", {0, 0, -50});
        object("AimPoint", {0, 1, -50}, "Untagged", &player.transform());
        gm().activePlayer = &player;
    }
    Object& missileTemplate() {
        // Speed and lifetime decide the timings used below: at 20 units a second the missile
        // reaches the block in about a quarter of a second, and an unspent one lasts 3 s.
        return makeTemplate("Missile", [&](Object& t) {
            t.addComponent<SphereCollider>().radius = 0.2f;
            t.addComponent<Rigidbody>().useGravity = false;
            auto& m = t.addComponent<combat::MissileMover>();
            m.Lifetime = 3;
            m.Speed = 20;
            m.collisionEffect = &effectTemplate();
        });
    }
    // What stands 5 m ahead: a static block with the tag and, where the tag asks, its enemy.
    Object& block(const char* tag, bool withEnemy) {
        Object& o = object("Block", {0, 0, 5}, tag);
        // The box is 1 deep and centred on z = 5, so its near face lies at z = 4.5, the place
        // where the bullet test expects the hit effect.
        wall(o, {4, 4, 1});
        object("Head", {0, 0, 5}, "Untagged", &o.transform());  // the helicopter's turning part
        if (!withEnemy) return o;
        std::string t = tag;
        // Tags without a branch here get no enemy component even when one is asked for, and
        // enemyHealth() then returns -1.
        if (t == "EnemyCar") {
            auto& e = o.addComponent<combat::EnemyDamage>();
            e.enemyHealth = 30;
            e.healthSlider = &slider("CarBar");
        } else if (t == "EnemyTank") {
            // Health is left at the component's default, so the expected 40 after one hit of 10
            // relies on a default of 50.
            auto& e = o.addComponent<combat::EnemyHeliShooter>();
            e.healthSlider = &slider("HeliBar");
            e.mainCanvas = &object("HeliCanvas");
        } else if (t == "Enemy") {
            auto& e = o.addComponent<combat::EnemyFireGroundedRobot>();
            e.enemyHealth = 30;
            e.healthSlider = &slider("RobotBar");
        }
        return o;
    }
    float enemyHealth(Object& o) {
        if (auto* e = o.getComponent<combat::EnemyDamage>()) return e->enemyHealth;
        if (auto* e = o.getComponent<combat::EnemyHeliShooter>()) return e->heliHealth;
        if (auto* e = o.getComponent<combat::EnemyFireGroundedRobot>()) return e->enemyHealth;
        return -1;
    }
    // The robot's bullet stream: one burst of identical particles along +z, and the hit effect.
    combat::BulletScript& bulletStream() {
        Object& o = object("Bullets");
        auto& ps = o.addComponent<ParticleSystem>();
        // The stream stays silent until a test calls play(), so the run time after that call
        // covers the whole flight.
        ps.playOnAwake = false;
        ps.loop = false;
        // At this speed the particles cover the 4.5 units to the block in about 0.23 s, well
        // inside both their lifetime and the 0.6 s the tests run.
        ps.startSpeed = 20;
        ps.startLifetime = 2;
        ps.emission.rateOverTime = 0;
        ps.emission.bursts = {ParticleBurst{0, 12, 1, 0.01f}};
        ps.shape.shape = EmitShape::Point;
        ps.simulationSpace = SimulationSpace::World;
        ps.collision.enabled = true;
        ps.collision.lifetimeLoss = 1;
        // The effect is parked at y = -20 and z = 0, so finding it later at z = 4.5 shows that the
        // hit moved it.
        Object& fx = object("HitEffect", {0, -20, 0});
        fx.addComponent<ParticleSystem>().playOnAwake = false;
        auto& b = o.addComponent<combat::BulletScript>();
        b.damage = 10;
        b.hitEffect = &fx;
        return b;
    }
};

struct MissileCase {
    const char* tag;
    bool withEnemy;
    bool blockRemains;
    float healthAfter;  // -1 where there is no enemy
    int explosions;
    int objectiveAfter;
};

TEST_F(PlayerProjectiles, MissileActsOnTheTagOfWhatItHits) {
    const MissileCase cases[] = {
        {"Untagged", false, true, -1, 1, 0},
        {"ShootTarget", false, false, -1, 0, 1},  // completes the objective, no explosion
        {"DummyDestroy", false, false, -1, 1, 0},
        {"EnemyCar", true, true, 20, 1, 0},
        {"EnemyTank", true, true, 40, 1, 0},
        {"Enemy", true, true, 20, 1, 0},
        {"Enemy", false, true, -1, 1, 0},  // no enemy component: logged and ignored
    };
    Object& missile = missileTemplate();
    for (const MissileCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.withEnemy ? " with enemy" : ""));
        // Without this reset an objective completed by the ShootTarget row would still be counted
        // in the rows after it.
        gm().objCount = 0;
        gm().updateOnce = true;
        logs.clear();
        Object& b = block(c.tag, c.withEnemy);
        // The handle turns false once the object is destroyed, which makes it usable after the
        // hit, whereas the plain reference b is not.
        Handle<Object> blockRef = &b;
        Instantiate(missile, {0, 0, 0}, glm::quat(1, 0, 0, 0));
        runFor(0.5);
        EXPECT_EQ(count("Missile"), 0);
        EXPECT_EQ(bool(blockRef), c.blockRemains);
        // Rows with -1 skip the health check; in some of them the block is already destroyed and b
        // must not be touched.
        if (c.healthAfter >= 0) {
            EXPECT_FLOAT_EQ(enemyHealth(b), c.healthAfter);
        }
        EXPECT_EQ(count("Explosion"), c.explosions);
        EXPECT_EQ(gm().objCount, c.objectiveAfter);
        if (std::string(c.tag) == "Enemy" && !c.withEnemy) {
            EXPECT_EQ(logs.count(LogLevel::Warning, "without EnemyFireGroundedRobot"), 1);
        }
        EXPECT_EQ(logs.count(LogLevel::Error), 0);
        // The hit comes about 0.2 s after launch, so by now, 2.6 s after launch, the 2 s of the
        // explosion are over.
        runFor(2.1);
        EXPECT_EQ(count("Explosion"), 0) << "the explosion is removed 2 s after the hit";
        // A surviving block would stand in the way of the next case's missile; the step after it
        // lets the removal take effect.
        if (blockRef) ir::Destroy(*blockRef);
        step();
    }
}

TEST_F(PlayerProjectiles, MissileThatHitsNothingIsGoneAfterItsLifetime) {
    Instantiate(missileTemplate(), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    // The two checks bracket the 3 s lifetime, at 2.9 s and 3.1 s, and there is no block for the
    // missile to meet.
    runFor(2.9);
    EXPECT_EQ(count("Missile"), 1);
    runFor(0.2);
    EXPECT_EQ(count("Missile"), 0);
    EXPECT_EQ(count("Explosion"), 0);
}

TEST_F(PlayerProjectiles, BulletBurstDamagesOncePerCallbackAndMovesTheHitEffect) {
    Object& heli = block("EnemyTank", true);
    combat::BulletScript& stream = bulletStream();
    step();
    stream.getComponent<ParticleSystem>()->play();
    runFor(0.6);
    // One reduction gives 50 - 10 = 40, while a reduction for each of the twelve particles would
    // take the health far below zero.
    EXPECT_FLOAT_EQ(heli.getComponent<combat::EnemyHeliShooter>()->heliHealth, 40)
        << "twelve particles in one callback lower health by damage once";
    Object& fx = *find("HitEffect");
    EXPECT_NEAR(fx.transform().position().z, 4.5f, 0.05f) << "moved to the first intersection";
    EXPECT_TRUE(fx.getComponent<ParticleSystem>()->isPlaying());
}

TEST_F(PlayerProjectiles, BulletsCompleteShootTargetsButLeaveMissileProps) {
    struct Case {
        const char* tag;
        bool remains;
        int objectiveAfter;
    };
    // DummyDestroy is the telling row: a missile removes such a block, but bullets must leave it
    // standing.
    for (const Case& c : {Case{"ShootTarget", false, 1}, Case{"DummyDestroy", true, 0}}) {
        SCOPED_TRACE(c.tag);
        gm().objCount = 0;
        gm().updateOnce = true;
        Handle<Object> target = &block(c.tag, false);
        combat::BulletScript& stream = bulletStream();
        step();
        stream.getComponent<ParticleSystem>()->play();
        runFor(0.6);
        EXPECT_EQ(bool(target), c.remains);
        EXPECT_EQ(gm().objCount, c.objectiveAfter);
        EXPECT_TRUE(find("HitEffect")->getComponent<ParticleSystem>()->isPlaying())
            << "the hit effect plays for a shooting target too";
        // The next round builds a new stream and effect under the same names, and find() could
        // return the old effect, still playing, if it were left behind.
        if (target) ir::Destroy(*target);
        ir::Destroy(stream.object());
        ir::Destroy(*find("HitEffect"));
        step();
    }
}

}  // namespace
}  // namespace game_test
