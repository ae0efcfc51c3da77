// The glowing column over the current objective fades out as the camera comes close to it, so
// a player parking in a bay or driving past the column sees the car and the road rather than a
// wall of colour over half the screen.
#pragma once
#include "platform/object/reflect.h"

namespace core {

// On the column's object (a MeshRenderer on an upright cylinder): its opacity as authored while
// the camera is `full` metres or more from the column's side, falling to nothing at `clear`
// metres (inside the column too), where it is not drawn at all.
class BeaconFade : public ir::Behaviour {
    IR_COMPONENT(BeaconFade)
public:
    float clear = 2;
    float full = 12;

    void start() override;
    void lateUpdate() override;
    static void reflect(ir::Reflector<BeaconFade>& r);

private:
    float m_alpha = 1;  // the authored opacity
};

}  // namespace core
