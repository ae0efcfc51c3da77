// The director's side of the robot/car transformation: hide the avatar behind the animated
// model, and when the model's clip has ended, advance the objective to the other avatar.
#include "core/game_manager.h"

#include <array>

#include "core/rig.h"
#include "core/vocabulary.h"
#include "platform/log/log.h"

using namespace ir;

namespace core {

namespace {
// Index: 0 robot -> first car, 1 first car -> robot, 2 robot -> second car, 3 second car -> robot.
constexpr std::array<std::string_view, 4> kTransformTriggers = {anim::RobToFord, anim::FordToRob,
                                                                anim::RobToGTR, anim::GTRToRob};
bool fromRobot(int transNum) { return transNum == 0 || transNum == 2; }
}  // namespace

void GameManager::ReverseTransform(int transNum) {
    if (transNum < 0 || transNum >= int(kTransformTriggers.size())) {
        logError("ReverseTransform: no transformation " + std::to_string(transNum));
        return;
    }
    if (!playerInControl()) return;
    DisableAllCamera();
    Object& model = *transformations.at(transNum);
    Object& player = *activePlayer;
    model.setActive(true);
    model.transform().setPositionAndRotation(player.transform().position(), player.transform().rotation());
    rig::setAnimTrigger(model, kTransformTriggers[transNum]);
    if (fromRobot(transNum))
        rig::setPlayerControllerEnabled(player, false);
    else
        rig::setCarControl(player, false);
    player.setActive(false);
}

void GameManager::StopTransformation() {
    for (int i = 0; i < 4; ++i) transformations.at(i)->setActive(false);
    transformedOnce = true;
    updateOnce = true;
    updateObjective();
    if (Object* previous = vehicleAt(objCount - 1)) previous->setActive(false);
    fordToRobBtn->setActive(false);
    robToFordBtn->setActive(false);
    robToGTRBtn->setActive(false);
    gtrToRobBtn->setActive(false);
}

}  // namespace core
