// Mission 7's escort as the game builds it: the supply van stands still until its objective is
// the current one, then sets off for the depot; left alone with the ambush it is shot to pieces
// and the mission is lost with its own cause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/kit.h"
#include "objectives/escort.h"
#include "platform/ui/widgets.h"
#include "tests/content/content_fixture.h"

namespace ir::test {
namespace {

class EscortMission : public ContentTest {
protected:
    void SetUp() override {
        openMission(7);
        if (HasFatalFailure()) return;
        van = at("/Levels/Level7/Escort_obj2/SupplyVan");
        ASSERT_NE(van, nullptr);
        escort = van->getComponent<objectives::Escort>();
        ASSERT_NE(escort, nullptr);
    }
    core::GameManager& gm() { return *core::GameManager::instance; }
    // Completes the current objective as its own trigger would, then lets the hand-over run.
    void completeObjective() {
        core::reportObjective();
        runFor(3);
    }
    glm::vec3 vanAt() const { return van->transform().position(); }

    Object* van = nullptr;
    objectives::Escort* escort = nullptr;
};

TEST_F(EscortMission, TheVanWaitsForItsObjectiveAndTheAmbushDestroysItWhenLeftAlone) {
    const glm::vec3 start = vanAt();
    completeObjective();  // the patrol
    runFor(5);
    EXPECT_EQ(vanAt(), start) << "the sweep is current: the van stands";
    EXPECT_FALSE(escort->underWay());
    completeObjective();  // the sweep
    ASSERT_EQ(gm().objCount, 2);
    EXPECT_TRUE(escort->underWay());
    EXPECT_GT(glm::distance(vanAt(), start), 3.0f) << "the van sets off with the player beside it";
    EXPECT_EQ(events.texts("escort"), std::vector<std::string>{"start SupplyVan"});

    // The player walks away: the van waits, the ambushers come for it.
    gm().activePlayer->transform().setPosition({-100, 0.1f, -100});
    runFor(90);
    EXPECT_TRUE(escort->destroyed());
    EXPECT_EQ(events.texts("gameover"), std::vector<std::string>{"lose escort-destroyed"});
    EXPECT_EQ(gm().objCount, 2) << "a destroyed escort completes nothing";
}

}  // namespace
}  // namespace ir::test
