// Long Ogg clips (the music) are streamed: loading reads only the headers, the reader gives the
// same frames in any chunk size and wraps at the end, the OpenAL mix keeps playing past the
// loop point and across a change of clip, and damaged music is refused or ends, never crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/ogg_stream.h"
#include "platform/audio/register.h"
#include "platform/scene/scene.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

std::vector<uint8_t> musicBytes(const char* name) {
    std::ifstream in(contentRoot() / "audio" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int16_t> readAll(OggStream& s, int chunk, int64_t frames, bool loop) {
    std::vector<int16_t> out;
    std::vector<int16_t> buf(size_t(chunk) * size_t(s.channels()));
    while (int64_t(out.size()) < frames * s.channels()) {
        const int64_t left = frames - int64_t(out.size()) / s.channels();
        int got = s.read(buf.data(), int(std::min<int64_t>(chunk, left)), loop);
        if (got <= 0) break;
        out.insert(out.end(), buf.begin(), buf.begin() + got * s.channels());
    }
    return out;
}

TEST(OggStreamTest, MusicIsStreamedAndReadsTheSameInAnyChunkSizeAndWraps) {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(musicBytes("music_menu.ogg"));
    ASSERT_GT(bytes->size(), 1000u);
    AudioClip clip = AudioClip::decode(*bytes, "music_menu.ogg");
    ASSERT_FALSE(clip.data()->failed);
    EXPECT_TRUE(clip.data()->streamed());
    EXPECT_TRUE(clip.data()->samples.empty());  // nothing decoded at load
    EXPECT_GT(clip.length(), 4.0f);

    std::string why;
    auto a = OggStream::open(bytes, why), b = OggStream::open(bytes, why);
    ASSERT_TRUE(a && b) << why;
    const int64_t n = a->lengthFrames();
    EXPECT_EQ(n, clip.data()->frames());
    std::vector<int16_t> whole = readAll(*a, 4096, n + 1, false);
    EXPECT_EQ(int64_t(whole.size()), n * a->channels());  // ends exactly at the stated length
    EXPECT_EQ(readAll(*b, 1000, n, false), whole);

    // Looping: the frames after the end are the first frames again.
    ASSERT_TRUE(b->seek(n - 500));
    std::vector<int16_t> across = readAll(*b, 777, 1500, true);
    ASSERT_EQ(int64_t(across.size()), 1500 * b->channels());
    const size_t c = size_t(b->channels());
    EXPECT_TRUE(std::equal(across.begin() + 500 * c, across.end(), whole.begin()));
    EXPECT_TRUE(std::equal(across.begin(), across.begin() + 500 * c, whole.end() - 500 * c));
}

TEST(OggStreamTest, DamagedMusicIsRefusedOrEndsWithoutCrashing) {
    const std::vector<uint8_t> good = musicBytes("music_combat.ogg");
    ASSERT_GT(good.size(), 8000u);
    // The headers fill the first two pages; the audio starts on the third.
    const char page[] = "OggS";
    auto third = good.begin();
    for (int i = 0; i < 3; ++i) third = std::search(third + (i ? 1 : 0), good.end(), page, page + 4);
    ASSERT_NE(third, good.end());
    std::vector<uint8_t> noAudio = good;  // headers kept, every audio page wiped
    std::fill(noAudio.begin() + (third - good.begin()), noAudio.end(), 0);
    std::vector<uint8_t> cutHeaders(good.begin(), good.begin() + 3000);
    std::vector<uint8_t> halfGone(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> flipped = good;
    for (size_t i = 7000; i < flipped.size(); i += 997) flipped[i] ^= 0x5a;
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        bool refused;
    } cases[] = {{"no audio", &noAudio, true}, {"cut headers", &cutHeaders, true},
                 {"half gone", &halfGone, false}, {"flipped bytes", &flipped, false}};
    for (const Case& k : cases) {
        LogCapture logs;
        AudioClip clip = AudioClip::decode(*k.bytes, k.name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip.data()->failed, k.refused) << k.name;
        EXPECT_EQ(clip.length() == 0, k.refused) << k.name;
        EXPECT_EQ(logs.count(LogLevel::Error, k.name), k.refused ? 1 : 0) << k.name;
        if (k.refused || !clip.data()->streamed()) continue;
        // Whatever survives reads to an end, looped or not, within the bytes it has.
        std::string why;
        auto s = OggStream::open(clip.data()->encoded, why);
        ASSERT_TRUE(s) << k.name;
        std::vector<int16_t> all = readAll(*s, 4096, clip.data()->frames() * 3LL, true);
        EXPECT_GT(all.size(), 0u) << k.name;
    }
}

constexpr int kRate = 44100;

class MusicLoopback : public WorldTest {
protected:
    MusicLoopback() : system(installAudio(world, AudioBackendKind::Loopback)) {
        src = &world.createObject("Music").addComponent<AudioSource>();
        src->playOnAwake = false;
        src->loop = true;
        src->music = true;
    }
    // The loudness of the next `seconds` of the mix, rendered the way frames render it.
    float rmsOver(float seconds) {
        double sum = 0;
        const int frames = int(seconds * kRate);
        std::vector<float> buf(size_t(kRate / 60) * 2);
        for (int done = 0; done < frames; done += kRate / 60) {
            step();
            EXPECT_TRUE(system.renderLoopback(buf.data(), kRate / 60));
            for (float v : buf) sum += double(v) * v;
        }
        return float(std::sqrt(sum / (double(frames) * 2)));
    }
    AudioSystem& system;
    AudioSource* src;
};

TEST_F(MusicLoopback, StreamedMusicPlaysPastItsLoopPointAndSwitchesClips) {
    if (!system.isLoopback()) GTEST_SKIP() << "no OpenAL loopback device here";
    AudioClip menu = AudioClip::load("audio/music_menu.ogg");
    AudioClip mission = AudioClip::load("audio/music_mission.ogg");
    ASSERT_TRUE(menu.data()->streamed() && mission.data()->streamed());
    src->clip = menu;
    src->play();
    EXPECT_GT(rmsOver(1.0f), 0.01f);
    // From just before the end on past it: the stream wraps and the music carries on.
    src->setTime(menu.length() - 0.5f);
    rmsOver(0.6f);
    EXPECT_GT(rmsOver(1.5f), 0.01f);
    EXPECT_TRUE(src->isPlaying());

    src->clip = mission;
    src->play();
    EXPECT_GT(rmsOver(1.0f), 0.01f);
    EXPECT_EQ(system.backend().activeVoiceCount(), 1);  // the menu music stopped
    src->stop();
    rmsOver(0.1f);
    EXPECT_LT(rmsOver(0.25f), 1e-4f);
}

}  // namespace
}  // namespace ir::test
