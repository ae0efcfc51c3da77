// Scene-nameable classes of the mission core.
#include "core/register.h"

#include "core/beacon_fade.h"
#include "core/director_follow_target.h"
#include "core/game_manager.h"
#include "core/ground_marks.h"
#include "core/level_stats.h"
#include "core/level_timer.h"
#include "core/transformation_script.h"

void registerCoreClasses() {
    ir::registerClass<core::GameManager>();
    ir::registerClass<core::DirectorFollowTarget>();
    ir::registerClass<core::LevelStats>();
    ir::registerClass<core::ObjVehicles>();
    ir::registerClass<core::TransformSpot>();
    ir::registerClass<core::LevelTimer>();
    ir::registerClass<core::TransformationScript>();
    ir::registerClass<core::GroundMark>();
    ir::registerClass<core::TyreMarks>();
    ir::registerClass<core::Dents>();
    ir::registerClass<core::BeaconFade>();
}
