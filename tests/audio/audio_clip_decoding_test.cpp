// Clip decoding: WAV encodings, damaged and foreign files, missing files, the scene field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/audio/register.h"
#include "platform/scene/scene.h"
#include "tests/audio/ogg_fixture.h"
#include "tests/audio/wav_bytes.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

// Feeds byte buffers and files to AudioClip and checks what comes out: the signal and its format
// for good data, a silent clip marked as failed for bad data. Most buffers start from a generated
// WAV or Ogg tone that is then cut or altered. A failed clip is still a valid object, so callers
// look at data()->failed and not at the clip itself. The later tests go through real files, an
// AudioSource and a scene, with a backend that needs no sound device.
class AudioClipDecoding : public WorldTest {};

TEST_F(AudioClipDecoding, WavEncodingsDecodeToTheSameSignal) {
    struct Case {
        int channels, bits, format;
    } cases[] = {{1, 16, 1}, {2, 16, 1}, {1, 8, 1}, {1, 24, 1}, {2, 32, 1}, {1, 32, 3}};
    for (const Case& c : cases) {
        // Cleared for each case, so that the error count below belongs to this encoding alone.
        logs.clear();
        // 2205 frames at 22050 Hz make the 0.1 s expected below.
        AudioClip clip = AudioClip::decode(wavSine(22050, c.channels, c.bits, c.format, 2205, 441), "t.wav");
        ASSERT_TRUE(clip) << c.bits;
        EXPECT_FALSE(clip.data()->failed);
        EXPECT_EQ(clip.channels(), c.channels);
        EXPECT_EQ(clip.frequency(), 22050);
        EXPECT_NEAR(clip.length(), 0.1f, 1e-4f);
        // A quarter period of 441 Hz at 22050 Hz is 12.5 frames: near the crest.
        int16_t crest = clip.data()->samples[size_t(12 * c.channels)];
        // Samples are interleaved, so the index is the first channel of frame 12. That is 86.4
        // degrees into the sine, about 0.998 of the half-scale crest or 16351; the margin also
        // covers 8-bit input, whose steps are 256 wide here.
        EXPECT_NEAR(crest, 16383, 300) << c.bits << " bits, format " << c.format;
        EXPECT_EQ(logs.count(LogLevel::Error), 0);
    }
}

TEST_F(AudioClipDecoding, OggVorbisDecodesWithItsRateLengthAndPitch) {
    AudioClip clip = AudioClip::decode(oggSine500(), "tone.ogg");
    ASSERT_FALSE(clip.data()->failed);
    EXPECT_EQ(clip.channels(), 1);
    EXPECT_EQ(clip.frequency(), 8000);
    EXPECT_NEAR(clip.length(), 0.1f, 0.01f);
    // Count zero crossings in the steady middle: 500 Hz gives about 1000 a second.
    const auto& s = clip.data()->samples;
    int crossings = 0;
    // Leaves about 200 of the roughly 800 samples out at each end, where the decoded tone may be
    // less steady. The index counts frames only because the clip is mono.
    for (size_t i = 201; i < 601; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    EXPECT_NEAR(crossings, 50, 3);  // 400 samples = 0.05 s
    EXPECT_EQ(logs.count(LogLevel::Error), 0);
}

TEST_F(AudioClipDecoding, DamagedOrForeignBytesGiveASilentClipAndOneError) {
    std::vector<uint8_t> good = wavSine(22050, 1, 16, 1, 100, 441);
    std::vector<uint8_t> noData(good.begin(), good.begin() + 36);  // header, no data chunk
    std::vector<uint8_t> badFmt = good;
    // Low byte of the channel count in the WAV header.
    badFmt[22] = 9;  // nine channels
    std::vector<uint8_t> hugeChunk = good;
    // Little-endian 0x7fffffff, a chunk size far beyond the end of the file, so a reader that
    // trusted it would run out of the buffer.
    hugeChunk[16] = 0xff, hugeChunk[17] = 0xff, hugeChunk[18] = 0xff, hugeChunk[19] = 0x7f;  // fmt size
    std::vector<uint8_t> ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 1, 2, 3};
    std::vector<uint8_t> cutOgg(oggSine500().begin(), oggSine500().begin() + 200);  // headers cut
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    std::vector<uint8_t> empty;
    for (auto* bytes : {&noData, &badFmt, &hugeChunk, &ogg, &cutOgg, &text, &empty}) {
        logs.clear();
        AudioClip clip = AudioClip::decode(*bytes, "bad.wav");
        // Even a failed decode gives a clip that tests true.
        ASSERT_TRUE(clip);
        EXPECT_TRUE(clip.data()->failed);
        EXPECT_EQ(clip.length(), 0.0f);
        EXPECT_EQ(logs.count(LogLevel::Error, "bad.wav"), 1);
    }
}

