// The mission screens' fields and the briefing: story box, mission dialog and typewriter.
#include "screens/ui_manager.h"

#include "core/game_manager.h"
#include "core/rig.h"
#include "host/send_msg_android_util.h"
#include "platform/loop/world.h"
#include "platform/log/utf.h"
#include "platform/ui/translations.h"

using namespace ir;
using core::GameManager;
using host::SendMsgAndroidUtil;

namespace screens {

// Binds the screen fields and callable methods to their names, then runs the briefing. ShowStory
// opens the story box and starts a typewriter on it, CloseStoryBox swaps that box for the mission
// dialog with a typewriter of its own, and CloseMissionDialog hands over to the director. The
// texts come from the director's level stats, so GameManager::instance and its levelStats must be
// set before either box is shown.
void UIManager::reflect(Reflector<UIManager>& r) {
    r.referencesRequired()
        .field("UIScreens", &UIManager::UIScreens)
        .field("car_controlCanvas", &UIManager::car_controlCanvas, FieldFlag::MayBeEmpty)
        .field("stopAudios", &UIManager::stopAudios)
        .field("gameWinAudio", &UIManager::gameWinAudio)
        .field("gameLoseAudio", &UIManager::gameLoseAudio)
        .field("nextLevelBtn", &UIManager::nextLevelBtn)
        .field("StartingStory", &UIManager::StartingStory)
        .field("instructionBox", &UIManager::instructionBox)
        .field("textbox", &UIManager::textbox)
        .field("rewardTxt", &UIManager::rewardTxt)
        .field("winDetailTxt", &UIManager::winDetailTxt)
        .field("failDetailTxt", &UIManager::failDetailTxt)
        .field("StoryText", &UIManager::StoryText)
        .field("shipAccelSlider", &UIManager::shipAccelSlider)
        .field("shipfrwdValue", &UIManager::shipfrwdValue);
    r.method("ShowStory", &UIManager::ShowStory)
        .method("showInstructions", &UIManager::showInstructions)
        .method("CloseStoryBox", &UIManager::CloseStoryBox)
        .method("CloseMissionDialog", &UIManager::CloseMissionDialog)
        .method("OnPause", &UIManager::OnPause)
        .method("OnResume", &UIManager::OnResume)
        .method("StopAllAudios", &UIManager::StopAllAudios)
        .method("ResumeAllAudios", &UIManager::ResumeAllAudios)
        .method("StopOtherVehiclesSounds", &UIManager::StopOtherVehiclesSounds)
        .method("MuteActiveVehicleSFX", &UIManager::MuteActiveVehicleSFX)
        .method("UnMuteActiveVehicleSFX", &UIManager::UnMuteActiveVehicleSFX)
        .method("SetShootUp", &UIManager::SetShootUp)
        .method("PlaySound", &UIManager::PlaySound)
        .method("ShipForwardMove", &UIManager::ShipForwardMove)
        .method("NextLevel", &UIManager::NextLevel)
        .method("OnRestart", &UIManager::OnRestart)
        .method("GotoHome", &UIManager::GotoHome)
        .method("DeActiveAllScreens", &UIManager::DeActiveAllScreens);
}

// An empty uiMan and one of another type both end as nullptr, because dynamic_cast passes null
// through; callers have to check the result.
UIManager* UIManager::of(const GameManager& director) { return dynamic_cast<UIManager*>(director.uiMan.get()); }

void UIManager::awake() {
    DeActiveAllScreens();
    // OnPause sets the world's scale to 0, so a mission starts by putting it back to 1 rather than
    // relying on what it finds.
    world().setTimeScale(1);
}

void UIManager::start() {
    SetShootUp();
    // PlaySound and showOutcome dereference myAudio, so neither may run before start().
    myAudio = &object();
}

void UIManager::ShowStory() {
    StartingStory->setActive(true);
    // Typer takes its string by value: the coroutine keeps its own copy across the waits, whatever
    // becomes of the argument.
    startSequence(Typer(translations().textOrSelf(GameManager::instance->levelStats->storyTxt), StoryText));
}

void UIManager::showInstructions() {
    instructionBox->setActive(true);
    startSequence(Typer(translations().textOrSelf(GameManager::instance->levelStats->instruction), textbox));
}

// One UTF-16 code unit every 0.04 s: unit k appears k x 0.04 s after the start. The steps are
// scheduled from the start time so frame lengths do not add up into drift. The typing goes on
// when its box is closed early.
Sequence UIManager::Typer(std::string instruction, Handle<Object> textBox) {
    constexpr double kStep = 0.04;
    const double started = world().time().time;
    co_await waitSeconds(float(kStep));
    int k = 0;
    // The converted string is a temporary that the loop keeps alive across the waits. A character
    // outside the basic plane arrives as two units and is appended in two steps.
    for (char16_t unit : utf8ToUtf16(instruction)) {
        ++k;
        core::rig::playAudio(*textBox);
        core::rig::appendUtf16(*textBox, unit);
        // With k = 3 the next unit is due 0.16 s after the start; if 0.13 s have passed, the wait
        // is 0.03 s. The sum stays in double and only the small difference is narrowed to float.
        co_await waitSeconds(float(started + kStep * (k + 1) - world().time().time));
    }
}

void UIManager::CloseStoryBox() {
    // Instance may give nullptr; the report is then skipped and the briefing goes on.
    if (auto* host = SendMsgAndroidUtil::Instance(world())) host->ClickSelectBtn("StoryOkBtn");
    StartingStory->setActive(false);
    showInstructions();
}

void UIManager::CloseMissionDialog() {
    if (auto* host = SendMsgAndroidUtil::Instance(world())) host->ClickSelectBtn("MissionOKBtn");
    instructionBox->setActive(false);
    // The controls are set before the countdown is started, and both wait for the dialog to be
    // confirmed.
    GameManager::instance->SetControllers();
    GameManager::instance->StartTimerNow();
}

}  // namespace screens
