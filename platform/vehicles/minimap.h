// The minimap: a top-down view of the surroundings of a target object, shown in a corner of
// the screen, with markers for objects of interest. A marker can be hidden (a finished
// objective, a dead enemy); hidden markers and markers on inactive objects are not shown.
// The minimap's own object is placed above the target every frame, looking straight down with
// the map's up along the view heading, so a camera on that object (with a corner viewport)
// renders the view; the HUD draws `visibleMarkers()` over it. Both work headless.
#pragma once
#include <string>
#include <vector>

#include "platform/object/reflect.h"
#include "platform/object/value.h"

namespace ir {

class MinimapMarker : public Behaviour {
    IR_COMPONENT(MinimapMarker)
public:
    Color color{1, 0.8f, 0.1f, 1};
    std::string icon = "dot";  // "dot", "arrow", "ring", "star": the renderer's symbols
    float size = 1;            // relative symbol size
    bool hidden = false;

    void Hide() { hidden = true; }
    void Show() { hidden = false; }
    static void reflect(Reflector<MinimapMarker>& r);
};

struct MinimapBlip {
    Handle<MinimapMarker> marker;
    glm::vec2 position{0};  // -1..1 across the map, +y is the map's up
    bool clamped = false;   // outside the view: pinned to the edge
    float heading = 0;      // degrees, the object's yaw relative to the map's up
};

class Minimap : public Behaviour {
    IR_COMPONENT(Minimap)
public:
    Handle<Object> target;
    float viewSize = 150;        // metres across the map
    float viewHeight = 80;       // metres above the target, for the renderer's camera
    bool rotateWithTarget = true;  // the map's up is the target's heading
    bool clampToEdge = true;     // markers outside the view sit on the edge
    // Screen rectangle of the map: x, y of the lower-left corner and width, height, all as
    // fractions of the screen (top-right corner by default).
    glm::vec2 screenPosition{0.74f, 0.70f};
    glm::vec2 screenSize{0.24f, 0.28f};

    void SetTarget(Handle<Object> t) { target = t; }

    glm::vec3 viewCenter() const;
    float viewHeading() const;  // degrees
    // Markers to draw this frame, in creation order. Empty without a target.
    std::vector<MinimapBlip> visibleMarkers() const;

    void lateUpdate() override;
    static void reflect(Reflector<Minimap>& r);
};

}  // namespace ir
