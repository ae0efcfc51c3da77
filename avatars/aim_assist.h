// The robot's help with aiming out of shooting mode, where it has no cross-hair and turns only by
// walking: a key tap turns it by tens of degrees, too coarse to hit a guard a few degrees off.
// Its shots bend towards the current objective's target (a shooting target, a fleeing truck, the
// live robot of an enemy group) when that lies within a narrow cone ahead, or close by and a few
// metres to the side (a near robot is wide), and within the bullets' reach; anything else is shot
// at straight ahead.
#pragma once
#include <glm/glm.hpp>

#include "platform/object/object.h"

namespace avatars {

inline constexpr float kAimAssistCone = 15;   // degrees either side of the robot's heading
inline constexpr float kAimAssistRange = 45;  // metres, inside the bullets' 48 m reach
inline constexpr float kAimAssistSide = 3;    // metres to the side that still count, up to 60 degrees

// The target to bend the shots to for a robot at `from` heading along `facing` (flat), taken
// from the current objective under `marker`; false when there is none in the cone.
bool aimAssistTarget(const ir::Object* marker, const glm::vec3& from, const glm::vec3& facing, glm::vec3& out);

}  // namespace avatars
