// The escort: a van on waypoint volumes that sets off when its objective begins, waits while the
// player is out of reach, completes its objective at the end of its route, and loses the mission
// with its own cause when enemy shots destroy it.
#include <gtest/gtest.h>

#include "avatars/waypoints.h"
#include "combat/projectiles.h"
#include "objectives/escort.h"
#include "tests/combat/game_fixture.h"

namespace game_test {
namespace {

class EscortTest : public GameTest {
protected:
    EscortTest() {
        robot = &object("Robot", {0, 0, -3}, "CharPlayer");
        gm().activePlayer = robot;
        Object& wp1 = object("WP1", {0, 0, 10}, "Waypoints");
        volume(wp1, {4, 4, 4});
        Object& wp2 = object("WP2", {0, 0, 20}, "Waypoints");
        volume(wp2, {4, 4, 4});
        van = &object("Van", {0, 0, 0}, "Escort");
        body(*van, {2, 2, 4}, /*kinematic=*/true);
        auto& follower = van->addComponent<avatars::WayPoints>();
        follower.wayPoints = {&wp1, &wp2};
        follower.speed = 5;
        follower.rotationSpeed = 0.5f;
        follower.setEnabled(false);
        // The second objective is the escort; its marker leads the player through AutopilotGoal.
        marker = gm().objectives.at(1).get();
        goal = &object("AutopilotGoal", {0, 0, 0}, "Untagged", &marker->transform());
        escort = &van->addComponent<objectives::Escort>();
        escort->objective = marker;
        escort->health = 30;
        escort->leash = 25;
    }
    float vanZ() const { return van->transform().position().z; }
    // Starts the escort: the first objective is reported done.
    void beginEscort() {
        core::reportObjective();
        runFor(0.1);
    }
    // An enemy bullet fired from 5 m beside the van, straight at it: a solid ball, or a trigger
    // volume as the enemies' bullets are.
    void shootAtVan(bool trigger = true) {
        Object*& bullet = trigger ? triggerBullet : solidBullet;
        if (!bullet)
            bullet = &makeTemplate("EnemyBullet", [trigger](Object& t) {
                auto& ball = t.addComponent<SphereCollider>();
                ball.radius = 0.2f;
                ball.isTrigger = trigger;
                t.addComponent<Rigidbody>().useGravity = false;
                auto& m = t.addComponent<combat::EnemyBulletMover>();
                m.Lifetime = 3;
                m.Speed = 20;
                m.damage = 10;
            });
        const glm::vec3 at = van->transform().position() + glm::vec3(5, 1, 0);
        Object& shot = Instantiate(*bullet, at, glm::quat(1, 0, 0, 0));
        shot.transform().lookAt(van->transform().position() + glm::vec3(0, 1, 0));
        runFor(0.6);
    }

    Object* robot = nullptr;
    Object* van = nullptr;
    Object* marker = nullptr;
    Object* goal = nullptr;
    Object* triggerBullet = nullptr;
    Object* solidBullet = nullptr;
    objectives::Escort* escort = nullptr;
};

TEST_F(EscortTest, TheVanSetsOffOnlyWhenItsObjectiveBeginsAndItsArrivalCompletesIt) {
    runFor(2);
    EXPECT_EQ(vanZ(), 0) << "it waits while another objective is current";
    EXPECT_FALSE(escort->underWay());
    beginEscort();
    EXPECT_TRUE(escort->underWay());
    EXPECT_EQ(events.texts("escort"), std::vector<std::string>{"start Van"});
    runFor(1);
    EXPECT_GT(vanZ(), 4);
    EXPECT_NEAR(goal->transform().position().z, vanZ() - 6, 0.5f) << "the player is led to behind the van";
    EXPECT_EQ(gm().objCount, 1);
    robot->transform().setPosition({0, 0, 12});  // keeping up
    runFor(3);
    EXPECT_EQ(gm().objCount, 2) << "the end of its route completes the objective";
    EXPECT_FALSE(escort->underWay());
}

TEST_F(EscortTest, TheVanWaitsWhileThePlayerIsOutOfReachAndOnceTheMissionIsOver) {
    beginEscort();
    robot->transform().setPosition({0, 0, -40});
    runFor(0.2);
    const float stopped = vanZ();
    runFor(2);
    EXPECT_EQ(vanZ(), stopped);
    robot->transform().setPosition({0, 0, -3});
    runFor(1);
    EXPECT_GT(vanZ(), stopped + 3);
    // Once the mission is over (here the time ran out) it stays where it is.
    gm().loseBecause(core::LoseCause::TimeUp);
    runFor(0.2);
    const float over = vanZ();
    runFor(1);
    EXPECT_EQ(vanZ(), over);
}

TEST_F(EscortTest, EnemyShotsDestroyTheVanAndLoseTheMissionWithItsCause) {
    shootAtVan();
    EXPECT_EQ(escort->health, 30) << "before its objective it is not under escort";
    beginEscort();
    robot->transform().setPosition({0, 0, -40});  // away: the van stands still while it is shot
    shootAtVan();
    EXPECT_EQ(escort->health, 20);
    EXPECT_FLOAT_EQ(gm().playerHealth, 100) << "the van's hits are not the player's";
    EXPECT_TRUE(events.texts("gameover").empty());
    shootAtVan(/*trigger=*/false);
    EXPECT_EQ(escort->health, 10);
    shootAtVan();
    EXPECT_TRUE(escort->destroyed());
    EXPECT_EQ(events.texts("gameover"), std::vector<std::string>{"lose escort-destroyed"});
    EXPECT_EQ(gm().loseCause(), core::LoseCause::EscortLost);
    EXPECT_EQ(gm().objCount, 1) << "a destroyed van completes nothing";
}

}  // namespace
}  // namespace game_test
