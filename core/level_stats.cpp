// Field declarations of the level record and the scene markers.
#include "core/level_stats.h"

namespace core {

// Ties the field names used in scene data to the members they fill, for the level record and the
// vehicle list. The quoted names are the contract with the scenes, so keep them when renaming a
// member.
void LevelStats::reflect(ir::Reflector<LevelStats>& r) {
    r.referencesRequired()
        .field("objectives", &LevelStats::objectives)
        .field("objVehicles", &LevelStats::objVehicles)
        .field("levelTime", &LevelStats::levelTime)
        .field("levelPoints", &LevelStats::levelPoints)
        .field("instruction", &LevelStats::instruction)
        .field("storyTxt", &LevelStats::storyTxt)
        .field("loadVehicle", &LevelStats::loadVehicle)
        .field("updateVehicle", &LevelStats::updateVehicle)
        .field("healthBar", &LevelStats::healthBar)
        .field("boundsMin", &LevelStats::boundsMin)
        .field("boundsMax", &LevelStats::boundsMax);
}

void ObjVehicles::reflect(ir::Reflector<ObjVehicles>& r) {
    r.field("objectivesVehicles", &ObjVehicles::objectivesVehicles);
}

}  // namespace core
