// Player health and the single lose entry: death by hits, the explosion or death animation,
// the fail sequence 3.2 s after the killing hit, and the R key.
#include "tests/core/mission_fixture.h"

#include "core/vocabulary.h"
#include "platform/anim/anim.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/third_person.h"

using namespace mission_test;

// Plays test levels through real frames and checks how a mission is lost: by health reaching zero,
// by the R key or by leaving the level's box. A killing hit sets gameOver at once, but its "lose
// destroyed" event comes about 3 s later and the fail screen shortly after that; the other two
// losses are published within one frame. The tests open a level, usually confirm the briefing,
// cause the loss and then read the recorded events, which must hold a single outcome.
TEST_F(MissionTest, TheTenthHitOfTenKillsTheRobotAndLosesThreeSecondsLater) {
    openLevel(1);
    startPlay();
    for (int i = 0; i < 9; ++i) gm().ReducePlayerHealth(10);
    EXPECT_FALSE(gm().gameOver);
    EXPECT_FLOAT_EQ(named("healthSlider").getComponent<ir::Slider>()->value(), 10.0f);
    gm().ReducePlayerHealth(10);
    EXPECT_FLOAT_EQ(gm().playerHealth, 0.0f);
    EXPECT_TRUE(gm().gameOver);
    step();
    EXPECT_TRUE(levelChild(1, "Police_Robot").getComponent<ir::Animator>()->isInState("Dead"));
    runFor(2.9);
    EXPECT_TRUE(events.texts("gameover").empty());
    runFor(0.2);
    EXPECT_EQ(events.texts("gameover"), std::vector<std::string>{"lose destroyed"});
    runFor(0.15);
    EXPECT_TRUE(named("FailScreen").activeSelf());
}

TEST_F(MissionTest, HitsAfterTheDeathLowerHealthButDoNotDieAgain) {
    openLevel(1);
    startPlay();
    gm().ReducePlayerHealth(100);
    gm().ReducePlayerHealth(10);
    gm().ReducePlayerHealth(10);
    // Health is not clamped at zero: 100 - 100 - 10 - 10 gives -20, and the two extra hits must
    // not start a second fail sequence.
    EXPECT_FLOAT_EQ(gm().playerHealth, -20.0f);
    runFor(5);
    EXPECT_EQ(events.texts("gameover").size(), 1u);
    // The first message comes from confirming the briefing in startPlay, so the loss itself
    // accounts for one GameFail.
    EXPECT_EQ(events.texts("host"), (std::vector<std::string>{"ClickMissionOKBtn", "GameFail"}));
}

TEST_F(MissionTest, AKillingHitOnACarSpawnsOneExplosionRemovedTwoSecondsLater) {
    openLevel(0);
    startPlay();
    report();  // robot -> car
    step();
    ir::Object& car = levelChild(0, "Ford_Mustang");
    glm::vec3 carAt = car.transform().position();
    // Counted after the hand-over frame, so the only difference the hit can make is the explosion
    // object, which is present at 1.9 s and gone by 2.1 s.
    size_t before = world.objectCount();
    gm().ReducePlayerHealth(150);
    EXPECT_EQ(world.objectCount(), before + 1);
    runFor(1.9);
    EXPECT_EQ(world.objectCount(), before + 1);
    runFor(0.2);
    EXPECT_EQ(world.objectCount(), before);
    EXPECT_TRUE(car.activeSelf());
    EXPECT_NEAR(glm::distance(car.transform().position(), carAt), 0.0f, 1e-4f);
}

TEST_F(MissionTest, DamageOfZeroOrBelowOnlyShiftsHealth) {
    struct Case {
        float start, damage, after;
        bool dead;
    };
    // Damage is plainly subtracted, so a negative value heals: 50 - (-25) = 75. Death depends on
    // the result and not on the size of the hit, which is why a hit of 0 at health 0 still counts
    // as dead.
    for (Case c : {Case{100, 0, 100, false}, Case{50, -25, 75, false}, Case{0, 0, 0, true},
                   Case{10, 10, 0, true}, Case{5, -10, 15, false}}) {
        // Reloading the scene gives each case a fresh gameOver flag. Play is not started, so the
        // rule is checked while the briefing is still open.
        openLevel(1);
        gm().playerHealth = c.start;
        gm().ReducePlayerHealth(c.damage);
        EXPECT_FLOAT_EQ(gm().playerHealth, c.after) << c.start << " - " << c.damage;
        EXPECT_EQ(gm().gameOver, c.dead) << c.start << " - " << c.damage;
    }
}

TEST_F(MissionTest, TheRKeyLosesTheMissionAtOnce) {
    // The fixture does not load key bindings, so this test loads them before it presses a key.
    ir::input(world).loadBindings(ir::contentRoot() / "input" / "bindings.json");
    openLevel(1);
    startPlay();
    ir::input(world).keyDown("r");
    step();
    ir::input(world).keyUp("r");
    EXPECT_TRUE(logs.contains("点击游戏结束"));
    EXPECT_EQ(events.texts("gameover"), std::vector<std::string>{"lose quit"});
    EXPECT_TRUE(gm().gameOver);
}

