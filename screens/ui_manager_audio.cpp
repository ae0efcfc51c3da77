// Pause and resume, and muting the game's sounds by the active vehicle's kind.
#include "screens/ui_manager.h"

#include "core/game_manager.h"
#include "core/level_timer.h"
#include "core/rig.h"
#include "host/send_msg_android_util.h"
#include "platform/loop/world.h"

using namespace ir;
using core::GameManager;
using host::SendMsgAndroidUtil;
using core::VehicleKind;

namespace screens {

namespace {
// The active vehicle, or nullptr before the director has one (scene data may leave it unset).
Object* activeVehicle() {
    GameManager* director = GameManager::instance.get();
    return director ? director->activePlayer.get() : nullptr;
}
VehicleKind activeKind() {
    Object* vehicle = activeVehicle();
    return vehicle ? core::vehicleKindOf(*vehicle) : VehicleKind::None;
}
}  // namespace

void UIManager::setScreen(int index, bool active) { UIScreens.at(index)->setActive(active); }

void UIManager::OnPause() {
    core::LevelTimer& timer = *GameManager::instance->TimerScript;
    // Remember the countdown as it was, once per pause: a second press must not forget it.
    if (!m_paused) m_timerRunningAtPause = !timer.stop;
    m_paused = true;
    timer.stop = true;
    StopAllAudios();
    PlaySound();
    world().setTimeScale(0);
    setScreen(kPauseScreen, true);
    if (auto* host = SendMsgAndroidUtil::Instance(world())) host->ClickPauseBtn(true);
}

void UIManager::OnResume() {
    world().setTimeScale(1);
    // The countdown comes back as it was paused: a timer stopped by the briefing, a timeout or
    // the game over stays stopped (restarting it would lose a finished mission on time).
    // A countdown started under the pause screen (the dialog confirmed beneath it) runs on.
    core::LevelTimer& timer = *GameManager::instance->TimerScript;
    if (m_paused && timer.stop) timer.stop = !m_timerRunningAtPause || GameManager::instance->outcomeDecided();
    m_paused = false;
    PlaySound();
    ResumeAllAudios();
    setScreen(kPauseScreen, false);
    if (auto* host = SendMsgAndroidUtil::Instance(world())) host->ClickPauseBtn(false);
}

void UIManager::setVehicleMuted(bool muted) {
    for (auto& source : stopAudios) core::rig::setAudioMuted(*source, muted);
    switch (activeKind()) {
    case VehicleKind::Aeroplane:
        core::rig::setPlaneAudioMuted(*activeVehicle(), muted);
        break;
    case VehicleKind::Car:
    case VehicleKind::Ship:
        core::rig::setAudioMuted(*activeVehicle(), muted);
        break;
    default:
        break;
    }
}

void UIManager::StopAllAudios() { setVehicleMuted(true); }
void UIManager::ResumeAllAudios() { setVehicleMuted(false); }

void UIManager::StopOtherVehiclesSounds() {
    GameManager& director = *GameManager::instance;
    if (!director.objVehicle.empty() && activeKind() == VehicleKind::Aeroplane)
        core::rig::setPlaneAudioMuted(*activeVehicle(), true);
}

void UIManager::MuteActiveVehicleSFX() {
    if (activeKind() == VehicleKind::Aeroplane) core::rig::setPlaneAudioMuted(*activeVehicle(), true);
}

void UIManager::UnMuteActiveVehicleSFX() {
    if (activeKind() == VehicleKind::Aeroplane) core::rig::setPlaneAudioMuted(*activeVehicle(), false);
}

void UIManager::SetShootUp() { core::rig::releaseFireButtons(world()); }

void UIManager::PlaySound() { core::rig::playAudio(*myAudio); }

void UIManager::ShipForwardMove() { shipfrwdValue = core::rig::sliderValue(*shipAccelSlider); }

}  // namespace screens
