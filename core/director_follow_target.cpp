// The follow camera's start rule.
#include "core/director_follow_target.h"

#include "core/game_manager.h"
#include "core/rig.h"

using namespace ir;

namespace core {

void DirectorFollowTarget::start() {
    GameManager* director = GameManager::instance.get();
    Object* avatar = director ? director->activePlayer.get() : nullptr;
    if (!avatar) return;
    if (!rig::hasPlayerController(*avatar) && !rig::hasShipMovement(*avatar)) return;
    if (Transform* target = rig::avatarCameraTarget(*avatar)) rig::setFollowCamTarget(object(), target);
}

}  // namespace core
