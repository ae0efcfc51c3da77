// The win and fail screens of the outcome the director decided, and the buttons that leave the
// mission behind the loading screen.
#include "screens/ui_manager.h"

#include "core/game_manager.h"
#include "core/rig.h"
#include "core/vocabulary.h"
#include "host/send_msg_android_util.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"

using namespace ir;
using core::GameManager;
using host::SendMsgAndroidUtil;

namespace screens {

// Presents the result passed in and leads out of the mission. A result picks the jingle, the
// detail text and the screen together from one flag; the button handlers click, start Loading for
// the chosen scene and report to the host if there is one. Loading raises the loading screen and
// then waits for the scene.
void UIManager::showOutcome(bool won, const std::string& detail) {
    core::rig::playOneShot(*myAudio, won ? gameWinAudio : gameLoseAudio);
    core::rig::setText(*(won ? winDetailTxt : failDetailTxt), detail);
    setScreen(won ? kWinScreen : kFailScreen, true);
}

void UIManager::showFinalReward() {
    nextLevelBtn->setActive(false);
    rewardTxt->setActive(true);
}

void UIManager::NextLevel() {
    PlaySound();
    // When there is no next level to select nothing is loaded, but the click and the report still
    // happen.
    if (GameManager::instance->selectNextLevel()) startSequence(Loading(std::string(core::scenesByName::GamePlay)));
    if (auto* host = SendMsgAndroidUtil::Instance(world())) host->ClickSelectBtn("NextLevel");
}

void UIManager::OnRestart() {
    PlaySound();
    // After a pause the scale is still 0, so the clock is set running before the load.
    world().setTimeScale(1);
    // Clearing comes before Loading, which raises one of these same screens; the other order could
    // hide it again.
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
