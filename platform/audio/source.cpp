// Audio sources and the listener: the play state each source keeps, and the global controls.
#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/log/log.h"

namespace ir {

// Keeps what each source is playing as flags and clocks of its own, so play state and clip ends
// don't depend on a backend voice. Play, pause and the other controls change that state and call
// AudioSystem::sync to carry it to the backend; advance moves the clocks once a frame. The main
// clip and the one-shots have separate voices and times but share the source's pause flag, pitch
// and gain. A voice id of 0 means no voice. The listener's static functions forward to the world's
// audio system and tolerate there being none.
AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

// The strings are the names seen from outside and the methods' differ in case from the C++ ones;
// changing a string breaks whatever refers to it.
void AudioSource::reflect(Reflector<AudioSource>& r) {
    r.field("clip", &AudioSource::clip);
    r.field("volume", &AudioSource::volume);
    r.field("pitch", &AudioSource::pitch);
    r.field("mute", &AudioSource::mute);
    r.field("loop", &AudioSource::loop);
    r.field("playOnAwake", &AudioSource::playOnAwake);
    r.field("spatialBlend", &AudioSource::spatialBlend);
    r.field("minDistance", &AudioSource::minDistance);
    r.field("maxDistance", &AudioSource::maxDistance);
    r.field("music", &AudioSource::music);
    r.method("Play", &AudioSource::play);
    r.method("Stop", &AudioSource::stop);
    r.method("Pause", &AudioSource::pause);
    r.method("UnPause", &AudioSource::unPause);
}

AudioSystem* AudioSource::system() const { return world().subsystem<AudioSystem>(); }

// Restarts the clip from the beginning even if it is already playing, and clears a pause.
// One-shots already sounding go on.
void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        // The flag is shared with playOneShot, so a source warns once in all, not on each attempt.
        if (!std::exchange(m_warnedDisabled, true))
            logWarning("AudioSource on " + object().path() + ": cannot play a disabled audio source");
        return;
    }
    AudioSystem* sys = system();
    // The old voice must be stopped before its id is cleared, or nothing could stop it afterwards.
    if (m_voice && sys) sys->backend().stopVoice(m_voice);
    m_voice = 0;
    m_time = 0;
    m_paused = false;
    m_playing = clip && clip.length() > 0;
    // Remembered so that sync can tell when `clip` is replaced during playback.
    m_playingClip = clip;
    m_startedThisFrame = true;
    if (m_playing && sys) sys->sync(*this);
}

// Ends the main clip and the one-shots. The play state is cleared even when the world has no audio
// system.
void AudioSource::stop() {
    AudioSystem* sys = system();
    if (sys) {
        if (m_voice) sys->backend().stopVoice(m_voice);
        for (auto& s : m_oneShots)
            if (s.voice) sys->backend().stopVoice(s.voice);
    }
    m_voice = 0;
    m_oneShots.clear();
    m_playing = false;
    m_paused = false;
    m_time = 0;
}

void AudioSource::pause() {
    // An idle source can't be paused, so a pause does not linger and hold back a later one-shot.
    if (!m_playing && m_oneShots.empty()) return;
    m_paused = true;
    if (AudioSystem* sys = system()) sys->sync(*this);
}

void AudioSource::unPause() {
    if (!m_paused) return;
    m_paused = false;
    if (AudioSystem* sys = system()) sys->sync(*this);
}

