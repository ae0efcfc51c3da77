// The mission core's narrow view of the platform pieces it switches on and off: UI widgets,
// audio sources, animators, the ready-made vehicles and camera rigs, and the avatar components
// of the avatars module (through the interfaces in core/avatar_hooks.h). Every function takes
// the scene object that carries the piece and logs, rather than throws, when the piece is
// missing, except where a mission step cannot go on without it (then MissingReference stops
// that step).
#pragma once
#include <string>
#include <string_view>

#include "platform/object/object.h"

namespace ir {
class AudioClip;
}

namespace core::rig {

// --- presence ------------------------------------------------------------------------------
bool hasCharacterUserControl(const ir::Object& o);  // the robot's third-person user control
bool hasCarController(const ir::Object& o);
bool hasPlaneController(const ir::Object& o);
bool hasPlaneAudio(const ir::Object& o);
bool hasPlayerController(const ir::Object& o);  // the robot's PlayerController (avatars)
bool hasShipMovement(const ir::Object& o);
bool hasVehicleSound(const ir::Object& o);  // VehicleSoundController (avatars)

// --- vehicles ------------------------------------------------------------------------------
void setCarControl(ir::Object& car, bool on);          // the car's control-enable flag
void setCharacterControl(ir::Object& robot, bool on);  // enable the third-person user control
void setPlayerControllerEnabled(ir::Object& robot, bool on);
void setPlaneUserControl(ir::Object& plane, bool on);
void setPlaneKinematic(ir::Object& plane, bool kinematic);
void bindPlaneBody(ir::Object& plane);  // flight controller's rigid-body ref = its own body
void setPlaneAudioMuted(ir::Object& plane, bool muted);  // wind and engine sources
void setVehicleSoundEnabled(ir::Object& vehicle, bool on);  // sound controller + audio source
void activateShootingMode(ir::Object& robot);
// The follow camera target an avatar offers (robot or ship); nullptr if none.
ir::Transform* avatarCameraTarget(const ir::Object& avatar);

// --- cameras and minimap -----------------------------------------------------------------------
void setCarCamRigEnabled(ir::Object& cam, bool on);
void retargetCarCamRig(ir::Object& cam, ir::Object& car);
void setFollowCamTarget(ir::Object& cam, ir::Transform* target);
void setAutoCamTarget(ir::Object& cam, ir::Transform* target);
void setMinimapTarget(ir::Object& minimap, ir::Object& target);

// --- UI ------------------------------------------------------------------------------------
void setText(ir::Object& o, const std::string& text);
// The translation table's text under `key` in the player's language, kept in it as it changes.
void setTranslatedText(ir::Object& o, const std::string& key, std::vector<std::string> args = {});
std::string text(const ir::Object& o);
// The typewriter's step: one UTF-16 code unit (a surrogate half joins its pair).
void appendUtf16(ir::Object& o, char16_t unit);
void setSliderValue(ir::Object& o, float value);
float sliderValue(const ir::Object& o);
// An on-screen joystick: its own image and its first child's image (the knob).
void setJoystickEnabled(ir::Object& joystick, bool on);
void releaseFireButtons(ir::World& world);

// --- audio and animation -------------------------------------------------------------------
void playAudio(ir::Object& o);  // the object's audio source plays its own clip from the start
void playOneShot(ir::Object& o, const ir::AudioClip& clip);
void setAudioMuted(ir::Object& o, bool muted);
void setAudioEnabled(ir::Object& o, bool on);
void setAnimTrigger(ir::Object& o, std::string_view trigger);

}  // namespace core::rig
