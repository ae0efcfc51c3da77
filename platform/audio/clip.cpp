// Audio clips: WAV and Ogg Vorbis decoding into 16-bit PCM, generated tones, the cache by path
// and the scene field that names a clip file. Files are untrusted bytes: every read is bounds
// checked and a bad file becomes a silent, failed clip with one logged error.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <numbers>

#include "platform/audio/audio.h"
#include "platform/audio/ogg_stream.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"


namespace ir {

namespace {

// Turns audio bytes into clips held through shared pointers. AudioClip::load checks a cache, reads
// the file on a miss and hands the bytes to AudioClip::decode, which picks the WAV or Ogg decoder
// by the first four bytes. The decoders report bad input by throwing, and decode turns that into a
// clip marked failed, so a caller gets a clip object in either case. WAV files and short Ogg
// streams end up as 16-bit samples; long Ogg streams keep only their encoded bytes and a frame
// count.
constexpr int kMaxChannels = 2;
// Counts samples over all channels, so a mono clip may hold twice as many frames as a stereo one.
constexpr size_t kMaxDecodedSamples = size_t(48000) * 2 * 60 * 30;  // 30 minutes of stereo
// Ogg clips longer than this are streamed: the music, not the sound effects.
constexpr float kStreamAboveSeconds = 4.0f;

// Assembles little-endian bytes whatever the host's order. Each byte is widened before its shift,
// because a promoted int shifted by 24 could reach the sign bit. Bytes 44 AC 00 00 give 44100.
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Thrown by both decoders and caught by type in AudioClip::decode, which puts the text into its
// log line.
struct DecodeError {
    std::string what;
};

// Walks the chunk list to find the format and the sample bytes, checks the layout, then converts
// each sample to 16 bits.
std::shared_ptr<AudioClipData> decodeWav(const std::vector<uint8_t>& b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw DecodeError{"not a RIFF/WAVE file"};
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // A chunk header is 8 bytes, so fewer than that left over ends the walk.
    while (pos + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + pos;
        size_t size = u32(chunk + 4);
        size_t bodyStart = pos + 8;
        size_t available = b.size() - bodyStart;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > available) throw DecodeError{"truncated fmt chunk"};
            const uint8_t* f = chunk + 8;
            format = u16(f);
            channels = u16(f + 2);
            rate = int(u32(f + 4));
            bits = u16(f + 14);
            if (format == 0xFFFE) {  // WAVE_FORMAT_EXTENSIBLE: the real format leads the GUID
                // The format is read from body bytes 24 and 25, hence the minimum of 26.
                if (size < 26) throw DecodeError{"truncated extensible fmt chunk"};
                format = u16(f + 24);
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            // A length past the end (streams written without a final size) keeps what is there.
            dataSize = std::min(size, available);
            // The walk ends at the data chunk, so a fmt chunk has to come before it; one placed
            // later is not seen and the file is refused.
            break;
        }
        if (size > available) break;
        // Chunk bodies are padded to an even length: a size of 5 moves on by 6.
        pos = bodyStart + size + (size & 1);
    }
    if (!format) throw DecodeError{"no fmt chunk"};
    if (!data) throw DecodeError{"no data chunk"};
    if (channels < 1 || channels > kMaxChannels)
        throw DecodeError{"unsupported channel count " + std::to_string(channels)};
    if (rate < 1000 || rate > 384000) throw DecodeError{"unsupported sample rate " + std::to_string(rate)};
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == 3 && bits == 32;
    if (!pcm && !flt)
        throw DecodeError{"unsupported encoding (format " + std::to_string(format) + ", " +
                          std::to_string(bits) + " bits)"};
    const size_t bytesPer = size_t(bits / 8);
    // Integer division drops a partial last frame: 10 bytes of 16-bit stereo make 2 frames, and
    // the last 2 bytes are ignored.
    const size_t frames = dataSize / (bytesPer * size_t(channels));
    auto clip = std::make_shared<AudioClipData>();
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->samples.resize(frames * size_t(channels));
    for (size_t i = 0; i < clip->samples.size(); ++i) {
        const uint8_t* s = data + i * bytesPer;
        int v = 0;
        if (flt) {
            float f;
            std::memcpy(&f, s, 4);
            // NaN and infinity become silence here, as neither can be sensibly rounded to an
            // integer.
            if (!std::isfinite(f)) f = 0;
            v = int(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned with 128 as silence, so 0 becomes -32768 and 255
            // becomes 32512.
            v = (int(s[0]) - 128) << 8;
        } else if (bits == 16) {
            v = int16_t(u16(s));
        } else if (bits == 24) {
            // The three bytes go to the top of a 32-bit word so that their sign bit becomes the
            // word's; the shift then keeps the upper 16 bits. Bytes 00 00 80 give -32768.
            v = int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 16;
        } else {
            v = int32_t(u32(s)) >> 16;
        }
        clip->samples[i] = int16_t(std::clamp(v, -32768, 32767));
    }
    return clip;
}

// Long streams keep their encoded bytes and are decoded while they play (see ogg_stream.h);
// short ones are decoded whole here.
std::shared_ptr<AudioClipData> decodeOgg(const std::vector<uint8_t>& b) {
    // The encoded bytes are copied into shared ownership because a streamed clip keeps them after
    // the caller's buffer is gone.
    auto bytes = std::make_shared<const std::vector<uint8_t>>(b);
    std::string why;
    std::unique_ptr<OggStream> stream = OggStream::open(bytes, why);
    if (!stream) throw DecodeError{why};
    auto clip = std::make_shared<AudioClipData>();
    clip->sampleRate = stream->sampleRate();
    clip->channels = stream->channels();
    const int64_t length = stream->lengthFrames();
    // A length of 0 means unknown. It passes this test and the next one, so such a stream is
    // decoded whole under the limit in the loop below.
    if (length * clip->channels > int64_t(kMaxDecodedSamples)) throw DecodeError{"stream too long"};
    // At 44100 Hz the threshold is 176400 frames; a clip of exactly that length is still decoded
    // whole.
    if (length > int64_t(kStreamAboveSeconds * float(clip->sampleRate))) {
        // Proves the audio starts decoding, so a stream whose first packet is damaged is
        // refused now rather than heard as silence later.
        std::vector<int16_t> probe(size_t(256) * size_t(clip->channels));
        if (stream->read(probe.data(), 256, false) <= 0) throw DecodeError{"no decodable audio"};
        clip->encoded = std::move(bytes);
        clip->streamedFrames = int(length);
        return clip;
    }
    std::vector<int16_t> chunk(size_t(4096) * size_t(clip->channels));
    for (;;) {
        int frames = stream->read(chunk.data(), 4096, false);
        if (frames <= 0) break;
        clip->samples.insert(clip->samples.end(), chunk.begin(), chunk.begin() + frames * clip->channels);
        // Checked again on what was really decoded, since the stated length may be 0 or wrong.
        if (clip->samples.size() > kMaxDecodedSamples) throw DecodeError{"stream too long"};
    }
    if (clip->samples.empty()) throw DecodeError{"no decodable audio"};
    return clip;
}

std::shared_ptr<const AudioClipData> failedClip(const std::string& label) {
    auto c = std::make_shared<AudioClipData>();
    c->name = label;
    c->failed = true;
    return c;
}

// Guards g_cache. It is held for the lookup and the insertion but not while a file is read and
// decoded.
std::mutex g_cacheMutex;
std::map<std::string, std::shared_ptr<const AudioClipData>> g_cache;

}  // namespace

const std::string& AudioClip::name() const {
    // A static string keeps the returned reference valid for an empty clip.
    static const std::string none;
    return m_data ? m_data->name : none;
}

AudioClip AudioClip::decode(const std::vector<uint8_t>& bytes, const std::string& label) {
    try {
        std::shared_ptr<AudioClipData> clip;
        if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) clip = decodeOgg(bytes);
        else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) clip = decodeWav(bytes);
        else throw DecodeError{"neither a WAV nor an Ogg Vorbis file"};
        clip->name = label;
        return AudioClip(std::move(clip));
    } catch (const DecodeError& e) {
        logError("audio clip " + label + ": " + e.what + "; it stays silent");
        return AudioClip(failedClip(label));
    } catch (const std::bad_alloc&) {
        logError("audio clip " + label + ": too large to decode; it stays silent");
        return AudioClip(failedClip(label));
    }
}

