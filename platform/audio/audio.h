// Audio playback: clips (WAV and Ogg Vorbis files), audio sources on scene objects, one listener
// (on the active camera), and a global pause and volume. The AudioSystem keeps the playback
// state itself (playing, paused, time, one-shots) and mirrors it into a backend: OpenAL Soft
// when a device opens, a loopback OpenAL device for tests that listen to the mix, or a null
// backend that plays nothing. Game logic and tests therefore see the same state on every
// backend. Audio runs on the unscaled clock: pausing the game with timeScale 0 does not stop
// sounds (the game mutes them); AudioListener::setPause does.
//
// Scene fields of type AudioClip name a file relative to the content root ("sounds/click.wav").
// A missing file logs a warning and gives a short procedural tone so the game still behaves as
// if the sound were there; a file that fails to decode logs an error and gives an empty clip,
// which plays silently for no time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/loop/world.h"
#include "platform/object/reflect.h"

namespace ir {

// Decoded PCM shared by every source that plays it, or for a long Ogg Vorbis clip its encoded
// bytes, which the backend decodes in chunks while the clip plays (loading stays quick).
struct AudioClipData {
    std::string name;  // the file path or a generated name
    int sampleRate = 44100;
    int channels = 1;                // 1 or 2
    std::vector<int16_t> samples;    // interleaved; empty when streamed
    std::shared_ptr<const std::vector<uint8_t>> encoded;  // a streamed clip's Ogg Vorbis file
    int streamedFrames = 0;          // a streamed clip's length
    bool failed = false;             // decoding failed: silent, zero length
    bool streamed() const { return encoded != nullptr; }
    int frames() const {
        if (streamed()) return streamedFrames;
        return channels > 0 ? int(samples.size() / size_t(channels)) : 0;
    }
    float length() const { return sampleRate > 0 ? float(frames()) / float(sampleRate) : 0; }
};

// A handle to clip data; cheap to copy, empty when not set.
class AudioClip {
public:
    AudioClip() = default;
    explicit AudioClip(std::shared_ptr<const AudioClipData> d) : m_data(std::move(d)) {}

    explicit operator bool() const { return m_data != nullptr; }
    const std::string& name() const;
    float length() const { return m_data ? m_data->length() : 0; }  // seconds
    int frequency() const { return m_data ? m_data->sampleRate : 0; }
    int channels() const { return m_data ? m_data->channels : 0; }
    const std::shared_ptr<const AudioClipData>& data() const { return m_data; }
    friend bool operator==(const AudioClip& a, const AudioClip& b) { return a.m_data == b.m_data; }

    // Loads (once, cached by path) a .wav or .ogg file relative to the content root (absolute
    // paths are used as they are). Never throws; see the header comment for failures.
    static AudioClip load(const std::string& path);
    // Decodes file bytes; `label` names the clip in messages. An empty clip marked failed on error.
    static AudioClip decode(const std::vector<uint8_t>& bytes, const std::string& label);
    // A sine tone (tests, and the stand-in for missing files).
    static AudioClip tone(float frequencyHz, float seconds, int sampleRate = 44100,
                          float amplitude = 0.5f);

private:
    std::shared_ptr<const AudioClipData> m_data;
};

template <>
struct FieldTraits<AudioClip> {
    static const char* name() { return "audio clip file"; }
    static void read(const Json& j, AudioClip& out, ReadContext&);
    static void copy(const AudioClip& s, AudioClip& d, const RemapTable&) { d = s; }
    static void refs(AudioClip&, const std::string&, std::vector<RefSlot>&) {}
};

class AudioSystem;

// A sound emitter. play() restarts the clip from the start; playOneShot() adds an overlapping
// voice that plays its clip once; stop() ends both. A disabled source (or one on an inactive
// object) is silent and stopped; enabling it plays its clip again when playOnAwake is set.
// Muting silences without stopping: time runs on and isPlaying stays true.
class AudioSource : public Behaviour {
    IR_COMPONENT(AudioSource)
public:
    AudioSource();
    ~AudioSource() override;

    AudioClip clip;
    float volume = 1;        // 0..1, clamped when mixed
    float pitch = 1;         // playback rate; kept as set, mixed within 0..3 (0 holds still)
    bool mute = false;
    bool loop = false;
    bool playOnAwake = true;
    float spatialBlend = 0;  // 0 plays flat (2D); 1 positions the sound at the object (3D)
    float minDistance = 1;   // 3D: full volume within this distance of the listener
    float maxDistance = 500; // 3D: attenuation stops falling beyond this
    // Which of the player's two volumes scales it: music, or effects (everything else).
    bool music = false;

