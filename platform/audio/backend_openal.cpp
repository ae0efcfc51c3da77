// The OpenAL Soft backend, on the default device or on a loopback device that renders into
// memory (tests listen to the mix that way). OpenAL is right-handed with -z forward; positions
// and directions flip z on the way in. Distance attenuation is done by the AudioSystem, so
// every source has a rolloff of 0 here and only pans by position.
#include "platform/audio/backends.h"

#ifdef IR_HAVE_OPENAL
#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
// The browser's OpenAL (on Web Audio) has no loopback device: the loopback code finds the
// extension missing, and needs only its names to compile.
typedef ALCdevice* (*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar*);
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_STEREO_SOFT 0x1501
#define ALC_FLOAT_SOFT 0x1406
#endif

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/audio/ogg_stream.h"
#include "platform/log/log.h"
#endif

namespace ir::audio_backends {

#ifdef IR_HAVE_OPENAL

namespace {

class OpenALBackend final : public AudioBackend {
public:
    ~OpenALBackend() override {
        if (m_context) {
            alcMakeContextCurrent(m_context);
            for (auto& [id, v] : m_voices) release(v);
            for (auto& [clip, b] : m_buffers) alDeleteBuffers(1, &b.buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(m_context);
        }
        if (m_device) alcCloseDevice(m_device);
    }

    bool openDevice(std::string& why) {
        m_device = alcOpenDevice(nullptr);
        if (!m_device) {
            why = "no audio device opens";
            return false;
        }
        return makeContext(nullptr, why);
    }

    bool openLoopback(int rate, std::string& why) {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            why = "ALC_SOFT_loopback is missing";
            return false;
        }
        auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        m_render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoop || !m_render) {
            why = "loopback functions not found";
            return false;
        }
        m_device = openLoop(nullptr);
        if (!m_device) {
            why = "the loopback device does not open";
            return false;
        }
        ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY, rate, 0};
        m_loopback = true;
        return makeContext(attrs, why);
    }

    const char* name() const override { return m_loopback ? "openal-loopback" : "openal"; }

    uint32_t startVoice(const std::shared_ptr<const AudioClipData>& clip, float offset,
                        const VoiceParams& p) override {
        current();
        if (clip && clip->streamed()) return startStream(clip, offset, p);
        ALuint buffer = bufferFor(clip);
        if (!buffer) return 0;
        ALuint source = newSource();
        if (!source) return 0;
        alSourcei(source, AL_BUFFER, ALint(buffer));
        apply(source, p, false);
        if (offset > 0) alSourcef(source, AL_SEC_OFFSET, offset);
        alSourcePlay(source);
        uint32_t id = ++m_next;
        m_voices[id] = {source, clip, nullptr};
        return id;
    }

    void updateVoice(uint32_t voice, const VoiceParams& p) override {
        auto it = m_voices.find(voice);
        if (it == m_voices.end()) return;
        current();
        Voice& v = it->second;
        apply(v.source, p, v.stream != nullptr);
        if (v.stream) v.stream->loop = p.loop;
    }

    void pauseVoice(uint32_t voice, bool paused) override {
        auto it = m_voices.find(voice);
        if (it == m_voices.end()) return;
        current();
        ALint state = 0;
        alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(it->second.source);
        if (!paused && state == AL_PAUSED) alSourcePlay(it->second.source);
        if (it->second.stream) it->second.stream->paused = paused;
    }

    void stopVoice(uint32_t voice) override {
        auto it = m_voices.find(voice);
        if (it == m_voices.end()) return;
        current();
        release(it->second);
        m_voices.erase(it);
    }

    void setListener(const glm::vec3& pos, const glm::vec3& fwd, const glm::vec3& up) override {
        current();
        alListener3f(AL_POSITION, pos.x, pos.y, -pos.z);
        ALfloat orient[] = {fwd.x, fwd.y, -fwd.z, up.x, up.y, -up.z};
        alListenerfv(AL_ORIENTATION, orient);
    }

    int activeVoiceCount() const override { return int(m_voices.size()); }

    void pump() override {
        current();
        for (auto& [id, v] : m_voices)
            if (v.stream) topUp(v);
    }

    // Mixes in slices no longer than one stream buffer, topping the streams up between them,
    // as a running game does once a frame.
    bool render(float* out, int frames) {
        if (!m_loopback || frames <= 0) return false;
        for (int done = 0; done < frames;) {
            const int n = std::min(frames - done, kStreamChunk);
            m_render(m_device, out + size_t(done) * 2, n);
            done += n;
            pump();
        }
        return true;
    }
    bool loopback() const { return m_loopback; }

private:
    // A streamed clip's voice plays a queue of a few short buffers that are refilled from the
    // decoder as they finish: about 1.5 s of sound is queued, so a slow frame or a level load
    // does not run it dry. Looping is the decoder's (it wraps), never the source's.
    static constexpr int kStreamChunk = 16384;  // frames per buffer
    static constexpr int kStreamBuffers = 4;
    struct Stream {
        std::unique_ptr<OggStream> ogg;
        std::array<ALuint, kStreamBuffers> buffers{};
        std::vector<int16_t> scratch;
        bool loop = false;
        bool paused = false;
        bool ended = false;  // the decoder has given its last frame
    };
    struct Voice {
        ALuint source;
        std::shared_ptr<const AudioClipData> clip;
        std::unique_ptr<Stream> stream;
    };

    ALuint newSource() {
        ALuint source = 0;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return 0;
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        return source;
    }

