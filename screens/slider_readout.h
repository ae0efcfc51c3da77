// A bar's value as a number beside it: the player's health reads "73" on its bar, not only as a
// length a player has to judge. It sits on an object with a Text and follows the slider it names,
// as a whole number rounded up (a sliver of health left reads 1, never 0), rewritten only when
// that number changes.
#pragma once
#include "platform/object/reflect.h"

namespace ir {
class Slider;
}

namespace screens {

class SliderReadout : public ir::Behaviour {
    IR_COMPONENT(SliderReadout)
public:
    ir::Handle<ir::Slider> slider;

    void lateUpdate() override;
    static void reflect(ir::Reflector<SliderReadout>& r);

private:
    long m_shown = -1;  // the number on the text; -1: nothing written yet
};

}  // namespace screens
