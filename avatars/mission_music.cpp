// The level's calm and combat loops; see the header.
#include "avatars/mission_music.h"

#include <algorithm>

#include "core/game_manager.h"
#include "platform/loop/world.h"

using namespace ir;

namespace avatars {

namespace {
// Plays a loop that should be heard (resuming it where it paused) and pauses one that should not.
void sound(AudioSource& s, float volume) {
    s.volume = volume;
    if (volume > 0 && !s.isPlaying()) s.isPaused() ? s.unPause() : s.play();
    if (volume <= 0 && s.isPlaying()) s.pause();
}
}  // namespace

void MissionMusic::start() { apply(); }

void MissionMusic::update() {
    const float step = fadeTime > 0 ? world().time().deltaTime / fadeTime : 1.0f;
    const float target = fighting() ? 1.0f : 0.0f;
    m_mix = m_mix < target ? std::min(target, m_mix + step) : std::max(target, m_mix - step);
    apply();
}

bool MissionMusic::fighting() const {
    const core::GameManager* gm = core::GameManager::instance.get();
    return gm && gm->hud.fight.fighting(world().time().time, quietSpell);
}

void MissionMusic::apply() {
    sound(calm.require(), volume * (1 - m_mix));
    sound(combat.require(), volume * m_mix);
}

void MissionMusic::reflect(Reflector<MissionMusic>& r) {
    r.referencesRequired()
        .field("calm", &MissionMusic::calm)
        .field("combat", &MissionMusic::combat)
        .field("volume", &MissionMusic::volume)
        .field("quietSpell", &MissionMusic::quietSpell)
        .field("fadeTime", &MissionMusic::fadeTime);
}

}  // namespace avatars
