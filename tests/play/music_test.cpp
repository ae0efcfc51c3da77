// The music as a player hears it: the menu plays its loop, a mission plays the mission loop and a
// mission under fire the combat loop, each looping, stereo at 44.1 kHz, long enough not to grate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_manager.h"
#include "platform/audio/audio.h"
#include "tests/content/content_fixture.h"

namespace ir::test {
namespace {

class Music : public ContentTest {
protected:
    // The playing music sources among the live objects (any object named "Music").
    std::vector<AudioSource*> playingMusic() {
        std::vector<AudioSource*> out;
        world.forEachActive([&](Object& o) {
            if (o.name() != "Music") return;
            for (auto* s : o.getComponents<AudioSource>())
                if (s->isPlaying()) out.push_back(s);
        });
        return out;
    }
    void expectOneLoop(const std::string& clip) {
        step(3);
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
    expectOneLoop("audio/music_menu.ogg");
}

TEST_F(Music, EachMissionPlaysTheMissionOrTheCombatLoop) {
    for (auto [level, clip] : {std::pair{0, "audio/music_mission.ogg"}, {4, "audio/music_mission.ogg"},
                               {5, "audio/music_combat.ogg"}, {8, "audio/music_combat.ogg"}}) {
        SCOPED_TRACE("mission " + std::to_string(level));
        prefs().setInt("OpenSelectedLevel", level);
        ASSERT_TRUE(openScene("GamePlay"));
        expectOneLoop(clip);
    }
}

}  // namespace
}  // namespace ir::test
