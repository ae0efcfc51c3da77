// The main menu's robot showcase: the transformation models play one at a time, each for its
// own number of seconds, in an endless loop that restarts from model 0 whenever the showcase
// object becomes active.
#pragma once
#include <vector>

#include "platform/object/reflect.h"

namespace frontend {

class MainMenuTransformation : public ir::Behaviour {
    IR_COMPONENT(MainMenuTransformation)
public:
    std::vector<ir::Handle<ir::Object>> robotTransform;  // models in playing order
    std::vector<float> delayTransform;                   // seconds each model stays shown

    void onEnable() override;
    void EnableTransformation();
    void DisableTransformation();
    ir::Sequence StartTransformation();

    static void reflect(ir::Reflector<MainMenuTransformation>& r);
};

}  // namespace frontend
