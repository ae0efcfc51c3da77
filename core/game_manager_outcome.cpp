// The mission's outcome: the game-over sequence for both outcomes, the star reward, the unlock
// and the next level. The director decides; the mission screens show (core/mission_screens.h).
#include "core/game_manager.h"

#include <algorithm>
#include <cmath>

#include "core/level_timer.h"
#include "core/star_reward.h"
#include "core/vocabulary.h"
#include "host/send_msg_android_util.h"
#include "platform/log/events.h"
#include "platform/log/log.h"
#include "platform/loop/world.h"

using namespace ir;
using host::SendMsgAndroidUtil;

namespace core {

// Silence, stop and mark the mission at once; the player meets the outcome 0.2 s later.
Sequence GameManager::GameOver(bool won, float delay, LoseCause cause) {
    // A mission has one outcome: a loss reported after a win (or a second loss) must not show
    // a second screen, store or report anything.
    if (m_outcomeDecided) {
        logWarning(std::string("game over already under way; ") + (won ? "win" : "loss") + " report ignored");
        co_return;
    }
    // A win needs a player who has been playing and is alive: a dead player's mission is lost.
    if (won && !playerInControl()) {
        logWarning(std::string("win report ignored: ") + (playStarted ? "the player is dead" : "play has not started"));
        co_return;
    }
    m_outcomeDecided = true;
    if (!won) m_loseCause = cause;
    emitEvent("gameover", won ? std::string("win") : "lose " + std::string(loseCauseWord(cause)));
    uiMan->StopAllAudios();
    uiMan->StopOtherVehiclesSounds();
    TimerScript->stop = true;
    gameOver = true;
    co_await waitSeconds(delay);
    uiMan->SetShootUp();
    if (won) {
        uiMan->showOutcome(true, winDetail());
        storeStarReward();
        UnlockLevel();
    } else {
        uiMan->showOutcome(false, std::string(loseCauseText(cause)));
    }
    if (auto* host = SendMsgAndroidUtil::Instance(world())) host->GameOver(std::string(won ? "GameWin" : "GameFail"));
}

// The timer stopped when the outcome was decided, so this is the time left at the last objective.
float GameManager::winFraction() const { return starFraction(TimerScript->timeLeft, levelStats->levelTime); }

// The stars this win earns, and the best the level has had, this win included.
int GameManager::bestStars() const {
    const int before = std::max(progress::readInt(bestStarsKey(levelno)),
                                starsForFraction(progress::readFloat(starKey(levelno))));
    return std::max(before, starsForFraction(winFraction()));
}

std::string GameManager::winDetail() const {
    if (!std::isfinite(winFraction())) return "";
    return winLine(levelStats->levelTime - TimerScript->timeLeft, starsForFraction(winFraction()), bestStars());
}

// The star fraction is this win's (the level selection shows it); the best stars are kept
// beside it, so a slower replay does not take away what an earlier run earned.
void GameManager::storeStarReward() {
    const float fraction = winFraction();
    if (!std::isfinite(fraction)) {
        logError("level " + std::to_string(levelno) + " has no time limit; star reward not stored");
        return;
    }
    const int best = bestStars();
    progress::writeFloat(starKey(levelno), fraction);
    progress::writeInt(bestStarsKey(levelno), best);
    progress::writeThrough();
}

// The level played (levelno, clamped where the saved index was read) decides, not the saved
// index, which an edited save can hold outside the level list.
void GameManager::UnlockLevel() {
    if (levelno == kLastLevel) {
        uiMan->showFinalReward();
        return;
    }
    // Compared with the stored value as it is now: another running copy may have unlocked more
    // since this one started, and that must not be undone.
    progress::replaceInt(keys::UnlockedLevels, levelno, levelno + 1);
}

bool GameManager::selectNextLevel() {
    if (levelno + 1 >= kNextLevelBound) return false;
    progress::writeInt(keys::OpenSelectedLevel, levelno + 1);
    return true;
}

}  // namespace core
