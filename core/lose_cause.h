// Why a mission was lost. Every loss names its cause: the event line carries its word, the fail
// screen its sentence, so a player (and a test) always knows what ended the run.
#pragma once
#include <string>
#include <string_view>

namespace core {

enum class LoseCause {
    Unnamed,    // a loss reported by name from content, without a cause
    TimeUp,     // the level timer ran out
    Destroyed,  // health reached zero
    Crashed,    // the aeroplane hit the ground or a wall too fast
    Water,      // a land avatar fell into water
    Obstacle,   // contact with a deadly obstacle
    LeftArea,   // the avatar fell off the level or flew out of its bounds
    Quit,       // the player gave up with the R key
    EscortLost, // the vehicle the player escorted was destroyed
};

// One word for the event line: "time-up", "destroyed", ...
std::string_view loseCauseWord(LoseCause cause);
// The fail screen's sentence in the player's language.
std::string loseCauseText(LoseCause cause);

}  // namespace core
