// The follow camera's start rule.
#include "core/director_follow_target.h"

#include "core/game_manager.h"
#include "core/rig.h"
#include "core/vehicle_kind.h"

using namespace ir;

namespace core {

// Leaves the scene's own target in place when there is no director or active avatar, when the
// avatar is neither robot nor ship, or when it has no camera target.
void DirectorFollowTarget::start() {
    GameManager* director = GameManager::instance.get();
    Object* avatar = director ? director->activePlayer.get() : nullptr;
    if (!avatar) return;
    const VehicleKind kind = vehicleKindOf(*avatar);
    if (kind != VehicleKind::Robot && kind != VehicleKind::Ship) return;
    if (Transform* target = rig::avatarCameraTarget(*avatar)) rig::setFollowCamTarget(object(), target);
}

}  // namespace core
