// Enemy bullets and missiles flown through the physics step into the player's bodies: which
// contacts hurt, that each projectile is gone after its first contact or its lifetime, and
// where the missile's explosion appears.
#include <gtest/gtest.h>

#include "combat/projectiles.h"
#include "tests/combat/game_fixture.h"

namespace game_test {
namespace {

class EnemyProjectiles : public GameTest {
protected:
    // A projectile template fired along +z from the origin at 20 m/s (slow enough for thin
    // targets at the fixed step).
    template <class Mover>
    Object& projectile(const char* name, bool withEffect) {
        return makeTemplate(name, [&](Object& t) {
            t.addComponent<SphereCollider>().radius = 0.2f;
            auto& rb = t.addComponent<Rigidbody>();
            rb.useGravity = false;
            auto& m = t.addComponent<Mover>();
            m.Lifetime = 3;
            m.Speed = 20;
            if constexpr (requires { m.collisionEffect; })
                if (withEffect) m.collisionEffect = &effectTemplate();
        });
    }
    // The player's body 5 m ahead: a solid box, or a trigger volume on a kinematic body.
    Object& target(const char* tag, bool trigger) {
        Object& o = object("Target", {0, 0, 5}, tag);
        auto& rb = body(o, {4, 4, 1}, /*kinematic=*/true);
        (void)rb;
        o.getComponent<BoxCollider>()->isTrigger = trigger;
        return o;
    }
};

struct HitCase {
    const char* tag;
    bool trigger;
    float healthAfter;
};

TEST_F(EnemyProjectiles, BulletHurtsTheRobotOnContactAndAnyPlayerBodyOnlyThroughItsTrigger) {
    const HitCase cases[] = {
        {"CharPlayer", false, 90},  // a solid hit on the robot
        {"Player", false, 100},     // a solid hit on a car does nothing
        {"Player", true, 90},       // a car's trigger volume counts
        {"CharPlayer", true, 90},
        {"Untagged", false, 100},
        {"Untagged", true, 100},
    };
    Object& shot = projectile<combat::EnemyBulletMover>("EnemyBullet", false);
    for (const HitCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.trigger ? " trigger" : " solid"));
        gm().playerHealth = 100;
        Object& t = target(c.tag, c.trigger);
        Instantiate(shot, {0, 0, 0}, glm::quat(1, 0, 0, 0));
        runFor(1);
        EXPECT_FLOAT_EQ(gm().playerHealth, c.healthAfter);
        EXPECT_EQ(count("EnemyBullet"), 0) << "gone at its first contact";
        ir::Destroy(t);
        step();
    }
}

TEST_F(EnemyProjectiles, MissileHurtsEveryPlayerBodyOnceAndExplodesWhereItHits) {
    const HitCase cases[] = {
        {"Player", false, 90}, {"CharPlayer", false, 90}, {"Player", true, 90}, {"CharPlayer", true, 90},
        {"Untagged", false, 100},
    };
    Object& shot = projectile<combat::EnemyMissileMover>("EnemyMissile", true);
    for (const HitCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.trigger ? " trigger" : " solid"));
        gm().playerHealth = 100;
        Object& t = target(c.tag, c.trigger);
        Instantiate(shot, {0, 0, 0}, glm::quat(1, 0, 0, 0));
        runFor(0.6);
        EXPECT_FLOAT_EQ(gm().playerHealth, c.healthAfter);
        EXPECT_EQ(count("EnemyMissile"), 0);
        ASSERT_EQ(count("Explosion"), 1);
        EXPECT_NEAR(find("Explosion")->transform().position().z, 4.5f, 0.4f) << "where it hit";
        runFor(2.1);
        EXPECT_EQ(count("Explosion"), 0) << "removed 2 s later";
        ir::Destroy(t);
        step();
    }
}

TEST_F(EnemyProjectiles, MissileInATriggerVolumeExplodesAtItsOwnPosition) {
    Object& v = object("Zone", {0, 0, 0}, "Player");
    body(v, {20, 20, 20}, /*kinematic=*/true);
    v.getComponent<BoxCollider>()->isTrigger = true;
    Instantiate(projectile<combat::EnemyMissileMover>("EnemyMissile", true), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    runFor(0.2);
    EXPECT_FLOAT_EQ(gm().playerHealth, 90);
    ASSERT_EQ(count("Explosion"), 1);
    EXPECT_LT(find("Explosion")->transform().position().z, 1.0f)
        << "at the missile, not on the volume's faces 10 m away";
}

TEST_F(EnemyProjectiles, ProjectileThatHitsNothingIsGoneAfterItsLifetime) {
    Instantiate(projectile<combat::EnemyBulletMover>("EnemyBullet", false), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    runFor(2.9);
    EXPECT_EQ(count("EnemyBullet"), 1);
    runFor(0.2);
    EXPECT_EQ(count("EnemyBullet"), 0);
    EXPECT_FLOAT_EQ(gm().playerHealth, 100);
}

}  // namespace
}  // namespace game_test
