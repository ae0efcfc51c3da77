// Guidance to the current objective. While the objective is on screen a small diamond sits
// over it with its distance; when it is off screen (or behind the player) an arrow on the edge
// of the screen points the way, with the distance beside it. An objective behind the camera
// puts the arrow on the bottom edge, pointing down: turn round. In a parking bay the parking
// ring takes its place.
#pragma once
#include <glm/glm.hpp>
#include <string>

#include "platform/object/reflect.h"
#include "platform/ui/draw_list.h"

namespace ir {
class Camera;
}

namespace screens {

// Where a world point is for the HUD: in the safe area of the screen (its pixel), or the point
// on the safe area's edge (inset by the margin) on the way from the screen's middle towards it,
// with the direction as a clockwise angle from straight up.
struct EdgePointer {
    bool onScreen = false;
    glm::vec2 position{0};  // pixels, origin bottom-left
    float rotation = 0;     // degrees clockwise from up; 180 points down
};
EdgePointer pointTowards(const ir::Camera& camera, glm::ivec2 screen, const ir::UiRect& safe, const glm::vec3& target,
                         float margin);
// "85 m", "1.2 km" in the player's language.
std::string distanceText(float metres);

class ObjectiveArrow : public ir::Behaviour {
    IR_COMPONENT(ObjectiveArrow)
public:
    ir::Handle<ir::Object> arrow;     // HudShape triangle at the edge
    ir::Handle<ir::Object> marker;    // HudShape diamond over an objective on screen
    ir::Handle<ir::Object> distance;  // UI text beside whichever is shown
    float margin = 70;                // pixels from the edge to the arrow's middle
    float markerHeight = 3;           // metres above the objective's point

    void lateUpdate() override;
    static void reflect(ir::Reflector<ObjectiveArrow>& r);

    // What the last frame showed, for tests.
    const EdgePointer& shown() const { return m_shown; }
    bool showing() const { return m_showing; }

private:
    void hide();
    void place(ir::Object& o, glm::vec2 pixel);
    bool target(glm::vec3& out);

    EdgePointer m_shown;
    bool m_showing = false;
    int m_objective = -1;  // the objective the group flag was taken for
    bool m_group = false;
};

}  // namespace screens
