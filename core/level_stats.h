// The per-level record on each level root (objectives, vehicles per objective, time limit,
// briefing texts, flags) and two plain scene markers. Data only: the director reads them.
#pragma once
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/object/reflect.h"

namespace core {

class LevelStats : public ir::Component {
    IR_COMPONENT(LevelStats)
public:
    // Objective markers in play order; inactive until current. Children are sub-objectives.
    std::vector<ir::Handle<ir::Object>> objectives;
    // One vehicle (or the robot) per objective index; entry 0 starts.
    std::vector<ir::Handle<ir::Object>> objVehicles;
    float levelTime = 0;  // seconds
    int levelPoints = 0;  // no behaviour reads it
    std::string instruction;  // mission briefing
    std::string storyTxt;     // story box, level 0 only
    bool loadVehicle = false;    // show the transporter at start
    bool updateVehicle = false;  // hand control to the next vehicle after each objective
    bool healthBar = false;      // show the health bar
    // The box the avatar must stay in, in the level root's space: its floor lies below the
    // ground (and the water), its sides a little past the last walkable surface, its top
    // above any flight. Leaving it loses the mission.
    glm::vec3 boundsMin{0}, boundsMax{0};
    bool hasBounds() const {
        return boundsMin.x < boundsMax.x && boundsMin.y < boundsMax.y && boundsMin.z < boundsMax.z;
    }

    static void reflect(ir::Reflector<LevelStats>& r);
};

// A list of a level's vehicles kept for the scene; nothing reads it.
class ObjVehicles : public ir::Component {
    IR_COMPONENT(ObjVehicles)
public:
    std::vector<ir::Handle<ir::Object>> objectivesVehicles;
    static void reflect(ir::Reflector<ObjVehicles>& r);
};

// Marks a transformation spot in the scene; no fields, no behaviour.
class TransformSpot : public ir::Component {
    IR_COMPONENT(TransformSpot)
public:
    static void reflect(ir::Reflector<TransformSpot>&) {}
};

}  // namespace core