    void play();
    void stop();
    void pause();
    void unPause();
    void playOneShot(const AudioClip& oneShot, float volumeScale = 1);
    // True while the clip or a one-shot is playing (paused counts as not playing).
    bool isPlaying() const;
    bool isPaused() const { return m_paused; }
    float time() const { return m_time; }  // seconds into the clip
    void setTime(float seconds);
    int activeOneShots() const { return int(m_oneShots.size()); }
    // What the mixer applies right now: volume × not muted × enabled × global volume × the
    // music or effects volume × not paused × distance attenuation. 0 means silent.
    float audibleGain() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect(Reflector<AudioSource>& r);

private:
    friend class AudioSystem;
    struct OneShot {
        AudioClip clip;
        float volumeScale = 1;
        float time = 0;
        uint32_t voice = 0;
        bool fresh = true;  // started this frame: not advanced until the next
    };
    AudioSystem* system() const;
    void advance(float dt);

    bool m_playing = false;
    AudioClip m_playingClip;  // the clip play() started; assigning another stops it
    bool m_paused = false;
    bool m_startedThisFrame = false;
    bool m_warnedDisabled = false;
    float m_time = 0;
    uint32_t m_voice = 0;  // backend voice of the main clip, 0 when none
    std::vector<OneShot> m_oneShots;
};

// Marks the ear: the first active, enabled listener places the listener each frame. More than one
// logs a warning once.
class AudioListener : public Behaviour {
    IR_COMPONENT(AudioListener)
public:
    // Global controls of a world's audio (no-ops without an audio system).
    static void setPause(World& world, bool paused);
    static bool pause(World& world);
    static void setVolume(World& world, float volume);  // 0..1
    static float volume(World& world);

    void onEnable() override;
    void onDisable() override;
    static void reflect(Reflector<AudioListener>& r);
};

// Where mixed sound goes. Voices are the backend's ids for playing sounds (0 is none).
struct VoiceParams {
    float gain = 1;     // already attenuated; the backend applies no distance model
    float pitch = 1;    // > 0
    bool loop = false;
    bool spatial = false;
    glm::vec3 position{0};
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual uint32_t startVoice(const std::shared_ptr<const AudioClipData>& clip, float offset,
                                const VoiceParams& params) = 0;
    virtual void updateVoice(uint32_t voice, const VoiceParams& params) = 0;
    virtual void pauseVoice(uint32_t voice, bool paused) = 0;
    virtual void stopVoice(uint32_t voice) = 0;
    virtual void setListener(const glm::vec3& position, const glm::vec3& forward,
                             const glm::vec3& up) = 0;
    virtual int activeVoiceCount() const = 0;
    // Once a frame, after the voices are updated: tops up the voices of streamed clips.
    virtual void pump() {}
};

enum class AudioBackendKind {
    Auto,      // OpenAL on the default device, the null backend when none opens
    Null,      // nothing audible; the state is still kept
    Device,    // OpenAL on the default device (falls back to null with a warning)
    Loopback,  // OpenAL rendering into memory (renderLoopback); falls back to null with a warning
};

class AudioSystem : public Subsystem {
public:
    AudioSystem(World& world, AudioBackendKind kind = AudioBackendKind::Auto,
                int loopbackRate = 44100);
    ~AudioSystem() override;

    void lateFrame(float dt) override;
    void sceneChanged() override;

    AudioBackend& backend() { return *m_backend; }
    const char* backendName() const { return m_backend->name(); }
    bool isLoopback() const;
    // Loopback only: mixes `frames` stereo frames of float samples (-1..1) into `out`
    // (2 × frames floats). Returns false on another backend.
    bool renderLoopback(float* out, int frames);

    void setPaused(bool paused);
    bool paused() const { return m_paused; }
    void setVolume(float volume);
    float volume() const { return m_volume; }
    // The player's music and effects volumes (0..1), on top of the global volume; every
    // playing source hears a change at once.
    void setMusicVolume(float volume);
    void setEffectsVolume(float volume);
    float musicVolume() const { return m_musicVolume; }
    float effectsVolume() const { return m_effectsVolume; }

    // Listener placement now (from the active listener, else the origin).
    glm::vec3 listenerPosition() const;

    // Used by the components.
    void add(AudioSource& s);
    void remove(AudioSource& s);
    void addListener(AudioListener& l);
    void removeListener(AudioListener& l);
    void sync(AudioSource& s);  // pushes a source's state to the backend now

private:
    World& m_world;
    std::unique_ptr<AudioBackend> m_backend;
    std::vector<Handle<AudioSource>> m_sources;
    std::vector<Handle<AudioListener>> m_listeners;
    bool m_paused = false;
    float m_volume = 1;
    float m_musicVolume = 1;
    float m_effectsVolume = 1;
    void resyncAll();
    bool m_warnedListeners = false;
};

// The audio system of a world, or nullptr.
AudioSystem* audio(World& world);

}  // namespace ir
