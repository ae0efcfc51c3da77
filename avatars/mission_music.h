// The level's music: a calm loop while the mission is quiet, the combat loop while the player
// fights (the director's fight clock), and back to the calm loop after a quiet spell. The two
// loops crossfade; the silent one is paused, so each resumes where it left off.
#pragma once

#include "platform/audio/audio.h"
#include "platform/object/reflect.h"

namespace avatars {

class MissionMusic : public ir::Behaviour {
    IR_COMPONENT(MissionMusic)
public:
    ir::Handle<ir::AudioSource> calm;
    ir::Handle<ir::AudioSource> combat;
    float volume = 0.3f;       // of the loop that plays alone
    float quietSpell = 10;     // seconds without fighting before the calm loop returns
    float fadeTime = 2;        // seconds of a whole crossfade

    void start() override;
    void update() override;
    static void reflect(ir::Reflector<MissionMusic>& r);

    // 0 while only the calm loop plays, 1 while only the combat loop does.
    float combatMix() const { return m_mix; }

private:
    bool fighting() const;
    void apply();

    float m_mix = 0;
};

}  // namespace avatars