    uint32_t startStream(const std::shared_ptr<const AudioClipData>& clip, float offset, const VoiceParams& p) {
        std::string why;
        auto st = std::make_unique<Stream>();
        st->ogg = OggStream::open(clip->encoded, why);
        if (!st->ogg) return 0;  // the clip opened once when loaded; nothing new to report
        if (offset > 0) st->ogg->seek(int64_t(double(offset) * clip->sampleRate));
        st->loop = p.loop;
        st->scratch.resize(size_t(kStreamChunk) * size_t(st->ogg->channels()));
        ALuint source = newSource();
        if (!source) return 0;
        alGenBuffers(kStreamBuffers, st->buffers.data());
        apply(source, p, true);
        Voice v{source, clip, std::move(st)};
        for (ALuint b : v.stream->buffers)
            if (!fill(*v.stream, b, v.source)) break;
        alSourcePlay(source);
        uint32_t id = ++m_next;
        m_voices[id] = std::move(v);
        return id;
    }

    // Decodes the next chunk into `buffer` and queues it; false at the end of the stream.
    bool fill(Stream& st, ALuint buffer, ALuint source) {
        if (st.ended) return false;
        const int frames = st.ogg->read(st.scratch.data(), kStreamChunk, st.loop);
        if (frames <= 0) {
            st.ended = true;
            return false;
        }
        alBufferData(buffer, st.ogg->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, st.scratch.data(),
                     ALsizei(size_t(frames) * size_t(st.ogg->channels()) * sizeof(int16_t)), st.ogg->sampleRate());
        alSourceQueueBuffers(source, 1, &buffer);
        return true;
    }

    void topUp(Voice& v) {
        Stream& st = *v.stream;
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) {
            ALuint b = 0;
            alSourceUnqueueBuffers(v.source, 1, &b);
            if (!fill(st, b, v.source)) break;
        }
        // A queue that ran dry stops its source; it starts again once refilled.
        ALint state = 0, queued = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
        if (state == AL_STOPPED && queued > 0 && !st.paused && !st.ended) alSourcePlay(v.source);
    }

    void release(Voice& v) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
        if (v.stream) alDeleteBuffers(kStreamBuffers, v.stream->buffers.data());
    }
    struct Buffer {
        ALuint buffer;
        std::shared_ptr<const AudioClipData> clip;  // keeps the key's address from being reused
    };

    bool makeContext(const ALCint* attrs, std::string& why) {
        m_context = alcCreateContext(m_device, attrs);
        if (!m_context || !alcMakeContextCurrent(m_context)) {
            why = "no OpenAL context";
            return false;
        }
        alDistanceModel(AL_NONE);
        return true;
    }

    void current() const {
        if (alcGetCurrentContext() != m_context) alcMakeContextCurrent(m_context);
    }

    ALuint bufferFor(const std::shared_ptr<const AudioClipData>& clip) {
        if (!clip || clip->samples.empty()) return 0;
        auto it = m_buffers.find(clip.get());
        if (it != m_buffers.end()) return it->second.buffer;
        ALuint b = 0;
        alGetError();  // clear what earlier calls left, so the check below is about this clip
        alGenBuffers(1, &b);
        alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
                     ALsizei(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            logError("audio clip " + clip->name + ": OpenAL refused its samples; it stays silent");
            b = 0;  // remembered, so the refusal is reported once
        }
        m_buffers[clip.get()] = {b, clip};
        return b;
    }

    static void apply(ALuint s, const VoiceParams& p, bool streamed) {
        alSourcef(s, AL_GAIN, std::clamp(p.gain, 0.0f, 1.0f));
        alSourcef(s, AL_PITCH, std::clamp(p.pitch, 0.01f, 3.0f));
        alSourcei(s, AL_LOOPING, p.loop && !streamed ? AL_TRUE : AL_FALSE);
        alSourcei(s, AL_SOURCE_RELATIVE, p.spatial ? AL_FALSE : AL_TRUE);
        if (p.spatial) alSource3f(s, AL_POSITION, p.position.x, p.position.y, -p.position.z);
        else alSource3f(s, AL_POSITION, 0, 0, 0);
    }

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_loopback = false;
    LPALCRENDERSAMPLESSOFT m_render = nullptr;
    uint32_t m_next = 0;
    std::unordered_map<uint32_t, Voice> m_voices;
    std::unordered_map<const AudioClipData*, Buffer> m_buffers;
};

}  // namespace

std::unique_ptr<AudioBackend> makeOpenALDevice(std::string& why) {
    auto b = std::make_unique<OpenALBackend>();
    if (!b->openDevice(why)) return nullptr;
    return b;
}

std::unique_ptr<AudioBackend> makeOpenALLoopback(int rate, std::string& why) {
    auto b = std::make_unique<OpenALBackend>();
    if (!b->openLoopback(rate, why)) return nullptr;
    return b;
}

bool renderLoopback(AudioBackend& backend, float* out, int frames) {
    auto* al = dynamic_cast<OpenALBackend*>(&backend);
    return al && al->render(out, frames);
}

bool isLoopback(const AudioBackend& backend) {
    auto* al = dynamic_cast<const OpenALBackend*>(&backend);
    return al && al->loopback();
}

#else

std::unique_ptr<AudioBackend> makeOpenALDevice(std::string& why) {
    why = "built without OpenAL";
    return nullptr;
}
std::unique_ptr<AudioBackend> makeOpenALLoopback(int, std::string& why) {
    why = "built without OpenAL";
    return nullptr;
}
bool renderLoopback(AudioBackend&, float*, int) { return false; }
bool isLoopback(const AudioBackend&) { return false; }

#endif

}  // namespace ir::audio_backends
