// The audio subsystem: picks a backend, advances every source's play state on the unscaled
// clock after the after-frame callbacks, and mirrors it into the backend.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/audio/backends.h"
#include "platform/audio/register.h"
#include "platform/log/log.h"

namespace ir {

namespace {

// Chooses an audio backend, falling back to the null one when OpenAL can't start, and keeps it in
// step with the sources. Enabled sources and listeners register themselves here through handles,
// which turn null when their object is gone and are pruned. Each frame lateFrame places the
// listener, advances every active source, then calls sync, which starts, updates or pauses voices
// from the source's state. Control calls also go through sync, so a change is heard without
// waiting for the next frame.
std::unique_ptr<AudioBackend> chooseBackend(AudioBackendKind kind, int rate) {
    std::string why;
    if (kind == AudioBackendKind::Auto) {
        // Asking OpenAL for its silent driver means nothing is to be heard: the null backend
        // does the same without a mixing thread, and keeps every run deterministic.
        const char* forced = std::getenv("IRONSHIFT_AUDIO");
        const char* drivers = std::getenv("ALSOFT_DRIVERS");
        if ((forced && std::strcmp(forced, "null") == 0) || (drivers && std::strcmp(drivers, "null") == 0))
            return audio_backends::makeNull();
        if (auto b = audio_backends::makeOpenALDevice(why)) return b;
        logInfo("audio: " + why + "; sounds are tracked but not heard");
        return audio_backends::makeNull();
    }
    // An explicit request for a device does not consult the environment variables.
    if (kind == AudioBackendKind::Device) {
        if (auto b = audio_backends::makeOpenALDevice(why)) return b;
        logWarning("audio: " + why + "; using the null backend");
        return audio_backends::makeNull();
    }
    if (kind == AudioBackendKind::Loopback) {
        if (auto b = audio_backends::makeOpenALLoopback(rate, why)) return b;
        logWarning("audio: " + why + "; using the null backend");
    }
    return audio_backends::makeNull();
}

template <class T>
void prune(std::vector<Handle<T>>& v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](const Handle<T>& h) { return !h; }), v.end());
}

}  // namespace

AudioSystem::AudioSystem(World& world, AudioBackendKind kind, int loopbackRate)
    : m_world(world), m_backend(chooseBackend(kind, loopbackRate)) {}

AudioSystem::~AudioSystem() {
    for (auto& h : m_sources)
        if (AudioSource* s = h.get()) s->stop();
}

bool AudioSystem::isLoopback() const { return audio_backends::isLoopback(*m_backend); }

bool AudioSystem::renderLoopback(float* out, int frames) {
    return audio_backends::renderLoopback(*m_backend, out, frames);
}

// A source listed twice would be advanced twice a frame and run at double speed, so duplicates are
// refused.
void AudioSystem::add(AudioSource& s) {
    Handle<AudioSource> h(&s);
    if (std::find(m_sources.begin(), m_sources.end(), h) == m_sources.end()) m_sources.push_back(h);
}
void AudioSystem::remove(AudioSource& s) {
    AudioSource* p = &s;
    // Clears out dead handles in the same pass.
    m_sources.erase(std::remove_if(m_sources.begin(), m_sources.end(),
                                   [p](const Handle<AudioSource>& h) { return !h || h.get() == p; }),
                    m_sources.end());
}
void AudioSystem::addListener(AudioListener& l) {
    Handle<AudioListener> h(&l);
    if (std::find(m_listeners.begin(), m_listeners.end(), h) == m_listeners.end()) m_listeners.push_back(h);
    // Dead handles go before the count, so a destroyed listener can't set off the warning and
    // front() is a live one.
    prune(m_listeners);
    if (m_listeners.size() > 1 && !m_warnedListeners) {
        m_warnedListeners = true;
        logWarning("audio: " + std::to_string(m_listeners.size()) +
                   " audio listeners are enabled; the first one (on " +
                   m_listeners.front()->object().path() + ") is used");
    }
}
void AudioSystem::removeListener(AudioListener& l) {
    AudioListener* p = &l;
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [p](const Handle<AudioListener>& h) { return !h || h.get() == p; }),
                      m_listeners.end());
}

// Takes the first active listener, as lateFrame does, so distance gain and the backend's listener
// agree. Without one the ear is at the origin.
glm::vec3 AudioSystem::listenerPosition() const {
    for (auto& h : m_listeners)
        if (AudioListener* l = h.get(); l && l->isActiveAndEnabled()) return l->transform().position();
    return glm::vec3(0);
}

