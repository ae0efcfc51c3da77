// Simple destructibles, ground turrets and helicopters: health and death, the turret's cadence,
// range test and firing animation, and the helicopter's ray-checked, delayed rockets.
#include <gtest/gtest.h>

#include "combat/enemies.h"
#include "tests/combat/game_fixture.h"

namespace game_test {
namespace {

// --- EnemyDamage ---------------------------------------------------------------------------

class Destructible : public GameTest {
protected:
    // The canvas and the bar are objects of their own, not children of the crate, so they can
    // still be read after the crate is gone.
    combat::EnemyDamage& enemy(float health, bool blasts) {
        Object& o = object("Crate", {0, 0, 10}, "EnemyCar");
        o.addComponent<MinimapMarker>();
        auto& e = o.addComponent<combat::EnemyDamage>();
        e.enemyHealth = health;
        e.mainCanvas = &object("CrateCanvas");
        e.healthSlider = &slider("CrateBar");
        e.blast = &effectTemplate("Blast");
        e.useBlastOnDeath = blasts;
        return e;
    }
};

TEST_F(Destructible, DiesOnTheHitThatReachesZeroAndIsGoneHalfASecondLater) {
    auto& e = enemy(30, true);
    // The handle is taken before the crate dies, because e itself must not be used after the
    // removal.
    Handle<Object> crate = &e.object();
    e.ReduceEnemyHealth(10);
    e.ReduceEnemyHealth(10);
    // Two hits leave 30 - 20 = 10, so the crate is alive and its canvas still shows.
    EXPECT_TRUE(e.mainCanvas->activeSelf());
    EXPECT_FLOAT_EQ(e.healthSlider->value(), 10);
    e.ReduceEnemyHealth(10);
    EXPECT_FLOAT_EQ(e.enemyHealth, 0) << "exactly 0 counts as dead";
    EXPECT_FALSE(e.mainCanvas->activeSelf());
    EXPECT_TRUE(crate->getComponent<MinimapMarker>()->hidden);
    step();
    EXPECT_EQ(count("Blast"), 1);
    // Together with the step above this makes about 0.47 s since death, just short of the half
    // second; the next 0.1 s goes past it.
    runFor(0.45);
    EXPECT_TRUE(crate);
    runFor(0.1);
    EXPECT_FALSE(crate);
}

TEST_F(Destructible, OverkillShowsTheNegativeValueAndAHitWhileDyingBlastsAgain) {
    auto& e = enemy(30, true);
    e.ReduceEnemyHealth(45);
    // The bar receives 30 - 45 = -15 before the health is raised to 0. The helper's slider starts
    // at -1000, so the negative value is not clamped away.
    EXPECT_FLOAT_EQ(e.healthSlider->value(), -15);
    EXPECT_FLOAT_EQ(e.enemyHealth, 0);
    // The second hit has to land within the half second before removal, while e still exists.
    runFor(0.2);
    e.ReduceEnemyHealth(5);  // no dead flag: the death steps run again
    step();
    EXPECT_EQ(count("Blast"), 2);
}

// --- EnemyFireGrounded ---------------------------------------------------------------------

class Turret : public GameTest {
protected:
    // The player is 30 ahead, and 30 squared is 900, below the range of 1000, so the turret has a
    // target from the first frame.
    Turret() {
        player = &object("PlayerCar", {0, 0, 30});
        gm().activePlayer = player;
        Object& o = object("Turret", {0, 0, 0}, "Enemy");
        o.addComponent<CapsuleCollider>();
        o.addComponent<MinimapMarker>();
        anim = &animator(o, {{"EnemyShoot", "bool"}, {"EnemyDead", "trigger"}});
        t = &o.addComponent<combat::EnemyFireGrounded>();
        // The shot template is empty, so copies stay where they appear and their count serves as
        // the number of shots fired so far.
        t->bullet = &makeTemplate("TurretShot", [](Object&) {});
        t->bulletSpawnLocation = &object("Muzzle", {0, 1, 1}, "Untagged", &o.transform());
        t->fireRate = 0.5f;
        t->fireRateSound = 0.5f;
        t->maxRange = 1000;
        t->enemyHealth = 30;
        t->mainCanvas = &object("TurretCanvas", {0, 3, 0}, "Untagged", &o.transform());
        t->healthSlider = &slider("TurretBar");
        t->blast = &effectTemplate("Blast");
        t->useBlastOnDeath = true;
    }
    Object* player = nullptr;
    Animator* anim = nullptr;
    combat::EnemyFireGrounded* t = nullptr;
};

TEST_F(Turret, FiresAboutOncePerSecondWithAFireRateOfHalfASecond) {
    // With the first shot at the start and 61 frames between shots, the fifth comes at about 4.07
    // s and a sixth would come at about 5.08 s, just after this run.
    runFor(5.05);
    // Shots are at least twice the rate apart: about 1.02 s at 60 frames per second.
    EXPECT_EQ(count("TurretShot"), 5);
    EXPECT_TRUE(anim->getBool("EnemyShoot"));
    EXPECT_NEAR(t->transform().eulerAngles().y, 0, 1e-3) << "faces the player";
}

TEST_F(Turret, RangeComparesTheSquaredDistanceWithMaxRangeAsStored) {
    struct Case {
        float distance, maxRange;
        bool inRange;
    };
    // Distance 30 gives 900, which passes against 1000 but not against 900, so the comparison is
    // strict. Distance 32 gives 1024 and fails against 1000, and distance 5 gives 25, just under
    // 26.
    for (const Case& c : {Case{30, 1000, true}, Case{30, 900, false}, Case{32, 1000, false}, Case{5, 26, true}}) {
        SCOPED_TRACE(c.distance);
        player->transform().setPosition({0, 0, c.distance});
        t->maxRange = c.maxRange;
        step();
        EXPECT_EQ(t->isInRange, c.inRange);
        EXPECT_EQ(anim->getBool("EnemyShoot"), c.inRange);
    }
}

TEST_F(Turret, LeavingAndReenteringRangeSwitchesTheFiringAnimationOffAndOn) {
    step();
    EXPECT_TRUE(anim->getBool("EnemyShoot"));
    // The squared distance is now 1600, outside 1000; the later position (10, 0, 20) gives 500 and
    // is inside again.
    player->transform().setPosition({0, 0, 40});
    step();
    EXPECT_FALSE(anim->getBool("EnemyShoot"));
    player->transform().setPosition({10, 0, 20});
    step();
    EXPECT_TRUE(anim->getBool("EnemyShoot"));
    // The expected yaw is the angle whose tangent is 10 / 20, about 26.6 degrees from the z axis.
    EXPECT_NEAR(t->transform().eulerAngles().y, glm::degrees(std::atan2(10.0f, 20.0f)), 0.01);
}

TEST_F(Turret, AimsOnlyAboutTheVerticalAxisByDefault) {
    // The target is 45 degrees up and still in range (squared distance 800), so a turret that
    // pitched would show it clearly in x.
    player->transform().setPosition({0, 20, 20});
    step();
    const glm::vec3 e = t->transform().eulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3);
    EXPECT_NEAR(e.z, 0, 1e-3);
}

TEST_F(Turret, StopsWhenTheMissionIsOver) {
    step();
    gm().gameOver = true;
    const int shots = count("TurretShot");
    // At about one shot a second, a turret that kept firing would add at least two in this time.
    runFor(3);
    EXPECT_EQ(count("TurretShot"), shots);
    EXPECT_FALSE(anim->getBool("EnemyShoot"));
}

TEST_F(Turret, DiesOnceDetachedFromAMovingParentAndLaterHitsOnlyLowerTheBar) {
    Object& truck = object("Truck", {5, 0, 0});
    // Passing true keeps the world position, so the turret stays at x = 0 although the truck is at
    // x = 5.
    t->transform().setParent(&truck.transform(), true);
    step();
    t->ReduceEnemyHealth(30);
    EXPECT_TRUE(t->dead);
    EXPECT_EQ(t->transform().parent(), nullptr);
    EXPECT_FALSE(t->getComponent<CapsuleCollider>()->enabled());
    EXPECT_FALSE(t->mainCanvas->activeSelf());
    t->ReduceEnemyHealth(30);
    EXPECT_FLOAT_EQ(t->healthSlider->value(), -30) << "the bar follows the health after death";
    // A turret still attached would be carried 45 units along x, which the position check below
    // would catch.
    truck.transform().setPosition({50, 0, 0});
    const int shots = count("TurretShot");
    runFor(1);
    EXPECT_EQ(count("Blast"), 1) << "no second death";
    EXPECT_TRUE(triggered(*anim, "EnemyDead"));
    EXPECT_NEAR(t->transform().position().x, 0, 1e-4) << "stays where it died";
    EXPECT_EQ(count("TurretShot"), shots) << "a dead turret does not fire";
    Handle<Object> turret = &t->object();
    // This brings the time since death to about 3.1 s; the handle is needed because t is no longer
    // valid afterwards.
    runFor(2.1);
    EXPECT_FALSE(turret) << "removed destroyEnemyAfterDeathIn (3 s) after death";
}

// --- EnemyHeliShooter ----------------------------------------------------------------------

class Helicopter : public GameTest {
protected:
    Helicopter() {
        player = &object("Plane", {0, 0, 40});
        gm().activePlayer = player;
        Object& o = object("Heli", {0, 0, 0}, "EnemyTank");
        o.addComponent<MinimapMarker>();
        // The cabin has to be created before the pivot: the aiming check reads child(0) and
        // expects the part that turns.
        object("Cabin", {0, 0, 0}, "Untagged", &o.transform());
        pivot = &object("Pivot", {0, 0, 0}, "Untagged", &o.transform());
        h = &o.addComponent<combat::EnemyHeliShooter>();
        h->rocket = &makeTemplate("Rocket", [](Object&) {});
        h->RocketReloadTime = 3;
        h->WeaponsPivot = {pivot};
        h->maxRange = 2000;
        h->mainCanvas = &object("HeliCanvas", {0, 2, 0}, "Untagged", &o.transform());
        h->healthSlider = &slider("HeliBar");
        h->blast = &effectTemplate("Blast");
        h->useBlastOnDeath = true;
        // The player has no collider here, so a ray towards it passes through and hits this wall.
        // Its centre at 50.5 less half its depth gives the face at 50.
        Object& w = object("Wall", {0, 0, 50.5f});
        wall(w, {20, 20, 1});  // its face is 50 from the pivot
    }
    Object* player = nullptr;
    Object* pivot = nullptr;
    combat::EnemyHeliShooter* h = nullptr;
};

TEST_F(Helicopter, RocketFollowsARayHitAt50After0Point9SecondsFromThePivotsPlaceThen) {
    step(2);
    EXPECT_GT(h->curRocketReload(), 2.9f) << "the attempt was made at once";
    runFor(0.5);
    // The pivot moves about half a second after the attempt, while the rocket is still pending. A
    // rocket at x = 3 therefore shows that the spawn place is read at launch and not when the ray
    // was cast.
    pivot->transform().setPosition({3, 0, 0});
    // About 0.83 s have passed by the next check, short of the 0.9 s delay, and the following 0.15
    // s goes beyond it.
    runFor(0.3);
    EXPECT_EQ(count("Rocket"), 0);
    runFor(0.15);
    ASSERT_EQ(count("Rocket"), 1);
    EXPECT_NEAR(find("Rocket")->transform().position().x, 3, 1e-4);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(h->transform().child(0).forward(), glm::vec3(0, 0, 1), 1e-4f)))
        << "the cabin faces the player";
}

