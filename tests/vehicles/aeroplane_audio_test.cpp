// The aeroplane's audio: engine pitch follows throttle and speed, the wind grows with speed,
// both sources loop from the start and mute together; the stall alarm sounds while stalled.
#include <gtest/gtest.h>

#include "platform/audio/register.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace ir::test {
namespace {

class AeroplaneSound : public VehicleTest {
protected:
    AeroplaneSound() {
        registerAudioClasses();
        installAudio(world, AudioBackendKind::Null);
        ground();
    }
    AudioSource& source(Object& plane, const char* name) {
        auto& o = world.createObject(name, &plane.transform());
        auto& s = o.addComponent<AudioSource>();
        s.playOnAwake = false;
        return s;
    }
};

TEST_F(AeroplaneSound, EnginePitchFollowsThrottleAndSpeedAndWindFollowsSpeed) {
    auto& p = aeroplane();
    auto& audio = p.object().addComponent<AeroplaneAudio>();
    auto& engine = source(p.object(), "Engine");
    auto& wind = source(p.object(), "Wind");
    audio.engineSource = &engine;
    audio.windSource = &wind;
    step();
    EXPECT_TRUE(engine.loop);
    EXPECT_TRUE(wind.loop);
    EXPECT_NEAR(engine.pitch, audio.engineMinPitch, 1e-4) << "idle and standing";
    EXPECT_NEAR(wind.volume, 0, 1e-4);

    p.SetThrottle(1);
    step();
    const float fullThrottleStanding = engine.pitch;
    EXPECT_NEAR(fullThrottleStanding, (audio.engineMinPitch + audio.engineMaxPitch) / 2, 0.02);
    runFor(6);  // rolling fast down the runway
    EXPECT_GT(engine.pitch, fullThrottleStanding + 0.2f);
    EXPECT_GT(wind.volume, 0.1f);
    EXPECT_LE(engine.pitch, audio.engineMaxPitch + 1e-4);

    audio.setMuted(true);
    EXPECT_TRUE(engine.mute);
    EXPECT_TRUE(wind.mute);
    audio.setMuted(false);
    EXPECT_FALSE(engine.mute || wind.mute);
}

// The stall warning sounds while the plane is stalled in the air and stops once it flies again;
// standing on the runway below the stall speed is no stall.
TEST_F(AeroplaneSound, TheStallAlarmSoundsOnlyWhileStalledInTheAir) {
    auto& p = aeroplane();
    auto& audio = p.object().addComponent<AeroplaneAudio>();
    auto& alarm = source(p.object(), "StallAlarm");
    alarm.clip = AudioClip::tone(880, 0.4f);
    audio.alarmSource = &alarm;
    runFor(1);
    EXPECT_FALSE(alarm.isPlaying()) << "on the ground";
    auto& rb = *p.getComponent<Rigidbody>();
    p.transform().setPosition({0, 300, 0});
    rb.setVelocity({0, 0, 12});
    step(3);
    EXPECT_TRUE(p.isStalled());
    EXPECT_TRUE(alarm.isPlaying());
    EXPECT_TRUE(alarm.loop);
    rb.setVelocity({0, 0, 50});
    step(3);
    EXPECT_FALSE(p.isStalled());
    EXPECT_FALSE(alarm.isPlaying());
}

TEST_F(AeroplaneSound, WithoutSourcesItDoesNothing) {
    auto& p = aeroplane();
    auto& audio = p.object().addComponent<AeroplaneAudio>();
    p.SetThrottle(1);
    runFor(1);
    audio.setMuted(true);
    EXPECT_GT(audio.enginePitch(), audio.engineMinPitch);
}

}  // namespace
}  // namespace ir::test
