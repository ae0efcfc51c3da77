// The game-over sequence as a player and the host see it, step by step: what happens in the
// frame the outcome is decided, what waits 0.2 s, and in which order the jingle, the screen,
// the saved values and the host report follow. Probes record the state at each visible step.
#include "tests/core/mission_fixture.h"

#include <cstdio>

#include "core/vocabulary.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"

using namespace mission_test;

namespace {

// Calls back when its object is activated: a screen coming up.
class ShownProbe : public ir::Behaviour {
    IR_COMPONENT(ShownProbe)
public:
    std::function<void()> shown;
    void onEnable() override {
        if (shown) shown();
    }
    static void reflect(ir::Reflector<ShownProbe>&) {}
};

}  // namespace

class GameOverSequenceTest : public MissionTest {
protected:
    GameOverSequenceTest() { ir::registerClass<ShownProbe>(); }

    // Watches the screens, the event lines and the saved values from the moment of the
    // decision on; `timeline` holds one line per visible step with the time since the decision.
    void watch(int level) {
        for (const char* screen : {"WinScreen", "FailScreen"})
            named(screen).addComponent<ShownProbe>().shown = [this, screen] { note(std::string(screen) + " shown"); };
        sink = ir::addEventSink([this](std::string_view kind, std::string_view text) {
            note("event " + std::string(kind) + " " + std::string(text));
        });
        this->level = level;
    }
    ~GameOverSequenceTest() override {
        if (sink >= 0) ir::removeEventSink(sink);
    }

    // The state a player could see or the store holds, in one line.
    std::string state() {
        ir::Object& director = named("GameManager");
        std::string s;
        s += world.time().timeScale == 1 ? "" : " time-scale-changed";
        s += named("Ambience").getComponent<ir::AudioSource>()->mute ? " muted" : "";
        s += timer().stop ? " timer-stopped" : "";
        s += gm().gameOver ? " game-over" : "";
        s += ir::input(world).getButton("FireBullets") ? " fire-held" : "";
        s += director.getComponent<ir::AudioSource>()->activeOneShots() > 0 ? " jingle" : "";
        s += ir::prefs().hasKey(core::starKey(level)) ? " star-stored" : "";
        s += " unlocked=" + std::to_string(ir::prefs().getInt("UnlockedLevels"));
        s += named("NextLevelButton").activeSelf() ? "" : " next-hidden";
        s += named("RewardText").activeSelf() ? " reward-text" : "";
        return s;
    }
    void note(const std::string& what) {
        if (t0 < 0) return;
        const double since = world.time().time - t0;
        char when[32];
        if (since < 1e-9) std::snprintf(when, sizeof when, "at once");
        else if (since > 0.2 - 1e-6 && since < 0.2 + ir::test::kFrame - 1e-6) std::snprintf(when, sizeof when, "0.2 s");
        else std::snprintf(when, sizeof when, "%.3f s", since);
        timeline.push_back(std::string(when) + ": " + what + " |" + state());
    }
    // The decision, with the fire button held: from here on every step is written down, and
    // every frame whose state differs from the last line written, for a quarter of a second.
    void decide(const std::function<void()>& how) {
        ir::input(world).setButtonDown("FireBullets");
        step();
        t0 = world.time().time;
        how();
        note("decided");
        while (world.time().time - t0 < 0.25) {
            step();
            if (timeline.back().substr(timeline.back().find('|') + 1) != state()) note("frame");
        }
        t0 = -1;
    }

    std::vector<std::string> timeline;
    double t0 = -1;
    int sink = -1;
    int level = 0;
};

TEST_F(GameOverSequenceTest, AWinMutesAndStopsAtOnceThenJingleScreenSavedValuesAndHost) {
    openLevel(0);
    startPlay();
    runFor(30);
    report();
    step();
    watch(0);
    decide([&] { report(); });
    EXPECT_EQ(timeline, (std::vector<std::string>{
                            "at once: event objective 2/2 | fire-held unlocked=0",
                            "at once: event gameover win | fire-held unlocked=0",
                            "at once: decided | muted timer-stopped game-over fire-held unlocked=0",
                            "0.2 s: WinScreen shown | muted timer-stopped game-over fire-held jingle unlocked=0",
                            "0.2 s: event host GameWin | muted timer-stopped game-over fire-held jingle star-stored unlocked=1",
                            "0.217 s: frame | muted timer-stopped game-over jingle star-stored unlocked=1",
                        }));
    EXPECT_NEAR(ir::prefs().getFloat("LevelStarReward0"), 150.0f / 180.0f, 0.001f);
}

TEST_F(GameOverSequenceTest, WinningTheLastLevelShowsTheRewardTextBeforeTheHostHears) {
    // The test scene has three levels: level 1's content is played as the last level.
    openLevel(1);
    gm().levelno = 11;
    ir::prefs().setInt("OpenSelectedLevel", 11);
    ir::prefs().setInt("UnlockedLevels", 11);
    startPlay();
    report();
    report();
    watch(11);
    decide([&] { report(); });
    ASSERT_EQ(timeline.size(), 6u);
    EXPECT_EQ(timeline[3], "0.2 s: WinScreen shown | muted timer-stopped game-over fire-held jingle unlocked=11");
    EXPECT_EQ(timeline[4],
              "0.2 s: event host GameWin | muted timer-stopped game-over fire-held jingle star-stored unlocked=11 "
              "next-hidden reward-text");
}

TEST_F(GameOverSequenceTest, ALossMutesAndStopsAtOnceThenJingleScreenAndHostWithNothingSaved) {
    openLevel(1);
    startPlay();
    runFor(5);
    watch(1);
    decide([&] { gm().GameLoseDelay(); });
    EXPECT_EQ(timeline, (std::vector<std::string>{
                            "at once: event gameover lose unnamed | fire-held unlocked=0",
                            "at once: decided | muted timer-stopped game-over fire-held unlocked=0",
                            "0.2 s: FailScreen shown | muted timer-stopped game-over fire-held jingle unlocked=0",
                            "0.2 s: event host GameFail | muted timer-stopped game-over fire-held jingle unlocked=0",
                            "0.217 s: frame | muted timer-stopped game-over jingle unlocked=0",
                        }));
}
