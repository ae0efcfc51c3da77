// The mission core's switches on platform widgets, audio, animators, vehicles and camera rigs.
#include "core/rig.h"

#include "core/avatar_hooks.h"
#include "core/kit.h"
#include "core/vocabulary.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/ui/virtual_controls.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/cameras.h"
#include "platform/vehicles/car_camera_rig.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/minimap.h"
#include "platform/vehicles/third_person.h"

using namespace ir;

namespace core::rig {

namespace {
// The robot's controller, named as the scene names it when it is missing.
RobotAvatar& needRobot(const Object& robot) {
    // Not need<RobotAvatar>, because that builds its message from the class's own kClassName, and
    // the message here has to say PlayerController.
    if (auto* pc = robot.getComponent<RobotAvatar>()) return *pc;
    throw MissingReference(robot.path() + " has no PlayerController");
}
}  // namespace

// --- presence ------------------------------------------------------------------------------

bool hasCharacterUserControl(const Object& o) { return o.getComponent<ThirdPersonUserControl>(); }
// The pointer becomes true or false, so in these presence tests a missing component is an answer;
// the need<> calls further down throw instead.
bool hasCarController(const Object& o) { return o.getComponent<CarController>(); }
bool hasPlaneController(const Object& o) { return o.getComponent<AeroplaneController>(); }
bool hasPlaneAudio(const Object& o) { return o.getComponent<AeroplaneAudio>(); }
// TransformationScript relies on this for the active player to choose between its 0.5 s and 4 s
// holds.
bool hasPlayerController(const Object& o) { return o.getComponent<RobotAvatar>(); }
bool hasShipMovement(const Object& o) { return o.getComponent<ShipAvatar>(); }
bool hasVehicleSound(const Object& o) { return o.getComponent<EngineSound>(); }

// --- vehicles ------------------------------------------------------------------------------

void setCarControl(Object& car, bool on) { need<CarController>(car).controlEnabled = on; }
// Switches the whole component, whereas setCarControl only flips a flag on the car's controller
// and leaves the component's enabled state alone.
void setCharacterControl(Object& robot, bool on) { need<ThirdPersonUserControl>(robot).setEnabled(on); }

void setPlayerControllerEnabled(Object& robot, bool on) { needRobot(robot).setControllerEnabled(on); }

void setPlaneUserControl(Object& plane, bool on) { need<AeroplaneUserControl>(plane).setEnabled(on); }
// A kinematic body does not respond to forces or gravity, so the plane does not fall while this is
// on.
void setPlaneKinematic(Object& plane, bool kinematic) { need<Rigidbody>(plane).setKinematic(kinematic); }
// Looks up both parts on the same object and throws if either is missing, so the controller cannot
// end up with another object's body.
void bindPlaneBody(Object& plane) { need<AeroplaneController>(plane).body = &need<Rigidbody>(plane); }

// Wind and engine are two sources, and need<AudioSource> yields just one, so both are reached by
// way of AeroplaneAudio.
void setPlaneAudioMuted(Object& plane, bool muted) {
    auto& audio = need<AeroplaneAudio>(plane);
    audio.windSource->mute = muted;
    audio.engineSource->mute = muted;
}

void setVehicleSoundEnabled(Object& vehicle, bool on) {
    // The sound controller is optional but the audio source is not: without EngineSound the source
    // is still switched, without AudioSource the next line throws.
    if (auto* sound = vehicle.getComponent<EngineSound>()) sound->setSoundEnabled(on);
    need<AudioSource>(vehicle).setEnabled(on);
}

void activateShootingMode(Object& robot) { needRobot(robot).activateShootingMode(); }

Transform* avatarCameraTarget(const Object& avatar) {
    // Asking through the interface spares a case for each kind of avatar. One without it gives
    // null, which setFollowCamTarget logs and setAutoCamTarget passes on.
    if (auto* src = avatar.getComponent<CameraTargetSource>()) return src->followCameraTarget();
    return nullptr;
}

// --- cameras and minimap -----------------------------------------------------------------------

void setCarCamRigEnabled(Object& cam, bool on) { need<CarCameraRig>(cam).setEnabled(on); }
void retargetCarCamRig(Object& cam, Object& car) { need<CarCameraRig>(cam).SetTarget(&car); }

void setFollowCamTarget(Object& cam, Transform* target) {
    // A null target leaves the camera's present target untouched. The test comes before need<>, so
    // this path does not throw even if the camera lacks a FollowCamera.
    if (!target) {
        logWarning("follow camera " + cam.path() + ": the avatar offers no camera target");
        return;
    }
    need<FollowCamera>(cam).SetTarget(&target->object());
}

void setAutoCamTarget(Object& cam, Transform* target) {
    // Here null is handed on to the rig as its target, not refused as in setFollowCamTarget.
    need<AutoCameraRig>(cam).SetTarget(target ? &target->object() : nullptr);
}

void setMinimapTarget(Object& minimap, Object& target) { need<Minimap>(minimap).SetTarget(&target); }

// --- UI ------------------------------------------------------------------------------------

void setText(Object& o, const std::string& text) { need<Text>(o).text = text; }
void setTranslatedText(Object& o, const std::string& key, std::vector<std::string> args) {
    need<Text>(o).setKey(key, std::move(args));
}
std::string text(const Object& o) { return need<Text>(o).text; }
void appendUtf16(Object& o, char16_t unit) { need<Text>(o).appendUtf16(unit); }
// Nothing is clamped at this point: LevelTimer sends 0.25 for 45 s left of 180, and a value just
// below zero in the frame the time runs out.
void setSliderValue(Object& o, float value) { need<Slider>(o).setValue(value); }
float sliderValue(const Object& o) { return need<Slider>(o).value(); }

void setJoystickEnabled(Object& joystick, bool on) {
    if (auto* stick = joystick.getComponent<Joystick>()) {
        stick->setEnabled(on);  // switches both images and lets go of the stick
        return;
    }
    // Without a Joystick component only the pictures can be switched. The knob is expected as
    // child 0, and both objects must carry an Image or need<> throws.
    need<Image>(joystick).setEnabled(on);
    need<Image>(joystick.transform().child(0).object()).setEnabled(on);
}

void releaseFireButtons(World& world) {
    // Both buttons are let go whether or not they are held, so a press cut short by a change of
    // screen does not stay down.
    input(world).setButtonUp(inputs::FireBullets);
    input(world).setButtonUp(inputs::FireMissile);
}

// --- audio and animation -------------------------------------------------------------------

void playAudio(Object& o) { need<AudioSource>(o).play(); }
void playOneShot(Object& o, const AudioClip& clip) { need<AudioSource>(o).playOneShot(clip); }
// Mute and enabled are separate switches: unmuting does not bring back a source that
// setAudioEnabled turned off.
void setAudioMuted(Object& o, bool muted) { need<AudioSource>(o).mute = muted; }
void setAudioEnabled(Object& o, bool on) { need<AudioSource>(o).setEnabled(on); }
void setAnimTrigger(Object& o, std::string_view trigger) { need<Animator>(o).setTrigger(trigger); }

}  // namespace core::rig
