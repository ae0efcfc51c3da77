// The armed missions (6 to 11) as the gameplay scene loads them: ring courses and enemy groups
// show one child at a time, and the canyon's drifting ring is taken away by the ring remover at
// its route's end.
#include <gtest/gtest.h>

#include <vector>

#include "combat/walking_robot.h"
#include "core/game_manager.h"
#include "core/vocabulary.h"
#include "tests/content/content_fixture.h"

namespace ir::test {
namespace {

class MissionLevel : public ContentTest {
protected:
    core::GameManager* open(int level) {
        prefs().setInt("OpenSelectedLevel", level);
        if (!openScene("GamePlay")) return nullptr;
        return core::GameManager::instance.get();
    }
};

TEST_F(MissionLevel, OnlyTheFirstChildOfARingCourseOrEnemyGroupStartsShown) {
    struct Case {
        int level;
        int objective;
        std::string_view tag;
        int children;
    };
    for (const Case& c : {Case{7, 0, core::tags::Enemy, 5}, Case{9, 0, core::tags::Rings, 14},
                          Case{11, 0, core::tags::Enemy, 2}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        core::GameManager* gm = open(c.level);
        ASSERT_NE(gm, nullptr);
        Object& marker = *gm->objectives.at(size_t(c.objective));
        int tagged = 0;
        for (Transform* child : marker.transform().children()) {
            if (!child->object().compareTag(c.tag)) continue;
            EXPECT_EQ(child->object().activeSelf(), tagged == 0) << child->object().name();
            ++tagged;
        }
        EXPECT_EQ(tagged, c.children);
    }
}

// Mission 7's robots walk their patrol unaware of the player standing outside the gate, and
// take the player as their target once the player comes close.
TEST_F(MissionLevel, ThePatrolWalksItsRouteUntilThePlayerComesNear) {
    core::GameManager* gm = open(7);
    ASSERT_NE(gm, nullptr);
    Object& marker = *gm->objectives.at(0);
    std::vector<combat::EnemyRobotShooter*> patrol;
    for (Transform* child : marker.transform().children())
        if (auto* s = child->object().getComponent<combat::EnemyRobotShooter>()) patrol.push_back(s);
    ASSERT_EQ(patrol.size(), 5u);
    for (auto* s : patrol) {
        SCOPED_TRACE(s->object().name());
        EXPECT_FALSE(s->isTarget) << "no robot knows where the player is at the start";
        EXPECT_TRUE(s->isOnGround && s->isWalker);
    }
    combat::EnemyRobotShooter& first = *patrol.front();
    Object& robot = *gm->activePlayer;
    // The route turns whenever a waypoint is 25 m away, so in the yard the robot walks to and
    // fro: count the way it walks, not how far it gets.
    float walked = 0;
    glm::vec3 last = first.transform().position();
    for (int i = 0; i < 12 * 60; ++i) {
        step();
        walked += glm::length(first.transform().position() - last);
        last = first.transform().position();
    }
    EXPECT_FALSE(first.isTarget) << "the player at the gate is out of its range";
    EXPECT_GT(walked, 20.0f) << "it walks its route";
    // The player steps up beside it.
    robot.transform().setPosition(first.transform().position() + first.transform().forward() * 6.0f);
    runFor(1);
    EXPECT_TRUE(first.isTarget);
    EXPECT_EQ(first.playerTarget.get(), &robot);
}

TEST_F(MissionLevel, TheCanyonsDriftingRingIsRemovedAtTheEndOfItsRoute) {
    core::GameManager* gm = open(9);
    ASSERT_NE(gm, nullptr);
    Object* ring = at("/Levels/Level9/DriftingRing/BonusRing");
    ASSERT_NE(ring, nullptr);
    const glm::vec3 start = ring->transform().position();
    Handle<Object> handle = ring;
    runFor(4);
    ASSERT_TRUE(handle.get());
    EXPECT_GT(glm::length(handle->transform().position() - start), 5.0f) << "the ring drifts along its route";
    runFor(30);
    EXPECT_EQ(handle.get(), nullptr) << "the ring remover at the route's end takes it out";
}

}  // namespace
}  // namespace ir::test
