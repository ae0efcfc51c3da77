// The aeroplane's audio: engine pitch follows throttle and speed, the wind grows with speed,
// both sources loop from the start and mute together.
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
