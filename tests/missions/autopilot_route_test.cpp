// The autopilot's way to the current objective: the level's route hints for that objective in
// order, each passed once within the skill's radius, then the objective's aim point (an explicit
// "AutopilotGoal", the first active ring or enemy, a shooting target wherever it has driven, or
// the marker itself); an emptied ring course gives no goal while the director closes it.
#include <gtest/gtest.h>

#include "app/autopilot/route.h"
#include "core/game_manager.h"
#include "tests/support/world_fixture.h"

namespace {
using namespace ir;
using autopilot::Goal;

class AutopilotRoute : public test::WorldTest {
protected:
    AutopilotRoute() {
        Object& d = world.createObject("GameManager");
        gm = &d.addComponent<core::GameManager>();  // awake only: the test sets the mission state
        level = &world.createObject("Level");
        Object& routes = world.createObject("AutopilotRoutes", &level->transform());
        routes.setActive(false);
        Object& r0 = world.createObject("Route0", &routes.transform());
        at(world.createObject("P0", &r0.transform()), {0, 0, 20});
        at(world.createObject("P1", &r0.transform()), {20, 0, 20});
        marker0 = &at(world.createObject("obj0", &level->transform()), {20, 0, 40});
        marker1 = &at(world.createObject("obj1", &level->transform()), {-30, 0, 0});
        vehicle = &world.createObject("Car");
        gm->activeLevel = level;
        gm->activeObjective = marker0;
        gm->objCount = 0;
    }
    static Object& at(Object& o, glm::vec3 p) {
        o.transform().setPosition(p);
        return o;
    }
    Goal next(glm::vec3 from) {
        vehicle->transform().setPosition(from);
        return route.next(*gm, *vehicle, 5);
    }
    core::GameManager* gm = nullptr;
    Object *level = nullptr, *marker0 = nullptr, *marker1 = nullptr, *vehicle = nullptr;
    autopilot::Route route;
};

TEST_F(AutopilotRoute, PassesTheHintsInOrderThenHeadsForTheMarker) {
    struct Step {
        glm::vec3 from;
        glm::vec3 goal;
        bool finalGoal;
    };
    const Step steps[] = {
        {{0, 0, 0}, {0, 0, 20}, false},
        {{30, 0, 30}, {0, 0, 20}, false},   // far from every point: still the first
        {{1, 0, 18}, {20, 0, 20}, false},   // within 5 m of P0: passed for good
        {{0, 0, 0}, {20, 0, 20}, false},    // going back does not bring P0 again
        {{19, 0, 22}, {20, 0, 40}, true},   // P1 passed: the marker
    };
    for (const Step& s : steps) {
        Goal g = next(s.from);
        ASSERT_TRUE(g.valid);
        EXPECT_EQ(g.point, s.goal) << s.from.x << "," << s.from.z;
        EXPECT_EQ(g.finalGoal, s.finalGoal);
    }
}

TEST_F(AutopilotRoute, ANewObjectiveStartsItsOwnRouteAndWithoutHintsGoesStraightThere) {
    next({0, 0, 0});
    gm->objCount = 1;  // no Route1 in this level
    gm->activeObjective = marker1;
    Goal g = next({0, 0, 0});
    EXPECT_TRUE(g.valid && g.finalGoal);
    EXPECT_EQ(g.point, glm::vec3(-30, 0, 0));
}

TEST_F(AutopilotRoute, AimsAtTheGoalChildOrTheFirstActiveRingAndWaitsOnAnEmptyCourse) {
    gm->objCount = 1;
    gm->activeObjective = marker1;
    Object& ring0 = at(world.createObject("Ring0", &marker1->transform()), {-30, 20, 50});
    Object& ring1 = at(world.createObject("Ring1", &marker1->transform()), {-30, 30, 100});
    ring0.setTag("Rings");
    ring1.setTag("Rings");
    ring1.setActive(false);  // shown 3 s after the first is passed
    EXPECT_EQ(next({0, 0, 0}).point, glm::vec3(-30, 20, 50));
    world.destroyImmediate(ring0);
    EXPECT_EQ(next({0, 0, 0}).point, glm::vec3(-30, 30, 100)) << "the next ring, not shown yet";
    world.destroyImmediate(ring1);
    EXPECT_FALSE(next({0, 0, 0}).valid) << "the director closes the course 3 s after its last ring";
    at(world.createObject("AutopilotGoal", &marker1->transform()), {-30, 0, 12});
    EXPECT_EQ(next({0, 0, 0}).point, glm::vec3(-30, 0, 12));
}

// A chase: the target drives away from its marker, and the way (the HUD's arrow too) follows it.
TEST_F(AutopilotRoute, FollowsAShootingTargetThatDrivesAwayFromItsMarker) {
    gm->objCount = 1;
    gm->activeObjective = marker1;
    Object& truck = at(world.createObject("Truck", &marker1->transform()), {-30, 0, 0});
    truck.setTag("ShootTarget");
    EXPECT_EQ(next({0, 0, 0}).point, glm::vec3(-30, 0, 0));
    at(truck, {-60, 0, 45});
    EXPECT_EQ(next({0, 0, 0}).point, glm::vec3(-60, 0, 45));
}

}  // namespace
