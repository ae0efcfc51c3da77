// Audio sources on the null backend: play, stop, pause, loop, pitch, mute, one-shots, enabling,
// the global pause and volume, and distance attenuation. The state is what game code reads.
#include <gtest/gtest.h>

#include "platform/audio/register.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

// Drives one audio source on the null backend and checks what it reports as frames pass. The
// constructor installs the audio system before it adds the source, then gives that source a
// one-second tone with playOnAwake off. A test sets a property, advances time with step or runFor,
// and reads isPlaying, time or audibleGain. The backend's voice count is a second witness that a
// stopped sound has let go of its voice.
class AudioSourceTest : public WorldTest {
protected:
    AudioSourceTest() : system(installAudio(world, AudioBackendKind::Null)) {
        speaker = &world.createObject("Speaker");
        src = &speaker->addComponent<AudioSource>();
        src->playOnAwake = false;
        src->clip = AudioClip::tone(440, 1.0f, 8000);
    }
    AudioSystem& system;
    Object* speaker;
    AudioSource* src;
};

TEST_F(AudioSourceTest, PlayRunsForTheClipLengthScaledByPitch) {
    // A clip lasts its length divided by the pitch: one second at pitch 2 ends after 0.5 s, so
    // 0.45 s finds it playing and 0.55 s does not. Pitch 0 makes no progress, so the sound is
    // still on after 5 s.
    struct Case {
        float pitch;
        bool loop;
        double playFor;
        bool playing;
    } cases[] = {
        {1.0f, false, 0.9, true}, {1.0f, false, 1.1, false}, {2.0f, false, 0.45, true},
        {2.0f, false, 0.55, false}, {1.0f, true, 3.5, true}, {0.0f, false, 5.0, true},
    };
    for (const Case& c : cases) {
        src->pitch = c.pitch;
        src->loop = c.loop;
        src->play();
        EXPECT_TRUE(src->isPlaying());
        runFor(c.playFor);
        EXPECT_EQ(src->isPlaying(), c.playing) << "pitch " << c.pitch << " loop " << c.loop << " for " << c.playFor;
        src->stop();
        EXPECT_FALSE(src->isPlaying());
    }
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginning) {
    src->play();
    runFor(0.6);
    EXPECT_GT(src->time(), 0.5f);
    src->play();
    EXPECT_FLOAT_EQ(src->time(), 0.0f);
    runFor(0.6);
    // 1.2 s have passed since the first play, more than the clip holds, so playing on proves the
    // restart.
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioSourceTest, AssigningAnotherClipStopsThePlayingOne) {
    // Looping keeps the first tone from running out by itself, so its stop can come from the
    // change of clip alone.
    src->loop = true;
    src->play();
    step();
    src->clip = AudioClip::tone(220, 2.0f, 8000);
    step();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(system.backend().activeVoiceCount(), 0);
    src->play();
    runFor(1.5);
    EXPECT_TRUE(src->isPlaying());  // the new, longer clip
}

TEST_F(AudioSourceTest, MuteSilencesWithoutStoppingOrRewinding) {
    src->play();
    runFor(0.3);
    src->mute = true;
    runFor(0.3);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->audibleGain(), 0.0f);
    EXPECT_GT(src->time(), 0.55f);
    src->mute = false;
    EXPECT_GT(src->audibleGain(), 0.99f);
    // 0.3 s before the mute, 0.3 s under it and 0.5 s now make 1.1 s, past the end. Had the mute
    // frozen the clip, it would be at 0.8 s and still playing.
    runFor(0.5);
    EXPECT_FALSE(src->isPlaying());  // it kept its place in the clip while muted
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnpauseGoesOn) {
    src->play();
    runFor(0.5);
    src->pause();
    float t = src->time();
    runFor(2.0);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(src->isPaused());
    EXPECT_FLOAT_EQ(src->time(), t);
    src->unPause();
    EXPECT_TRUE(src->isPlaying());
    runFor(0.6);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheMainClip) {
    AudioClip shot = AudioClip::tone(880, 0.5f, 8000);
    src->play();
    src->playOneShot(shot);
    // The main clip runs from 0 to 1.0 s, the first shot from 0 to 0.5 and the second from 0.25 to
    // 0.75, so the checks at 0.25, 0.6 and 1.1 s find two shots, one and none.
    runFor(0.25);
    src->playOneShot(shot);
    EXPECT_EQ(src->activeOneShots(), 2);
    EXPECT_EQ(system.backend().activeVoiceCount(), 3);
    runFor(0.35);  // the first shot is over, the second is not
    EXPECT_EQ(src->activeOneShots(), 1);
    runFor(0.5);
    EXPECT_EQ(src->activeOneShots(), 0);
    EXPECT_FALSE(src->isPlaying());
    src->playOneShot(shot);
    EXPECT_TRUE(src->isPlaying());  // a one-shot alone counts as playing
    src->stop();
    EXPECT_EQ(src->activeOneShots(), 0);
    EXPECT_EQ(system.backend().activeVoiceCount(), 0);
}

