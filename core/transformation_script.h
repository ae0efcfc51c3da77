// On each animated transformation model: turns the end-of-clip animation events into the
// director's StopTransformation, after the short hold each direction needs. The same models
// play in the menu showcase, where the events must not touch any mission.
#pragma once
#include "platform/object/reflect.h"

namespace core {

class TransformationScript : public ir::Behaviour {
    IR_COMPONENT(TransformationScript)
public:
    static void reflect(ir::Reflector<TransformationScript>& r);

    void StopCarTransformation();
    void StopBikeTransformation();
    void Call();
};

}  // namespace core
