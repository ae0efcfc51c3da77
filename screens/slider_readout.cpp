// The number on a bar.
#include "screens/slider_readout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/widgets.h"

using namespace ir;

namespace screens {

// Late in each frame, turns the slider's value into text; does nothing while either component is
// missing.
void SliderReadout::lateUpdate() {
    Text* text = object().getComponent<Text>();
    if (!slider || !text) return;
    // The 1e-3 slack absorbs float noise: 73.0005 gives 73, 73.2 gives 74.
    const long number = std::max(0L, std::lround(std::ceil(slider->value() - 1e-3f)));
    if (number == m_shown) return;
    m_shown = number;
    text->text = std::to_string(number);
}

void SliderReadout::reflect(Reflector<SliderReadout>& r) { r.referencesRequired().field("slider", &SliderReadout::slider); }

}  // namespace screens