TEST_F(AudioSourceTest, DisabledSourceIsSilentAndEnablingPlaysOnAwakeAgain) {
    src->playOnAwake = true;
    src->loop = true;
    src->play();
    src->setEnabled(false);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->audibleGain(), 0.0f);
    src->play();  // refused with one warning
    src->play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(logs.count(LogLevel::Warning, "disabled audio source"), 1);
    src->setEnabled(true);
    EXPECT_TRUE(src->isPlaying());
    speaker->setActive(false);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(system.backend().activeVoiceCount(), 0);
}

TEST_F(AudioSourceTest, GlobalPauseFreezesAndGlobalVolumeScales) {
    src->volume = 0.8f;
    src->play();
    runFor(0.2);
    AudioListener::setPause(world, true);
    float t = src->time();
    runFor(1.5);
    EXPECT_FLOAT_EQ(src->time(), t);
    EXPECT_EQ(src->audibleGain(), 0.0f);
    AudioListener::setPause(world, false);
    AudioListener::setVolume(world, 0.5f);
    // Source volume times global volume: 0.8 * 0.5 = 0.4.
    EXPECT_NEAR(src->audibleGain(), 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(AudioListener::volume(world), 0.5f);
}

TEST_F(AudioSourceTest, GameTimeScaleZeroDoesNotStopSounds) {
    src->play();
    // The one-second clip has to run out while game time stands still, so sound must not advance
    // by the scaled clock.
    world.setTimeScale(0);
    world.runFrames(70, kFrame);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, SpatialSourcesFadeWithDistanceFromTheListener) {
    Object& cam = world.createObject("Camera");
    cam.addComponent<AudioListener>();
    src->spatialBlend = 1;
    src->minDistance = 2;
    src->play();
    // Full gain up to minDistance, then minDistance / distance: 2 / 4 = 0.5. At 1000 the expected
    // gain is 2 / 500, so the fade stops at a distance of 500.
    struct Case {
        float distance, gain;
    } cases[] = {{1, 1.0f}, {2, 1.0f}, {4, 0.5f}, {8, 0.25f}, {1000, 2.0f / 500.0f}};
    for (const Case& c : cases) {
        speaker->transform().setPosition({0, 0, c.distance});
        EXPECT_NEAR(src->audibleGain(), c.gain, 1e-5f) << c.distance;
    }
    cam.transform().setPosition({0, 0, 1000});
    EXPECT_NEAR(src->audibleGain(), 1.0f, 1e-5f);  // the listener came to the source
    src->spatialBlend = 0;
    cam.transform().setPosition({0, 0, -1000});
    EXPECT_NEAR(src->audibleGain(), 1.0f, 1e-5f);
}

TEST_F(AudioSourceTest, SecondListenerWarnsOnce) {
    world.createObject("A").addComponent<AudioListener>();
    world.createObject("B").addComponent<AudioListener>();
    world.createObject("C").addComponent<AudioListener>();
    // The second listener brings the warning and the third must add none.
    EXPECT_EQ(logs.count(LogLevel::Warning, "audio listeners"), 1);
}

}  // namespace
}  // namespace ir::test