TEST_F(MissionTest, ADeathAfterAWinRunsTheDeathButNotASecondOutcome) {
    openLevel(0);
    startPlay();
    report();
    step();
    report();  // won
    // Lets the short wait after the win pass before the hit lands, and the 4 s run below outlasts
    // the 3 s death delay, so a second outcome would have had time to appear.
    runFor(0.3);
    gm().ReducePlayerHealth(1000);
    runFor(4);
    EXPECT_EQ(events.texts("gameover"), std::vector<std::string>{"win"});
    EXPECT_FALSE(named("FailScreen").activeSelf());
    EXPECT_TRUE(logs.contains("report ignored"));
}

// Once health reaches 0 the mission is lost: the avatar stops taking orders at once, and no
// report after the death (the last objective, a ring's delayed check, a win sent by name)
// turns the loss into a win; the fail sequence still comes 3 s later.
TEST_F(MissionTest, TheDeathStopsTheControlsAtOnceAndNothingAfterItWins) {
    struct Case {
        const char* after;
        int level, objectives;
    };
    // The objectives count is read only by the case that sends reports; the other two cases make a
    // single call instead.
    for (Case c : {Case{"objective reports", 1, 3}, Case{"a ring's check", 2, 2}, Case{"a win by name", 1, 3}}) {
        SCOPED_TRACE(c.after);
        openLevel(c.level);
        startPlay();
        // Fire is held down before the killing hit so that the check one frame later proves the
        // death released it.
        ir::input(world).setButtonDown("FireBullets");
        step();
        // Drops the message sent by confirming the briefing, so the host list below can be
        // compared with GameFail alone.
        events.clear();
        gm().ReducePlayerHealth(100);
        EXPECT_FALSE(named("panelRobot").activeSelf() || named("panelPlane").activeSelf());
        if (c.level == 1) {
            EXPECT_FALSE(levelChild(1, "Police_Robot").getComponent<ir::ThirdPersonUserControl>()->enabled());
        }
        step();
        EXPECT_FALSE(ir::input(world).getButton("FireBullets"));
        // The win by name is tested first because it shares level 1 with the plain reports;
        // choosing by level alone would send it to the report loop.
        if (std::string(c.after) == "a win by name") gm().GameWinDelay();
        else if (c.level == 2) gm().CheckDelayUpdate();
        else
            for (int i = 0; i < c.objectives; ++i) report();
        // Long enough for both the ring's 3 s check and the fail screen, about 3.2 s after the
        // hit, to have happened.
        runFor(3.5);
        EXPECT_EQ(gm().objCount, 0);
        EXPECT_EQ(events.texts("gameover"), std::vector<std::string>{"lose destroyed"});
        EXPECT_EQ(events.texts("host"), std::vector<std::string>{"GameFail"});
        EXPECT_TRUE(named("FailScreen").activeSelf());
        EXPECT_FALSE(named("WinScreen").activeSelf());
        EXPECT_FALSE(ir::prefs().hasKey(core::starKey(c.level)));
        // Saved values outlive a scene reload, so they are cleared to keep one case from affecting
        // the star check of the next.
        ir::prefs().deleteAll();
    }
}

TEST_F(MissionTest, AKillingHitInACarTakesAwayTheWheel) {
    openLevel(0);
    startPlay();
    report();  // robot -> car
    step();
    ir::CarController& car = *levelChild(0, "Ford_Mustang").getComponent<ir::CarController>();
    // Without control at this point, the check after the hit would pass without proving anything.
    ASSERT_TRUE(car.controlEnabled);
    gm().ReducePlayerHealth(100);
    EXPECT_FALSE(car.controlEnabled);
    EXPECT_FALSE(named("panelCar").activeSelf());
}

// Leaving the level's box on any side, or through its floor, loses in the frame it happens;
// inside it, before play starts or after the outcome, the box decides nothing.
TEST_F(MissionTest, LeavingTheLevelsBoundsLosesInThatFrame) {
    struct Case {
        const char* what;
        glm::vec3 offset;  // from the box's centre, (0, 90, 0) in the level
        bool playing;
        const char* outcome;  // "" = no outcome
    };
    const Case cases[] = {
        {"inside", {0, 0, 0}, true, ""},
        {"past +x", {61, 0, 0}, true, "lose left-area"},
        {"past -z", {0, 0, -61}, true, "lose left-area"},
        {"below the floor", {0, -111, 0}, true, "lose left-area"},
        {"above the ceiling", {0, 111, 0}, true, "lose left-area"},
        {"outside during the briefing", {61, 0, 0}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        openLevel(1);
        if (c.playing) startPlay();
        // The box spans 120 by 220 by 120 around (0, 90, 0), so its half sizes are 60, 110 and 60.
        // Offsets of 61 sideways and 111 up or down therefore land one unit outside.
        gm().levelStats->boundsMin = {-60, -20, -60};
        gm().levelStats->boundsMax = {60, 200, 60};
        // The centre is given in the level's own space and converted to world space, so the
        // offsets hold wherever the level is placed.
        const glm::vec3 centre = gm().activeLevel->transform().transformPoint({0, 90, 0});
        gm().activePlayer->transform().setPosition(centre + c.offset);
        step();
        EXPECT_EQ(events.texts("gameover"), c.outcome[0] ? std::vector<std::string>{c.outcome}
                                                         : std::vector<std::string>{});
    }
}
