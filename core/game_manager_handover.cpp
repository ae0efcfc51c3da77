// The director's vehicle hand-over: each vehicle kind's control panel, joystick and camera,
// and passing control to the next vehicle when an objective of an updateVehicle level is done.
#include "core/game_manager.h"

#include "core/rig.h"
#include "core/vocabulary.h"
#include "platform/log/log.h"
#include "platform/loop/world.h"

using namespace ir;

namespace core {

Object* GameManager::vehicleAt(int index) const {
    if (index < 0 || index >= int(objVehicle.size())) return nullptr;
    return &objVehicle[index].require();
}

void GameManager::setJoystick(Handle<Object>& joystick, bool on) { rig::setJoystickEnabled(*joystick, on); }

void GameManager::SetControllers() {
    deActiveControllers();
    Object& player = *activePlayer;
    switch (vehicleKindOf(player)) {
    case VehicleKind::Robot:
        controllers.at(0)->setActive(true);
        player.setActive(true);
        rig::setCharacterControl(player, true);
        invoke(&GameManager::DelayCharacterAppear, 0.5f);
        startSequence(EnableCam("character", 0));
        setJoystick(robotJoystick, true);
        break;
    case VehicleKind::Car:
        controllers.at(1)->setActive(true);
        player.setActive(true);
        startSequence(EnableCam("car", 0));
        rig::setCarControl(player, true);
        // A level that starts in a car never runs a hand-over, so the shared car camera would
        // keep following whatever car the scene gave it; it follows the car being driven.
        updateCarCam();
        break;
    case VehicleKind::Ship:
        controllers.at(2)->setActive(true);
        player.setActive(true);
        startSequence(EnableCam("ship", 0));
        break;
    case VehicleKind::Aeroplane:
        // The aeroplane object itself is not activated here: after an aeroplane hand-over the
        // next aeroplane stays inactive while its controls and camera come on.
        controllers.at(3)->setActive(true);
        setJoystick(planeJoystick, true);
        rig::setPlaneKinematic(player, false);
        rig::setPlaneUserControl(player, true);
        startSequence(EnableCam("plane", 0));
        player.transform().child(1).object().setActive(true);
        break;
    case VehicleKind::None:
        break;
    }
}

void GameManager::deActiveControllers() {
    for (auto& panel : controllers) panel->setActive(false);
    setJoystick(robotJoystick, false);
    setJoystick(planeJoystick, false);
}

void GameManager::setAvatarControl(Object& player, bool on) {
    switch (vehicleKindOf(player)) {
    case VehicleKind::Robot:
        rig::setCharacterControl(player, on);
        break;
    case VehicleKind::Car:
        rig::setCarControl(player, on);
        break;
    case VehicleKind::Aeroplane:
        rig::setPlaneUserControl(player, on);
        break;
    case VehicleKind::Ship:  // reads playerInControl() itself
    case VehicleKind::None:
        break;
    }
}

// The death: panels, joysticks, weapon buttons and the avatar's own controls, all at once.
void GameManager::stopPlayerControls() {
    deActiveControllers();
    rig::releaseFireButtons(world());
    setAvatarControl(*activePlayer, false);
}

void GameManager::DisablePlayerControls() {
    Object& player = *activePlayer;
    switch (vehicleKindOf(player)) {
    case VehicleKind::Robot:
        player.setActive(false);
        setJoystick(robotJoystick, false);
        break;
    case VehicleKind::Car:
        rig::setCarControl(player, false);
        player.transform().child(0).child(0).object().setActive(false);
        break;
    case VehicleKind::Aeroplane:
        rig::setPlaneUserControl(player, false);
        setJoystick(planeJoystick, false);
        break;
    case VehicleKind::Ship:  // keeps everything until the hand-over
    case VehicleKind::None:
        break;
    }
}

void GameManager::updateVehicle() {
    Object* previous = vehicleAt(objCount - 1);
    Object* next = vehicleAt(objCount);
    if (!previous || !next) {
        // Level data with fewer vehicles than objectives: stop this hand-over, not the game.
        logError("level " + std::to_string(levelno) + " has no vehicle for objective " +
                 std::to_string(objCount) + " (" + std::to_string(objVehicle.size()) +
                 " vehicles); hand-over skipped");
        return;
    }
    if (rig::hasVehicleSound(*previous)) {
        rig::setVehicleSoundEnabled(*previous, false);
    } else if (rig::hasPlaneAudio(*previous)) {
        rig::setPlaneAudioMuted(*previous, true);
        previous->setActive(false);
    }
    activePlayer = next;
    next->setActive(true);
    if (vehicleKindOf(*previous) == VehicleKind::Aeroplane) next->setActive(false);
    if (transformedOnce) {
        transformedOnce = false;
        logInfo("transformedOnce " + previous->name());
        previous->setActive(false);
        next->transform().setPositionAndRotation(previous->transform().position(),
                                                 previous->transform().rotation());
    }
    switch (vehicleKindOf(*next)) {
    case VehicleKind::Robot:
        startSequence(EnableCam("character", 0));
        rig::setFollowCamTarget(*robot_cam, rig::avatarCameraTarget(*next));
        rig::setCharacterControl(*next, true);
        break;
    case VehicleKind::Car:
        rig::setCarControl(*next, true);
        startSequence(EnableCam("car", 0));
        updateCarCam();
        break;
    default:
        break;
    }
    SetControllers();
    rig::setMinimapTarget(*miniMap, *activePlayer);
    if (rig::hasVehicleSound(*next)) rig::setVehicleSoundEnabled(*next, true);
}

Sequence GameManager::EnableCam(std::string target, float delay) {
    co_await waitSeconds(delay);
    if (target == "car") {
        car_cam->setActive(true);
        ship_cam->setActive(false);
        robot_cam->setActive(false);
        plane_cam->setActive(false);
        rig::setCarCamRigEnabled(*car_cam, true);
    } else if (target == "character") {
        robot_cam->setActive(true);
        car_cam->setActive(false);
        ship_cam->setActive(false);
        plane_cam->setActive(false);
    } else if (target == "ship") {
        ship_cam->setActive(true);
        car_cam->setActive(false);
        robot_cam->setActive(false);
        plane_cam->setActive(false);
    } else if (target == "plane") {
        Object& plane = *activePlayer;
        rig::bindPlaneBody(plane);
        rig::setAutoCamTarget(*plane_cam, &plane.transform().child(0));
        plane_cam->setActive(true);
        car_cam->setActive(false);
        ship_cam->setActive(false);
        robot_cam->setActive(false);
    }
}

void GameManager::DelayCharacterAppear() {
    // Reads the list at its own moment; past the end of the vehicle list there is no entry.
    Object* vehicle = vehicleAt(objCount);
    if (!vehicle) return;
    activePlayer = vehicle;
    vehicle->setActive(true);
}

void GameManager::updateCarCam() {
    rig::retargetCarCamRig(*car_cam, *activePlayer);
    rig::setCarCamRigEnabled(*car_cam, true);
}

void GameManager::DisableAllCamera() {
    car_cam->setActive(false);
    robot_cam->setActive(false);
    ship_cam->setActive(false);
    plane_cam->setActive(false);
}

void GameManager::DisAbleAllPlayers() {
    for (auto& vehicle : objVehicle) vehicle->setActive(false);
    rig::setAudioEnabled(object(), false);
}

}  // namespace core
