// End-of-clip events of the transformation models.
#include "core/transformation_script.h"

#include "core/game_manager.h"
#include "core/rig.h"
#include "core/vocabulary.h"
#include "platform/scene/scene.h"

using namespace ir;

namespace core {

void TransformationScript::reflect(Reflector<TransformationScript>& r) {
    r.method("StopCarTransformation", &TransformationScript::StopCarTransformation)
        .method("StopBikeTransformation", &TransformationScript::StopBikeTransformation)
        .method("Call", &TransformationScript::Call);
}

void TransformationScript::StopCarTransformation() { invoke(&TransformationScript::Call, 0.5f); }

void TransformationScript::StopBikeTransformation() {
    GameManager* director = GameManager::instance.get();
    if (!director) return;  // the menu showcase
    // A robot turning into a car holds 0.5 s; a car turning back into the robot holds 4 s.
    bool robotToCar = rig::hasPlayerController(*director->activePlayer);
    invoke(&TransformationScript::Call, robotToCar ? 0.5f : 4.0f);
}

void TransformationScript::Call() {
    SceneManager* sm = scenes(world());
    if (!sm || sm->activeSceneName() != scenesByName::GamePlay) return;
    GameManager::instance->StopTransformation();
}

}  // namespace core