void AudioSystem::setPaused(bool paused) {
    // Setting the same state again does no work; a real change is pushed to all sources at once.
    if (m_paused == paused) return;
    m_paused = paused;
    resyncAll();
}

void AudioSystem::resyncAll() {
    for (auto& h : m_sources)
        if (AudioSource* s = h.get()) sync(*s);
}

namespace {
// A value that is not finite becomes full volume, not silence.
float unitVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }
}  // namespace

void AudioSystem::setVolume(float v) {
    m_volume = unitVolume(v);
    resyncAll();
}

void AudioSystem::setMusicVolume(float v) {
    m_musicVolume = unitVolume(v);
    resyncAll();
}

void AudioSystem::setEffectsVolume(float v) {
    m_effectsVolume = unitVolume(v);
    resyncAll();
}

// Brings the backend's voices in line with one source. It does not move the clocks, so it may be
// called repeatedly within a frame.
void AudioSystem::sync(AudioSource& s) {
    AudioBackend& b = *m_backend;
    const float rate = std::clamp(std::isfinite(s.pitch) ? s.pitch : 0.0f, 0.0f, 3.0f);
    // A pitch of 0 is treated as a pause: the voice is held, and the pitch passed on stays at 0.01
    // or above.
    const bool held = s.m_paused || m_paused || rate <= 0;
    VoiceParams p;
    p.gain = s.audibleGain();
    p.pitch = std::max(rate, 0.01f);
    p.loop = s.loop;
    // A voice is either spatial or not, so the blend is cut at one half: 0.4 plays plain, 0.5
    // plays from a position. The gain still uses the exact blend.
    p.spatial = s.spatialBlend >= 0.5f;
    p.position = s.transform().position();
    // Starts a voice if there is none, otherwise updates it. If startVoice returns 0, the pause
    // call is skipped and the next sync tries again from the source's current time.
    auto drive = [&](uint32_t& voice, const AudioClip& clip, float offset, const VoiceParams& vp) {
        if (!voice) voice = b.startVoice(clip.data(), offset, vp);
        else b.updateVoice(voice, vp);
        if (voice) b.pauseVoice(voice, held);
    };
    // Has to run before the voice is driven, or the old voice would go on under the new clip. The
    // new clip waits for a play call.
    if (s.m_playing && !(s.clip == s.m_playingClip)) {
        // A new clip was assigned while playing: the old one stops, as a player expects.
        if (s.m_voice) b.stopVoice(s.m_voice);
        s.m_voice = 0;
        s.m_playing = false;
        s.m_time = 0;
    }
    if (s.m_playing) drive(s.m_voice, s.clip, s.m_time, p);
    for (auto& shot : s.m_oneShots) {
        VoiceParams sp = p;
        // The scale can raise a quiet source but not past full gain: 0.8 with a scale of 2 gives
        // 1, not 1.6.
        sp.gain = std::min(1.0f, p.gain * shot.volumeScale);
        // One-shots end once even on a looping source.
        sp.loop = false;
        drive(shot.voice, shot.clip, shot.time, sp);
    }
}

void AudioSystem::lateFrame(float) {
    // Unscaled time keeps sounds at normal speed when the game's time is slowed or stopped.
    const float dt = m_world.time().unscaledDeltaTime;
    for (auto& h : m_listeners)
        if (AudioListener* l = h.get(); l && l->isActiveAndEnabled()) {
            Transform& t = l->transform();
            m_backend->setListener(t.position(), t.forward(), t.up());
            break;
        }
    // Iterates over a copy, so a source added or removed meanwhile can't invalidate the loop.
    const std::vector<Handle<AudioSource>> sources = m_sources;
    for (auto& h : sources) {
        AudioSource* s = h.get();
        if (!s || !s->isActiveAndEnabled()) continue;
        // During a global pause the clocks stand still, but sync still runs so that the voices
        // stay held.
        if (!m_paused) s->advance(dt);
        sync(*s);
    }
    // Pumped after the loop, when the active sources' changes for this frame have been passed on.
    m_backend->pump();
    prune(m_sources);
}

void AudioSystem::sceneChanged() {
    prune(m_sources);
    prune(m_listeners);
}

AudioSystem* audio(World& world) { return world.subsystem<AudioSystem>(); }

void registerAudioClasses() {
    registerClass<AudioSource>();
    registerClass<AudioListener>();
}

// An existing system is returned as it is, and `kind` then has no effect.
AudioSystem& installAudio(World& world, AudioBackendKind kind) {
    registerAudioClasses();
    if (auto* s = world.subsystem<AudioSystem>()) return *s;
    return world.addSubsystem(std::make_unique<AudioSystem>(world, kind));
}

}  // namespace ir
