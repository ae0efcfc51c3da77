// What the mission core asks of the mission screens, which live in the screens module (it
// depends on the core, not the other way round). The core decides what happens: the briefing
// first, the outcome, the star, the unlock and the next level; the screens show it and play
// its sounds. screens::UIManager implements this on the director's object, where the director
// finds it before its first frame.
#pragma once
#include <string>

#include "platform/object/object.h"

namespace core {

class MissionScreens : public ir::Behaviour {
public:
    // Briefing: the story box (level 0, leads on to the mission dialog) or the mission dialog.
    virtual void ShowStory() = 0;
    virtual void showInstructions() = 0;

    // Sounds: mute the listed sources and the active vehicle's, or bring them back; keep the
    // aeroplanes other than the one flown quiet.
    virtual void StopAllAudios() = 0;
    virtual void ResumeAllAudios() = 0;
    virtual void StopOtherVehiclesSounds() = 0;
    // Let go of the weapon buttons.
    virtual void SetShootUp() = 0;

    // The outcome as the player meets it: its jingle, then the win or the fail screen with its
    // detail (why the mission was lost; the time taken and the stars of a win).
    virtual void showOutcome(bool won, const std::string& detail) = 0;
    // The last level was won: no next-level button, the reward text in its place.
    virtual void showFinalReward() = 0;
};

}  // namespace core
