// What the player feels of a hit: the screen's edges flash red, a marker on a circle round the
// middle of the screen points to where the shot came from (below the middle: from behind), both
// fading out; and the view shakes for a moment. The shake is the director's hud.shake (hits and
// crashes ask for it) added to the main camera's drawing offset, so it never fights the camera
// rigs that place the camera. The flash's graphics are the children of `flash`, faded together.
#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "platform/object/reflect.h"

namespace ir {
class Camera;
}

namespace screens {

// The marker's turn (degrees clockwise from straight up) for a hit from `from` on a player at
// `at`, seen through the camera: 0 in front, 90 from the right, 180 from behind.
float hitBearing(const ir::Camera& camera, const glm::vec3& at, const glm::vec3& from);
// The shake's offset at game time `now` for a strength in metres: a steady, seedless wobble
// (the game's random numbers are left alone, so runs stay what they were).
glm::vec3 shakeOffset(double now, float strength);

class HitFeedback : public ir::Behaviour {
    IR_COMPONENT(HitFeedback)
public:
    ir::Handle<ir::Object> flash;   // its children's graphics are the red edges
    ir::Handle<ir::Object> marker;  // HudShape triangle
    float flashTime = 0.45f;        // seconds
    float markerTime = 1.6f;
    float markerRadius = 170;       // canvas units from the middle of the screen

    void start() override;
    void lateUpdate() override;
    void onDisable() override;
    static void reflect(ir::Reflector<HitFeedback>& r);

    float flashLevel() const { return m_flash; }
    float markerBearing() const { return m_bearing; }

private:
    void showFlash(float level);
    void showMarker(float level, const ir::Camera* camera);
    void shake(ir::Camera* camera);

    std::vector<float> m_baseAlpha;  // each flash graphic's own alpha
    ir::Handle<ir::Camera> m_shaken;  // the camera the offset was put on
    float m_flash = 0;
    float m_bearing = 0;
};

}  // namespace screens