AudioClip AudioClip::tone(float frequencyHz, float seconds, int sampleRate, float amplitude) {
    auto c = std::make_shared<AudioClipData>();
    c->name = "tone " + std::to_string(int(frequencyHz)) + " Hz";
    c->sampleRate = std::max(1000, sampleRate);
    c->channels = 1;
    size_t frames = size_t(std::max(0.0f, seconds) * float(c->sampleRate));
    frames = std::min(frames, kMaxDecodedSamples);
    c->samples.resize(frames);
    // An amplitude of 0.25 gives a peak of about 8191.
    const float a = std::clamp(amplitude, 0.0f, 1.0f) * 32767.0f;
    for (size_t i = 0; i < frames; ++i)
        c->samples[i] = int16_t(a * std::sin(2.0 * std::numbers::pi * frequencyHz * double(i) / c->sampleRate));
    return AudioClip(std::move(c));
}

AudioClip AudioClip::load(const std::string& path) {
    {
        std::lock_guard lock(g_cacheMutex);
        auto it = g_cache.find(path);
        if (it != g_cache.end()) return AudioClip(it->second);
    }
    std::filesystem::path full(path);
    if (!full.is_absolute()) full = contentRoot() / full;
    std::shared_ptr<const AudioClipData> data;
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        // Content still being made must not change how the game behaves: a stand-in tone of a
        // second keeps play state and lengths realistic.
        logWarning("audio clip " + path + ": file not found; a 1 s stand-in tone plays instead");
        auto t = AudioClip::tone(440.0f, 1.0f, 22050, 0.25f).data();
        // The tone's data is shared and const, so it is copied to carry the requested path as its
        // name.
        auto named = std::make_shared<AudioClipData>(*t);
        named->name = path;
        data = named;
    } else {
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        data = decode(bytes, path).data();
    }
    std::lock_guard lock(g_cacheMutex);
    // If another thread cached the same path meanwhile, emplace keeps that entry and this result
    // is dropped, so both callers share one clip.
    return AudioClip(g_cache.emplace(path, data).first->second);
}

// Null clears the field. A path goes through load, so fields naming the same path share one clip.
void FieldTraits<AudioClip>::read(const Json& j, AudioClip& out, ReadContext&) {
    if (j.is_null()) {
        out = AudioClip();
        return;
    }
    if (!j.is_string()) detail::fieldTypeError("audio clip file path (text)", j);
    out = AudioClip::load(j.get<std::string>());
}

}  // namespace ir
