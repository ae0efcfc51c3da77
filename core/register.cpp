// Scene-nameable classes of the mission core.
#include "core/register.h"

#include "core/beacon_fade.h"
#include "core/director_follow_target.h"
#include "core/game_manager.h"
#include "core/ground_marks.h"
#include "core/level_stats.h"
#include "core/level_timer.h"
#include "core/transformation_script.h"
#include "core/vocabulary.h"
#include "platform/scene/scene.h"

// Makes the core's component classes known by name to scene loading, and lets a load pick which
// level to build. Both are setup steps: the classes have to be registered before a scene that
// names them is loaded, and the chooser installed before the load it steers.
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

void core::chooseLevelOnLoad(ir::World& world) {
    ir::SceneManager* s = ir::scenes(world);
    if (!s) return;
    // The saved index is read inside the callback, so a later load follows the progress saved by
    // then, not the value at installation.
    s->setChoices([](std::string_view choice) -> std::optional<int> {
        // No value means this chooser has no say in choices of another name.
        if (choice != "level") return std::nullopt;
        return playableLevel(progress::readInt(keys::OpenSelectedLevel), kLevelCount);
    });
}
