// Missions 6 to 11 as the gameplay scene loads them: ring courses and enemy groups show one child
// at a time, and the canyon's drifting ring is taken away by the ring remover at its route's end.
#include <gtest/gtest.h>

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
    for (const Case& c : {Case{7, 0, core::tags::Enemy, 3}, Case{9, 0, core::tags::Rings, 8},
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
