// The skills the autopilot has, one per vehicle kind; each lives in its own file.
#pragma once
#include <memory>

#include "app/autopilot/skill.h"

namespace autopilot {

std::unique_ptr<Skill> makeRobotSkill();  // robot_skill.cpp: walks with the joystick axes
std::unique_ptr<Skill> makeCarSkill();    // car_skill.cpp: pedals and steering
std::unique_ptr<Skill> makeShipSkill();   // ship_skill.cpp: throttle slider, Left and Right
std::unique_ptr<Skill> makePlaneSkill();  // plane_skill.cpp: take-off, flight, rings, landing
std::unique_ptr<Skill> makeCombatSkill();  // combat_skill.cpp: shooting mode, aim and fire at targets and enemies
std::unique_ptr<Skill> makeRingsSkill();   // rings_skill.cpp: the next ring of a ring course, shown or not yet

}  // namespace autopilot
