// The music as a player hears it: the menu plays its loop, a mission its calm loop, and the
// combat loop fades in when enemies open fire and out again after a quiet spell; each loop is
// stereo at 44.1 kHz and long enough not to grate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avatars/mission_music.h"
#include "core/game_manager.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"
#include "tests/content/content_fixture.h"

namespace ir::test {
namespace {

class Music : public ContentTest {
protected:
    // The playing music sources among the live objects.
    std::vector<AudioSource*> playingMusic() {
        std::vector<AudioSource*> out;
        world.forEachActive([&](Object& o) {
            for (auto* s : o.getComponents<AudioSource>())
                if (s->music && s->isPlaying()) out.push_back(s);
        });
        return out;
    }
    Object* named(const std::string& name) {
        Object* found = nullptr;
        world.forEachActive([&](Object& o) {
            if (!found && o.name() == name) found = &o;
        });
        return found;
    }
    void expectOneLoop(const std::string& clip) {
        const auto music = playingMusic();
        ASSERT_EQ(music.size(), 1u) << "one music loop at a time";
        const AudioSource& s = *music[0];
        EXPECT_EQ(s.clip.name(), clip);
        EXPECT_TRUE(s.loop);
        EXPECT_EQ(s.clip.channels(), 2);
        EXPECT_EQ(s.clip.frequency(), 44100);
        EXPECT_GT(s.clip.length(), 12.0f);
        EXPECT_GT(s.volume, 0.1f);
        EXPECT_LT(s.volume, 0.5f) << "under the effects";
    }
};

TEST_F(Music, TheMenuPlaysItsLoop) {
    ASSERT_TRUE(openScene("MainMenu"));
    step(3);
    expectOneLoop("audio/music_menu.ogg");
}

TEST_F(Music, EachMissionStartsOnTheCalmLoop) {
    for (int level : {0, 4, 5, 11}) {
        SCOPED_TRACE("mission " + std::to_string(level));
        openMission(level);
        expectOneLoop("audio/music_mission.ogg");
    }
}

// Mission 5 begins out of the turrets' reach. A turret brought beside the car opens fire: the combat loop crossfades in. Taken away again,
// the fight ends, and after the quiet spell the calm loop fades back in where it had paused.
TEST_F(Music, FightingSwitchesToTheCombatLoopAndAQuietSpellBack) {
    openMission(5);
    auto* music = named("Music")->getComponent<avatars::MissionMusic>();
    ASSERT_NE(music, nullptr);
    Object* turret = named("Turret");
    ASSERT_NE(turret, nullptr);
    const glm::vec3 away = turret->transform().position();
    const glm::vec3 car = core::GameManager::instance->activePlayer->transform().position();

    runFor(3);
    EXPECT_EQ(music->combatMix(), 0.0f) << "no fight yet";
    const float calmPausedNear = music->calm->time();
    turret->transform().setPosition(car + glm::vec3(6, 0, 6));
    runFor(1.5);
    EXPECT_GT(music->combatMix(), 0.1f) << "fading in";
    EXPECT_LT(music->combatMix(), 0.9f) << "a crossfade, not a cut";
    EXPECT_EQ(playingMusic().size(), 2u) << "both loops sound during the crossfade";
    runFor(2);
    expectOneLoop("audio/music_combat.ogg");

    turret->transform().setPosition(away);
    runFor(6);
    EXPECT_EQ(music->combatMix(), 1.0f) << "the quiet spell has not passed";
    runFor(10);
    expectOneLoop("audio/music_mission.ogg");
    EXPECT_GT(music->calm->time(), calmPausedNear) << "the calm loop resumes, it does not restart";
}

// The robot's own fire brings in the combat loop only in a fight: shots into empty air on the
// calm range of mission 6 (its targets ahead, the jeeps well off the line of fire) leave the calm
// loop playing; the same fire with an enemy jeep standing close by is a fight.
TEST_F(Music, TheRobotsFireIsAFightOnlyNearEnemies) {
    openMission(6);
    auto* music = named("Music")->getComponent<avatars::MissionMusic>();
    ASSERT_NE(music, nullptr);
    const glm::vec3 robot = core::GameManager::instance->activePlayer->transform().position();
    input(world).setButtonDown("FireBullets");
    runFor(4);
    EXPECT_EQ(music->combatMix(), 0.0f) << "firing into the air is not a fight";
    expectOneLoop("audio/music_mission.ogg");
    input(world).setButtonUp("FireBullets");
    runFor(0.5);

    struct Case {
        const char* name;
        glm::vec3 jeepOffset;  // from the robot, which faces +z
    } cases[] = {
        {"a jeep beside the robot", {-12, 0, 6}},
        {"a jeep far down the line of fire", {2, 0, 50}},
    };
    Object* jeep = named("JeepC");
    ASSERT_NE(jeep, nullptr);
    const glm::vec3 home = jeep->transform().position();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        jeep->transform().setPosition(robot + k.jeepOffset);
        input(world).setButtonDown("FireBullets");
        runFor(1);
        input(world).setButtonUp("FireBullets");
        runFor(0.1);
        EXPECT_GT(music->combatMix(), 0.3f) << "the combat loop comes in";
        jeep->transform().setPosition(home);
        runFor(14);
        EXPECT_EQ(music->combatMix(), 0.0f) << "back to calm after the quiet spell";
    }
}

}  // namespace
}  // namespace ir::test
