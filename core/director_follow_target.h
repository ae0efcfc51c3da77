// Beside a follow camera of the gameplay scene: when the camera starts, it takes its target
// from the director's active avatar (the robot's upper-body target, or the ship's camera
// target); otherwise the camera keeps the target the scene gave it.
#pragma once
#include "platform/object/reflect.h"

namespace core {

class DirectorFollowTarget : public ir::Behaviour {
    IR_COMPONENT(DirectorFollowTarget)
public:
    static void reflect(ir::Reflector<DirectorFollowTarget>&) {}
    void start() override;
};

}  // namespace core