TEST_F(AudioClipDecoding, TruncatedDataKeepsTheFramesThatArePresent) {
    std::vector<uint8_t> b = wavSine(22050, 1, 16, 1, 1000, 441);
    // 1000 mono 16-bit frames take 2000 bytes. Taking 1001 away leaves 999, which is 499 whole
    // frames and one byte that must be dropped.
    b.resize(b.size() - 1001);  // half the samples and an odd byte gone
    AudioClip clip = AudioClip::decode(b, "cut.wav");
    EXPECT_FALSE(clip.data()->failed);
    EXPECT_EQ(clip.data()->frames(), 499);
}

TEST_F(AudioClipDecoding, MutatedFilesNeverReadPastTheirBytes) {
    // Damaged downloads and half-written files: whatever the bytes, decoding ends in a clip
    // whose samples came from inside the buffer (ASan builds check the reads themselves).
    std::mt19937 rng(7);
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    const std::vector<uint8_t> wav = wavSine(8000, 2, 16, 1, 64, 500);
    const std::vector<uint8_t>& ogg = oggSine500();
    for (int round = 0; round < 400; ++round) {
        // Odd rounds damage the WAV and even rounds the Ogg file; the size check below relies on
        // this.
        std::vector<uint8_t> b = round % 2 ? wav : ogg;
        int flips = 1 + int(rng() % 8);
        for (int i = 0; i < flips; ++i) b[rng() % b.size()] = uint8_t(rng());
        // The cut comes after the changed bytes because it may leave nothing, and the loop above
        // divides by b.size().
        if (rng() % 3 == 0) b.resize(rng() % b.size());
        AudioClip clip = AudioClip::decode(b, "mutated");
        ASSERT_TRUE(clip);
        if (!clip.data()->failed) {
            EXPECT_GE(clip.channels(), 1);
            EXPECT_LE(clip.channels(), 2);
            // Ogg Vorbis is compressed and may rightly decode to more bytes than the file holds,
            // so only WAV rounds have this bound.
            if (round % 2) {
                EXPECT_LE(clip.data()->samples.size() * 2, b.size());
            }
        }
    }
}

// Gives each test a folder of its own, named after the test and removed with the fixture, and a
// World whose audio runs on the Null backend.
class AudioFilesTest : public WorldTest {
protected:
    AudioFilesTest() {
        dir = std::filesystem::temp_directory_path() /
              ("ir-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        installAudio(world, AudioBackendKind::Null);
    }
    ~AudioFilesTest() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        auto p = dir / name;
        // The unnamed stream is closed when the statement ends, so the file is complete before its
        // path is returned.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p.string();
    }
    std::filesystem::path dir;
};

TEST_F(AudioFilesTest, MissingFileWarnsAndPlaysAStandInToneOfOneSecond) {
    AudioClip clip = AudioClip::load((dir / "absent.wav").string());
    EXPECT_EQ(logs.count(LogLevel::Warning, "absent.wav"), 1);
    EXPECT_NEAR(clip.length(), 1.0f, 1e-3f);
    AudioClip again = AudioClip::load((dir / "absent.wav").string());
    EXPECT_EQ(again, clip);  // cached: one warning only
    EXPECT_EQ(logs.count(LogLevel::Warning, "absent.wav"), 1);
}

TEST_F(AudioFilesTest, UndecodableFileLeavesItsSourceSilent) {
    std::string path = write("broken.ogg", {'O', 'g', 'g', 'S', 1, 2, 3, 4, 5, 6, 7, 8});
    Object& o = world.createObject("Speaker");
    auto& src = o.addComponent<AudioSource>();
    src.clip = AudioClip::load(path);
    EXPECT_EQ(logs.count(LogLevel::Error, "broken.ogg"), 1);
    src.play();
    EXPECT_FALSE(src.isPlaying());
    step(3);
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(AudioFilesTest, SceneFieldNamesAClipFile) {
    std::string path = write("beep.wav", wavSine(22050, 1, 16, 1, 11025, 441));
    // The fixture installs audio only, so the scene manager is added here before a scene can be
    // built.
    auto& mgr = world.addSubsystem(std::make_unique<SceneManager>(world));
    // The path is pasted into the JSON unescaped, so it must hold no quotes or backslashes. The
    // file's 11025 frames at 22050 Hz give the 0.5 s checked below.
    std::string scene = R"({ "objects": [ { "name": "Speaker", "components": [
        { "type": "AudioSource", "clip": ")" + path + R"(", "loop": true, "volume": 0.5 } ] } ] })";
    auto roots = mgr.buildFromText(scene, "speaker.json");
    auto* src = roots.at(0)->getComponent<AudioSource>();
    ASSERT_NE(src, nullptr);
    EXPECT_NEAR(src->clip.length(), 0.5f, 1e-4f);
    EXPECT_TRUE(src->isPlaying());  // play on awake
    EXPECT_FLOAT_EQ(src->volume, 0.5f);
}

}  // namespace
}  // namespace ir::test
