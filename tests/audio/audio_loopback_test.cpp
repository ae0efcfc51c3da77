// The OpenAL backend heard through its loopback device: a playing source is audible, a muted one
// is silent, and pitch 1.5 raises the frequency by half.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/register.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

constexpr int kRate = 44100;

struct Heard {
    float rms = 0;
    float hz = 0;
};

class LoopbackTest : public WorldTest {
protected:
    LoopbackTest() : system(installAudio(world, AudioBackendKind::Loopback)) {
        speaker = &world.createObject("Speaker");
        src = &speaker->addComponent<AudioSource>();
        src->playOnAwake = false;
        src->loop = true;
        src->clip = AudioClip::tone(440, 1.0f, kRate, 0.5f);
    }
    // Renders a quarter second after the frame and measures the left channel, past the short
    // fade OpenAL applies to every change of gain.
    Heard listen() {
        step();
        std::vector<float> settle(4096 * 2);
        EXPECT_TRUE(system.renderLoopback(settle.data(), 4096));
        std::vector<float> buf(size_t(kRate / 4) * 2);
        EXPECT_TRUE(system.renderLoopback(buf.data(), kRate / 4));
        Heard h;
        double sum = 0;
        int crossings = 0;
        const size_t frames = buf.size() / 2;
        const size_t skip = 0;
        for (size_t i = skip; i < frames; ++i) {
            float v = buf[i * 2];
            sum += double(v) * v;
            if (i > skip && (buf[(i - 1) * 2] < 0) != (v < 0)) ++crossings;
        }
        h.rms = float(std::sqrt(sum / double(frames - skip)));
        h.hz = float(crossings) / 2.0f / (float(frames - skip) / kRate);
        return h;
    }
    AudioSystem& system;
    Object* speaker;
    AudioSource* src;
};

TEST_F(LoopbackTest, PlayingIsAudibleMutedIsSilentPitchRaisesFrequency) {
    if (!system.isLoopback()) GTEST_SKIP() << "no OpenAL loopback device here";
    Heard quiet = listen();
    EXPECT_LT(quiet.rms, 1e-4f);

    src->play();
    Heard normal = listen();
    EXPECT_GT(normal.rms, 0.05f);
    EXPECT_NEAR(normal.hz, 440.0f, 15.0f);

    src->mute = true;
    Heard muted = listen();
    EXPECT_LT(muted.rms, 1e-4f);
    EXPECT_TRUE(src->isPlaying());

    src->mute = false;
    src->pitch = 1.5f;
    Heard high = listen();
    EXPECT_GT(high.rms, 0.05f);
    EXPECT_NEAR(high.hz, 660.0f, 20.0f);

    src->stop();
    Heard stopped = listen();
    EXPECT_LT(stopped.rms, 1e-4f);
}

TEST_F(LoopbackTest, DisabledSourceAndFailedClipAreSilent) {
    if (!system.isLoopback()) GTEST_SKIP() << "no OpenAL loopback device here";
    src->play();
    src->setEnabled(false);
    EXPECT_LT(listen().rms, 1e-4f);
    src->setEnabled(true);
    src->clip = AudioClip::decode({'R', 'I', 'F', 'F'}, "broken.wav");
    src->play();
    EXPECT_LT(listen().rms, 1e-4f);
}

}  // namespace
}  // namespace ir::test