TEST_F(Helicopter, AttemptsAShotEveryReloadTimeWhileThePlayerIsInRange) {
    // Each rocket appears about 0.9 s after its attempt, so the third, from the attempt at 6 s, is
    // out at about 6.9 s and is counted.
    runFor(7.5);
    EXPECT_EQ(count("Rocket"), 3) << "attempts at 0, 3 and 6 s";
}

TEST_F(Helicopter, RangeIsASquaredLengthAndARestedHelicopterFiresAtOnceOnReturn) {
    h->maxRange = 1500;  // the player is 40 away: 1600
    // The reload time keeps running down while the player is out of range, so after 4 s it has
    // used up its 3 s.
    runFor(4);
    EXPECT_EQ(count("Rocket"), 0);
    EXPECT_LE(h->curRocketReload(), 0);
    h->maxRange = 2000;
    step();
    EXPECT_GT(h->curRocketReload(), 2.9f) << "fired at the first frame back in range";
    runFor(1);
    EXPECT_EQ(count("Rocket"), 1);
}

TEST_F(Helicopter, ARayThatHitsNothingSpendsTheAttempt) {
    // The wall is the only collider in the line of fire, so without it the ray has nothing to hit.
    ir::Destroy(*find("Wall"));
    step();
    runFor(2);
    EXPECT_EQ(count("Rocket"), 0);
    // About 1 s of the 3 s reload should remain, which shows that the attempt started the reload
    // although no rocket came.
    EXPECT_GT(h->curRocketReload(), 0.5f);
}

TEST_F(Helicopter, FiveHitsOf10DestroyTheDefaultHelicopterHalfASecondLater) {
    Handle<Object> heli = &h->object();
    // The fixture does not set heliHealth, so this relies on the default of 50: four hits leave 10
    // and the fifth reaches 0.
    for (int i = 0; i < 4; ++i) h->ReduceEnemyHeliHealth(10);
    EXPECT_FLOAT_EQ(h->heliHealth, 10);
    EXPECT_TRUE(h->mainCanvas->activeSelf());
    h->ReduceEnemyHeliHealth(10);
    EXPECT_FLOAT_EQ(h->heliHealth, 0);
    EXPECT_FALSE(h->mainCanvas->activeSelf());
    EXPECT_TRUE(heli->getComponent<MinimapMarker>()->hidden);
    runFor(0.45);
    EXPECT_TRUE(heli);
    runFor(0.1);
    EXPECT_FALSE(heli);
    EXPECT_EQ(count("Blast"), 1);
}

}  // namespace
}  // namespace game_test