void AudioSource::playOneShot(const AudioClip& oneShot, float volumeScale) {
    if (!oneShot) {
        logWarning("AudioSource on " + object().path() + ": playOneShot without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        if (!std::exchange(m_warnedDisabled, true))
            logWarning("AudioSource on " + object().path() + ": cannot play a disabled audio source");
        return;
    }
    if (oneShot.length() <= 0) return;  // a clip that failed to decode stays silent
    // A scale that is not finite counts as 1 and a negative one as 0. The pause flag is left
    // alone, so a shot added to a paused source waits for unPause.
    m_oneShots.push_back({oneShot, std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f, 0, 0, true});
    if (AudioSystem* sys = system()) sys->sync(*this);
}

bool AudioSource::isPlaying() const {
    if (m_paused) return false;
    return m_playing || !m_oneShots.empty();
}

void AudioSource::setTime(float seconds) {
    if (!std::isfinite(seconds)) return;
    m_time = std::clamp(seconds, 0.0f, clip.length());
    AudioSystem* sys = system();
    // A voice takes its offset only when it starts, so a jump stops it and lets sync start another
    // at the new time.
    if (sys && m_voice) {
        sys->backend().stopVoice(m_voice);
        m_voice = 0;
        sys->sync(*this);
    }
}

// Combines the source's volume, the system's volumes and distance into one gain; a mute or either
// kind of pause makes it 0.
float AudioSource::audibleGain() const {
    const AudioSystem* sys = world().subsystem<AudioSystem>();
    if (!isActiveAndEnabled() || mute || m_paused) return 0;
    if (sys && (sys->paused())) return 0;
    float gain = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    if (sys) gain *= sys->volume() * (music ? sys->musicVolume() : sys->effectsVolume());
    float blend = std::clamp(std::isfinite(spatialBlend) ? spatialBlend : 0.0f, 0.0f, 1.0f);
    if (blend > 0) {
        glm::vec3 ear = sys ? sys->listenerPosition() : glm::vec3(0);
        float d = glm::length(transform().position() - ear);
        float lo = std::max(0.001f, minDistance);
        float hi = std::max(lo, maxDistance);
        // Gain falls as minDistance over distance and stops falling at maxDistance, where it need
        // not be 0. With minDistance 1 and distance 4 this is 0.25; a blend of 0.5 then scales the
        // gain by 0.5 + 0.125 = 0.625.
        float att = lo / std::clamp(d, lo, hi);
        gain *= (1 - blend) + blend * att;
    }
    return gain;
}

// Called from AudioSystem::lateFrame, which skips it while the whole system is paused.
void AudioSource::advance(float dt) {
    const float rate = std::clamp(std::isfinite(pitch) ? pitch : 0.0f, 0.0f, 3.0f);
    if (m_paused) return;
    AudioSystem* sys = system();
    if (m_playing) {
        // The first advance after play only clears the flag, so the frame time that passed before
        // the sound began is not counted.
        if (m_startedThisFrame) {
            m_startedThisFrame = false;
        } else {
            m_time += dt * rate;
            const float len = clip.length();
            if (m_time >= len) {
                if (loop && len > 0) {
                    // Keeps the overshoot so that loops stay in time: 2.1 s into a 2 s clip
                    // resumes at 0.1 s.
                    m_time = std::fmod(m_time, len);
                } else {
                    m_playing = false;
                    m_time = 0;
                    if (sys && m_voice) sys->backend().stopVoice(m_voice);
                    m_voice = 0;
                }
            }
        }
    }
    for (auto it = m_oneShots.begin(); it != m_oneShots.end();) {
        // As with the main clip, a new shot's first frame adds no time.
        if (it->fresh) {
            it->fresh = false;
            ++it;
            continue;
        }
        it->time += dt * rate;
        if (it->time >= it->clip.length()) {
            if (sys && it->voice) sys->backend().stopVoice(it->voice);
            it = m_oneShots.erase(it);
        } else {
            ++it;
        }
    }
}

void AudioSource::onEnable() {
    static bool warnedNoSystem = false;
    // The source is added before play runs, so the system already tracks it when its first voice
    // starts.
    if (AudioSystem* sys = system()) sys->add(*this);
    else if (!std::exchange(warnedNoSystem, true))
        logWarning("AudioSource on " + object().path() + ": the world has no audio system; call "
                   "installAudio(world) so sounds advance and end");
    if (playOnAwake && clip) play();
}

// Disabling ends the sounds rather than holding them; enabling again starts the clip from zero,
// and only with playOnAwake.
void AudioSource::onDisable() {
    stop();
    if (AudioSystem* sys = system()) sys->remove(*this);
}

void AudioSource::onDestroy() { stop(); }

// --- listener -----------------------------------------------------------------------------------

void AudioListener::reflect(Reflector<AudioListener>&) {}

void AudioListener::onEnable() {
    if (auto* sys = world().subsystem<AudioSystem>()) sys->addListener(*this);
}
void AudioListener::onDisable() {
    if (auto* sys = world().subsystem<AudioSystem>()) sys->removeListener(*this);
}

void AudioListener::setPause(World& world, bool paused) {
    if (AudioSystem* sys = audio(world)) sys->setPaused(paused);
}
bool AudioListener::pause(World& world) {
    AudioSystem* sys = audio(world);
    return sys && sys->paused();
}
void AudioListener::setVolume(World& world, float v) {
    if (AudioSystem* sys = audio(world)) sys->setVolume(v);
}
// Reads as full volume when the world has no audio system.
float AudioListener::volume(World& world) {
    AudioSystem* sys = audio(world);
    return sys ? sys->volume() : 1.0f;
}

}  // namespace ir
