// The game-over sequence for both outcomes, the star reward and unlock, and the buttons that
// leave the mission behind the loading screen.
#include "screens/ui_manager.h"

#include <cmath>

#include "core/game_manager.h"
#include "core/level_timer.h"
#include "core/rig.h"
#include "core/vocabulary.h"
#include "host/send_msg_android_util.h"
#include "platform/log/events.h"
#include "platform/log/log.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"

using namespace ir;
using core::GameManager;
using host::SendMsgAndroidUtil;
namespace progress = core::progress;
namespace keys = core::keys;

namespace screens {

Sequence UIManager::GameOver(bool status, float delay) {
    // A mission has one outcome: a loss reported after a win (or a second loss) must not show
    // a second screen, store or report anything.
    if (m_gameOverStarted) {
        logWarning(std::string("game over already under way; ") + (status ? "win" : "loss") + " report ignored");
        co_return;
    }
    m_gameOverStarted = true;
    emitEvent("gameover", status ? "win" : "lose");
    GameManager& director = *GameManager::instance;
    StopAllAudios();
    StopOtherVehiclesSounds();
    director.TimerScript->stop = true;
    director.gameOver = true;
    co_await waitSeconds(delay);
    SetShootUp();
    if (status) {
        core::rig::playOneShot(*myAudio, gameWinAudio);
        setScreen(kWinScreen, true);
        float stars = director.TimerScript->timeLeft / director.levelStats->levelTime;
        if (std::isfinite(stars)) {
            progress::writeFloat(core::starKey(director.levelno), stars);
            progress::writeThrough();
        } else {
            logError("level " + std::to_string(director.levelno) + " has no time limit; star reward not stored");
        }
        UnlockLevel();
        if (auto* host = SendMsgAndroidUtil::Instance(world()))
            host->GameOver(std::string("GameWin"));
    } else {
        core::rig::playOneShot(*myAudio, gameLoseAudio);
        setScreen(kFailScreen, true);
        if (auto* host = SendMsgAndroidUtil::Instance(world()))
            host->GameOver(std::string("GameFail"));
    }
}

void UIManager::UnlockLevel() {
    int selected = progress::readInt(keys::OpenSelectedLevel);
    if (selected == core::kLastLevel) {
        nextLevelBtn->setActive(false);
        rewardTxt->setActive(true);
        return;
    }
    if (progress::readInt(keys::UnlockedLevels) == selected)
        progress::writeInt(keys::UnlockedLevels, selected + 1);
}

void UIManager::NextLevel() {
    PlaySound();
    int n = progress::readInt(keys::OpenSelectedLevel);
    if (n + 1 < totalLevels) {
        progress::writeInt(keys::OpenSelectedLevel, n + 1);
        startSequence(Loading(std::string(core::scenesByName::GamePlay)));
    }
    if (auto* host = SendMsgAndroidUtil::Instance(world())) host->ClickSelectBtn("NextLevel");
}

void UIManager::OnRestart() {
    PlaySound();
    world().setTimeScale(1);
    DeActiveAllScreens();
    startSequence(Loading(std::string(core::scenesByName::GamePlay)));
    if (auto* host = SendMsgAndroidUtil::Instance(world())) host->ClickRestartGameBtn();
}

void UIManager::GotoHome() {
    PlaySound();
    world().setTimeScale(1);
    DeActiveAllScreens();
    startSequence(Loading(std::string(core::scenesByName::MainMenu)));
    if (auto* host = SendMsgAndroidUtil::Instance(world())) host->ClickHomeBtn();
}

Sequence UIManager::Loading(std::string sceneName) {
    setScreen(kLoadingScreen, true);
    loadScene = scenes(world())->loadSceneAsync(sceneName);
    co_await waitFor(loadScene);
}

void UIManager::DeActiveAllScreens() {
    for (auto& screen : UIScreens) screen->setActive(false);
}

}  // namespace screens
