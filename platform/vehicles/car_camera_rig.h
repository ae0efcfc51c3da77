// The car camera rig: a camera that follows its car from behind and above, with smoothing and a
// look-ahead along the car's motion. Disabled, it stays exactly where it is (a stop zone parks
// it at a viewpoint this way). It moves in the after-frame phase, after the car has moved.
#pragma once
#include "platform/object/reflect.h"

namespace ir {

class CarCameraRig : public Behaviour {
    IR_COMPONENT(CarCameraRig)
public:
    Handle<Object> target;       // the car
    float distance = 6.5f;       // metres behind the car
    float height = 2.4f;         // metres above the car's origin
    float lookHeight = 1.0f;     // the point looked at, above the car's origin
    float lookAhead = 0.35f;     // seconds of the car's velocity added to the look point
    float followDamping = 6;     // per second: how fast the camera settles into its place
    float turnDamping = 5;       // per second, for swinging round behind a turning car
    bool snapOnRetarget = true;  // jump straight behind a new target
    bool avoidWalls = true;      // pull in front of a wall between the car and the camera

    // Follow `car` from now on.
    void SetTarget(Handle<Object> car);
    // Follow the player's active vehicle (vehicle_input.h's activeVehicle()); without a source,
    // the first active car whose control is enabled.
    void Retarget();
    // Places the rig at its wanted spot at once (no smoothing).
    void Snap();

    void onEnable() override;
    void lateUpdate() override;
    static void reflect(Reflector<CarCameraRig>& r);

private:
    glm::vec3 wantedPosition(const Transform& car, const glm::vec3& behind) const;
    glm::vec3 lookPoint(const Transform& car) const;
    glm::vec3 m_behind{0, 0, -1};  // smoothed horizontal direction from car to camera
    glm::vec3 m_rel{0};            // smoothed offset of the camera from the car
    glm::vec3 m_placed{0};         // where the rig put itself last frame
    bool m_haveBehind = false;
    bool m_haveRel = false;
};

}  // namespace ir
