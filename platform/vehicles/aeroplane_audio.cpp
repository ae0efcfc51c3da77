// The aeroplane's engine and wind sound, and its stall alarm.
#include "platform/vehicles/aeroplane.h"

#include "platform/audio/audio.h"
#include "platform/vehicles/vehicle_util.h"

namespace ir {

using namespace vehicle_detail;

// Turns the flight controller's state into sound once a frame. Starting sets the engine and wind
// sources looping, and each update then derives their pitch and volume from throttle and forward
// speed before passing the stall state to the alarm. Nothing is smoothed here, so the sound
// follows the controller directly.
void AeroplaneAudio::reflect(Reflector<AeroplaneAudio>& r) {
    r.field("engineSource", &AeroplaneAudio::engineSource)
        .field("windSource", &AeroplaneAudio::windSource)
        .field("alarmSource", &AeroplaneAudio::alarmSource, FieldFlag::MayBeEmpty)
        .field("engineMinPitch", &AeroplaneAudio::engineMinPitch)
        .field("engineMaxPitch", &AeroplaneAudio::engineMaxPitch)
        .field("engineMinVolume", &AeroplaneAudio::engineMinVolume)
        .field("engineMaxVolume", &AeroplaneAudio::engineMaxVolume)
        .field("windMaxVolume", &AeroplaneAudio::windMaxVolume)
        .field("windMinPitch", &AeroplaneAudio::windMinPitch)
        .field("windMaxPitch", &AeroplaneAudio::windMaxPitch);
}

// The alarm source is left out, since it must stay silent until a stall.
void AeroplaneAudio::start() {
    for (auto* h : {&engineSource, &windSource}) {
        if (AudioSource* s = h->get()) {
            s->loop = true;
            if (!s->isPlaying()) s->play();
        }
    }
}

// The flag is written only to sources set at this moment; one assigned later keeps its own. The
// per-frame update leaves it alone, so muting lasts.
void AeroplaneAudio::setMuted(bool muted) {
    if (AudioSource* s = engineSource.get()) s->mute = muted;
    if (AudioSource* s = windSource.get()) s->mute = muted;
    if (AudioSource* s = alarmSource.get()) s->mute = muted;
}

// The engine's pitch rises with throttle and airspeed in equal shares; the wind grows with the
// square of the airspeed, as the air's roar does.
void AeroplaneAudio::update() {
    auto* c = getComponent<AeroplaneController>();
    if (!c) return;
    // Flying backwards counts as 0, and the floor of 1 avoids dividing by zero. With the defaults,
    // 35 m/s at full throttle gives speedFrac 0.5, drive 0.75, engine pitch 1.35 and wind volume
    // 0.2.
    const float speedFrac = clamp01(c->forwardSpeed() / std::max(c->maxSpeed, 1.0f));
    const float drive = 0.5f * c->throttle() + 0.5f * speedFrac;
    m_enginePitch = engineMinPitch + (engineMaxPitch - engineMinPitch) * drive;
    m_windVolume = windMaxVolume * speedFrac * speedFrac;
    if (AudioSource* s = engineSource.get()) {
        s->pitch = m_enginePitch;
        s->volume = engineMinVolume + (engineMaxVolume - engineMinVolume) * c->throttle();
    }
    if (AudioSource* s = windSource.get()) {
        s->volume = m_windVolume;
        s->pitch = windMinPitch + (windMaxPitch - windMinPitch) * speedFrac;
    }
    updateAlarm(c->isStalled());
}

void AeroplaneAudio::updateAlarm(bool stalled) {
    AudioSource* s = alarmSource.get();
    if (!s) return;
    s->loop = true;
    // Runs every frame, so the isPlaying checks limit play and stop to changes of state.
    if (stalled && !s->isPlaying()) s->play();
    if (!stalled && s->isPlaying()) s->stop();
}

}  // namespace ir
