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
#include <unordered_map>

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
            for (auto& [id, v] : m_voices) alDeleteSources(1, &v.source);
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
        ALuint buffer = bufferFor(clip);
        if (!buffer) return 0;
        ALuint source = 0;
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return 0;
        alSourcei(source, AL_BUFFER, ALint(buffer));
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        apply(source, p);
        if (offset > 0) alSourcef(source, AL_SEC_OFFSET, offset);
        alSourcePlay(source);
        uint32_t id = ++m_next;
        m_voices[id] = {source, clip};
        return id;
    }

    void updateVoice(uint32_t voice, const VoiceParams& p) override {
        auto it = m_voices.find(voice);
        if (it == m_voices.end()) return;
        current();
        apply(it->second.source, p);
    }

    void pauseVoice(uint32_t voice, bool paused) override {
        auto it = m_voices.find(voice);
        if (it == m_voices.end()) return;
        current();
        ALint state = 0;
        alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(it->second.source);
        if (!paused && state == AL_PAUSED) alSourcePlay(it->second.source);
    }

    void stopVoice(uint32_t voice) override {
        auto it = m_voices.find(voice);
        if (it == m_voices.end()) return;
        current();
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        m_voices.erase(it);
    }

    void setListener(const glm::vec3& pos, const glm::vec3& fwd, const glm::vec3& up) override {
        current();
        alListener3f(AL_POSITION, pos.x, pos.y, -pos.z);
        ALfloat orient[] = {fwd.x, fwd.y, -fwd.z, up.x, up.y, -up.z};
        alListenerfv(AL_ORIENTATION, orient);
    }

    int activeVoiceCount() const override { return int(m_voices.size()); }

    bool render(float* out, int frames) {
        if (!m_loopback || frames <= 0) return false;
        m_render(m_device, out, frames);
        return true;
    }
    bool loopback() const { return m_loopback; }

private:
    struct Voice {
        ALuint source;
        std::shared_ptr<const AudioClipData> clip;
    };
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

    static void apply(ALuint s, const VoiceParams& p) {
        alSourcef(s, AL_GAIN, std::clamp(p.gain, 0.0f, 1.0f));
        alSourcef(s, AL_PITCH, std::clamp(p.pitch, 0.01f, 3.0f));
        alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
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
