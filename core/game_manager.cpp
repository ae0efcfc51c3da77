// The director's start-up and the objective progression up to the win.
#include "core/game_manager.h"

#include "core/kit.h"
#include "core/level_timer.h"
#include "core/rig.h"
#include "core/vocabulary.h"
#include "platform/input/input.h"
#include "platform/log/events.h"
#include "platform/log/log.h"
#include "platform/loop/world.h"
#include "platform/vehicles/vehicle_input.h"

using namespace ir;

namespace core {

// Takes a mission from start-up to the win. start opens the saved level and its first avatar,
// StartTimerNow begins play, and from then on reports move objCount through the objective list
// until the last one starts the win sequence. Two conditions guard each step: updateOnce must be
// armed and the player must be in control. Sub-objectives take a detour through a delayed look at
// the marker's children before they reach updateObjective.
Handle<GameManager> GameManager::instance;

// References are required unless marked MayBeEmpty. The marked ones include those that start fills
// from the chosen level, such as objectives, activePlayer and dummyTruck.
void GameManager::reflect(Reflector<GameManager>& r) {
    r.referencesRequired()
        .field("levels", &GameManager::levels)
        .field("controllers", &GameManager::controllers)
        .field("objectives", &GameManager::objectives, FieldFlag::MayBeEmpty)
        .field("objVehicle", &GameManager::objVehicle, FieldFlag::MayBeEmpty)
        .field("activePlayer", &GameManager::activePlayer, FieldFlag::MayBeEmpty)
        .field("activeLevel", &GameManager::activeLevel, FieldFlag::MayBeEmpty)
        .field("activeObjective", &GameManager::activeObjective, FieldFlag::MayBeEmpty)
        .field("car_cam", &GameManager::car_cam)
        .field("ship_cam", &GameManager::ship_cam)
        .field("robot_cam", &GameManager::robot_cam)
        .field("plane_cam", &GameManager::plane_cam)
        .field("dummyTruck", &GameManager::dummyTruck, FieldFlag::MayBeEmpty)
        .field("ThrottleInput", &GameManager::ThrottleInput, FieldFlag::MayBeEmpty)
        .field("gtrToRobBtn", &GameManager::gtrToRobBtn)
        .field("robToGTRBtn", &GameManager::robToGTRBtn)
        .field("fordToRobBtn", &GameManager::fordToRobBtn)
        .field("robToFordBtn", &GameManager::robToFordBtn)
        .field("carAudio", &GameManager::carAudio)
        .field("gameOver", &GameManager::gameOver)
        .field("updateOnce", &GameManager::updateOnce)
        .field("gamePaused", &GameManager::gamePaused)
        .field("transformedOnce", &GameManager::transformedOnce)
        .field("objCount", &GameManager::objCount)
        .field("parkCount", &GameManager::parkCount)
        .field("playerHealth", &GameManager::playerHealth)
        .field("playerHealthSlider", &GameManager::playerHealthSlider)
        .field("levelnoText", &GameManager::levelnoText)
        .field("enemyWayPoints", &GameManager::enemyWayPoints, FieldFlag::MayBeEmpty)
        .field("transformations", &GameManager::transformations)
        .field("blast", &GameManager::blast)
        .field("miniMap", &GameManager::miniMap)
        .field("HealthSlider", &GameManager::HealthSlider)
        .field("robotJoystick", &GameManager::robotJoystick)
        .field("planeJoystick", &GameManager::planeJoystick);
    r.method("updateObjective", &GameManager::updateObjective)
        .method("CheckDelayUpdate", &GameManager::CheckDelayUpdate)
        .method("UpdateSubObjective", &GameManager::UpdateSubObjective)
        .method("GameWinDelay", &GameManager::GameWinDelay)
        .method("GameLoseDelay", &GameManager::GameLoseDelay)
        .method("ReducePlayerHealth", &GameManager::ReducePlayerHealth)
        .method("SetControllers", &GameManager::SetControllers)
        .method("StartTimerNow", &GameManager::StartTimerNow)
        .method("updateVehicle", &GameManager::updateVehicle)
        .method("deActiveControllers", &GameManager::deActiveControllers)
        .method("DisablePlayerControls", &GameManager::DisablePlayerControls)
        .method("DelayCharacterAppear", &GameManager::DelayCharacterAppear)
        .method("updateCarCam", &GameManager::updateCarCam)
        .method("DisableAllCamera", &GameManager::DisableAllCamera)
        .method("DisAbleAllPlayers", &GameManager::DisAbleAllPlayers)
        .method("ReverseTransform", &GameManager::ReverseTransform)
        .method("StopTransformation", &GameManager::StopTransformation)
        .method("GroundShootingMode", &GameManager::GroundShootingMode)
        .method("ChangeMapTarget", &GameManager::ChangeMapTarget)
        .method("UnlockLevel", &GameManager::UnlockLevel);
}

void GameManager::awake() {
    instance = this;
    // The ready-made camera rigs re-target at the vehicle the player drives now.
    setActiveVehicleSource([] {
        GameManager* director = instance.get();
        return director ? director->activePlayer.get() : nullptr;
    });
}

void GameManager::onDestroy() {
    // Only the current director clears the shared state. If a new one has already taken over in
    // awake, destroying the old one must not wipe its handle and vehicle source.
    if (instance.get() != this) return;
    instance.reset();
    setActiveVehicleSource(nullptr);
}

void GameManager::start() {
    // The order matters: activateLevel uses uiMan, and activatePlayer reads the levelStats and
    // activeLevel that activateLevel sets.
    TimerScript = getComponent<LevelTimer>();
    uiMan = getComponent<MissionScreens>();
    activateLevel();
    activatePlayer();
}

void GameManager::activateLevel() {
    levelno = progress::readInt(keys::OpenSelectedLevel);
    // An index that comes back unchanged is playable; a different result means that the saved one
    // does not fit the number of level roots.
    if (playableLevel(levelno, levels->transform().childCount()) != levelno) {
        // A damaged or edited save must not stop the game: play the first level instead.
        logError("saved level index " + std::to_string(levelno) + " has no level under " +
                 levels->path() + "; starting level 0");
        levelno = 0;
    }
    activeLevel = &levels->transform().child(levelno).object();
    activeLevel->setActive(true);
    levelStats = activeLevel->getComponent<LevelStats>();
    objectives = levelStats->objectives;
    if (levelStats->healthBar) playerHealthSlider->setActive(true);
    // The index counts from 0 and the player sees it from 1, so level 0 is shown as mission 1.
    rig::setTranslatedText(*levelnoText, "hud.mission", {std::to_string(levelno + 1)});
    // at() throws when the index is outside the list, so a level needs at least one objective, and
    // for the same reason activatePlayer needs at least one vehicle.
    activeObjective = objectives.at(objCount);
    activeObjective->setActive(true);
    carAudio = false;
    if (levelno != 0)
        uiMan->showInstructions();
    else
        uiMan->ShowStory();
    TargetTime = levelStats->levelTime;
    uiMan->StopOtherVehiclesSounds();
    levelForGA = levelno + 1;
}

void GameManager::activatePlayer() {
    objVehicle = levelStats->objVehicles;
    activePlayer = objVehicle.at(objCount);
    activePlayer->setActive(true);
    // The briefing comes first: the avatar takes orders once play starts (SetControllers).
    setAvatarControl(*activePlayer, false);
    // The transporter is found by position, not by name: reordering the first children of a level
    // root changes which object is switched on here.
    dummyTruck = &activeLevel->transform().child(0).child(0).object();
    if (levelStats->loadVehicle) dummyTruck->setActive(true);
    rig::setMinimapTarget(*miniMap, *activePlayer);
}

// Opens play: from here on playerInControl can be true, so objective reports start to count.
// Engine sounds, held back by activateLevel, are allowed again.
void GameManager::StartTimerNow() {
    playStarted = true;
    TimerScript->StartTimer(TargetTime);
    uiMan->ResumeAllAudios();
    carAudio = true;
}

// Closes the current objective and opens the next. With three objectives and objCount 0, the count
// becomes 1, entry 0 is hidden, the event reads 1/3 and entry 1 becomes active. At 3 of 3 the win
// starts instead.
void GameManager::updateObjective() {
    // The flag lets one armed report through; a repeated call does nothing until a reporter arms
    // it again.
    if (!updateOnce) return;
    // Before play (a shot during the briefing) and after the death nothing is completed.
    if (!playerInControl()) {
        logWarning("objective report ignored: " + std::string(playStarted ? "the player is dead" : "play has not started"));
        return;
    }
    // Past the last objective there is nothing to close; ignoring keeps the won state.
    if (objCount >= int(objectives.size())) return;
    // Cleared only after the checks above, so a report that was ignored leaves the flag armed.
    updateOnce = false;
    objCount += 1;
    // Only levels that change vehicles take the controls away here; in the others the player keeps
    // driving between objectives.
    if (levelStats->updateVehicle) DisablePlayerControls();
    Object& finished = *objectives[objCount - 1];
    hideMinimapMarker(finished);
    finished.setActive(false);
    emitEvent("objective", std::to_string(objCount) + "/" + std::to_string(objectives.size()));
    // Checked before the list is read again, because objCount is now one past the last valid
    // index.
    if (objCount >= int(objectives.size())) {
        deActiveControllers();
        GameWinDelay();
        return;
    }
    activeObjective = objectives[objCount];
    activeObjective->setActive(true);
    if (levelStats->updateVehicle) {
        updateVehicle();
        SetControllers();
    }
}

// One look at the course 3 s after the latest report: two reports within 3 s (two rings passed,
// two robots down) would otherwise look twice, and the second look would fall on the objective
// after it and could close that one too.
void GameManager::CheckDelayUpdate() {
    // Cancelling first restarts the wait: reports at 10 s and 12 s lead to a single look at 15 s.
    cancelInvoke(&GameManager::UpdateSubObjective);
    invoke(&GameManager::UpdateSubObjective, 3.0f);
}

// Decides whether the current marker is finished. While it has children left, the first one is
// switched on and the objective stays open; with none left the objective is completed. A marker
// with three rings therefore needs each ring removed before it closes.
void GameManager::UpdateSubObjective() {
    if (!playerInControl()) return;
    Transform& marker = activeObjective->transform();
    if (marker.childCount() >= 1) {
        marker.child(0).object().setActive(true);
        return;
    }
    // The previous completion left the flag cleared, and without arming it updateObjective would
    // return at once.
    updateOnce = true;
    deActiveControllers();
    updateObjective();
}

// The outcome runs as a sequence, so this call returns to updateObjective without waiting for it.
void GameManager::GameWinDelay() { startSequence(GameOver(true, 0.2f)); }

void GameManager::GroundShootingMode() {
    if (playerInControl()) rig::activateShootingMode(*activePlayer);
}

void GameManager::ChangeMapTarget() { rig::setMinimapTarget(*miniMap, *activePlayer); }

void GameManager::update() {
    if (input(world()).getButtonDown(inputs::GiveUp)) {
        logInfo("点击游戏结束");
        // Giving up goes through the common entry for losses, with its own cause.
        loseBecause(LoseCause::Quit);
    }
    // Runs on each frame, whether or not the button was pressed.
    checkAvatarInsideLevel();
}

}  // namespace core
