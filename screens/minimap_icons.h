// The minimap's symbols, drawn over the map camera's picture at a fixed size on screen, so they
// read the same at any zoom: the player as an arrow along its heading in the map's middle, the
// objective as a large outlined diamond (an arrow on the map's edge when it lies beyond), other
// vehicles as small arrows and enemies as red diamonds, each in its marker's colour. The
// symbols are the children of `icons`, used in order; markers beyond their number are not drawn.
#pragma once
#include <glm/glm.hpp>

#include "platform/object/reflect.h"
#include "platform/ui/draw_list.h"

namespace screens {

class MinimapIcons : public ir::Behaviour {
    IR_COMPONENT(MinimapIcons)
public:
    ir::Handle<ir::Object> minimap;  // carries the Minimap
    ir::Handle<ir::Object> icons;    // its children carry a HudShape each
    float iconSize = 16;             // pixels at a canvas scale of 1
    float objectiveSize = 26;
    float playerSize = 22;

    void lateUpdate() override;
    static void reflect(ir::Reflector<MinimapIcons>& r);

    // The map's rectangle on screen, in pixels.
    ir::UiRect mapRect() const;
};

}  // namespace screens
