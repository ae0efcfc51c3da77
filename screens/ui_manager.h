// The gameplay scene's mission screens: the story box and mission dialog with their
// typewriter, pause and resume with sound muting, the win and fail screens the director's
// game-over sequence shows, and the buttons that leave the mission behind a loading screen.
// Sits on the director's object; UIScreens: 0 pause, 1 win, 2 fail, 3 loading.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/mission_screens.h"
#include "platform/audio/audio.h"
#include "platform/object/sequence.h"
#include "platform/object/reflect.h"

namespace core {
class GameManager;
}

namespace screens {

enum Screen { kPauseScreen = 0, kWinScreen = 1, kFailScreen = 2, kLoadingScreen = 3 };

class UIManager : public core::MissionScreens {
    IR_COMPONENT(UIManager)
public:
    std::vector<ir::Handle<ir::Object>> UIScreens;
    ir::Handle<ir::Object> car_controlCanvas;  // held for the scene
    std::vector<ir::Handle<ir::Object>> stopAudios;  // objects whose audio source is muted
    ir::AudioClip gameWinAudio, gameLoseAudio;       // jingles
    ir::Handle<ir::Object> nextLevelBtn;
    ir::Handle<ir::Object> StartingStory;   // the story box
    ir::Handle<ir::Object> instructionBox;  // the mission dialog
    ir::Handle<ir::Object> textbox;         // UI text of the dialog, with a typing-tick source
    ir::Handle<ir::Object> rewardTxt;       // shown when the last level is won
    ir::Handle<ir::Object> winDetailTxt;    // UI text on the win screen: time taken, stars
    ir::Handle<ir::Object> failDetailTxt;   // UI text on the fail screen: the cause
    ir::Handle<ir::Object> StoryText;       // UI text of the story box, with a typing-tick source
    ir::Handle<ir::Object> shipAccelSlider;
    float shipfrwdValue = 0;  // the throttle slider's last value; the ship reads it

    static void reflect(ir::Reflector<UIManager>& r);
    // The mission screens the director shows its mission on; nullptr when it has none.
    static UIManager* of(const core::GameManager& director);

    void awake() override;
    void start() override;

    // Briefing.
    void ShowStory() override;
    void showInstructions() override;
    ir::Sequence Typer(std::string instruction, ir::Handle<ir::Object> textBox);
    void CloseStoryBox();
    void CloseMissionDialog();

    // Pause, resume and audio.
    void OnPause();
    void OnResume();
    void StopAllAudios() override;
    void ResumeAllAudios() override;
    void StopOtherVehiclesSounds() override;
    void MuteActiveVehicleSFX();
    void UnMuteActiveVehicleSFX();
    void SetShootUp() override;
    void PlaySound();
    void ShipForwardMove();

    // The outcome the director decided, and leaving the mission.
    void showOutcome(bool won, const std::string& detail) override;
    void showFinalReward() override;
    void NextLevel();
    void OnRestart();
    void GotoHome();
    ir::Sequence Loading(std::string sceneName);
    void DeActiveAllScreens();

private:
    void setVehicleMuted(bool muted);
    void setScreen(int index, bool active);

    std::shared_ptr<ir::AsyncOperation> loadScene;
    ir::Handle<ir::Object> myAudio;  // this object: click sound and jingles
    std::string instructions;        // declared for the scene; unused
    bool m_paused = false;
    bool m_timerRunningAtPause = false;
};

}  // namespace screens
