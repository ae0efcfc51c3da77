// The words and sentences of the loss causes.
#include "core/lose_cause.h"

#include "platform/ui/translations.h"

namespace core {

namespace {
// The word goes into the gameover line (the same in every language); the sentence is the
// translation table's "lose.<word>".
std::string_view wordOf(LoseCause cause) {
    switch (cause) {
        case LoseCause::TimeUp: return "time-up";
        case LoseCause::Destroyed: return "destroyed";
        case LoseCause::Crashed: return "crashed";
        case LoseCause::Water: return "water";
        case LoseCause::Obstacle: return "obstacle";
        case LoseCause::LeftArea: return "left-area";
        case LoseCause::Quit: return "quit";
        case LoseCause::EscortLost: return "escort-destroyed";
        case LoseCause::Unnamed: break;
    }
    return "unnamed";
}
}  // namespace

std::string_view loseCauseWord(LoseCause cause) { return wordOf(cause); }
std::string loseCauseText(LoseCause cause) { return ir::translations().text("lose." + std::string(wordOf(cause))); }

}  // namespace core
