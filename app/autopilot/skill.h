// What every autopilot skill sees and does: the point to reach next, and one vehicle kind (or
// objective kind) driven through the same virtual input names and UI widgets a player uses.
#pragma once
#include <glm/glm.hpp>
#include <string_view>

#include "platform/object/object.h"

namespace core {
class GameManager;
}

namespace autopilot {

// Where to go now. `finalGoal` is set when `point` is the objective itself (stop there);
// otherwise it is a waypoint to pass on the way.
struct Goal {
    glm::vec3 point{0};
    bool finalGoal = true;
    bool valid = false;
};

class Skill {
public:
    virtual ~Skill() = default;
    // True when this skill drives `vehicle` (the director's active player).
    virtual bool handles(const ir::Object& vehicle) const = 0;
    // Feeds the virtual input for this frame.
    virtual void drive(ir::Object& vehicle, const Goal& goal, core::GameManager& gm, float dt) = 0;
    // Lets go of every input this skill holds (another skill takes over, or the mission ended).
    virtual void release() = 0;
    // How close to a waypoint counts as passing it, metres.
    virtual float passRadius() const { return 5; }

    // The world whose input this skill feeds; the autopilot sets it before the first drive (a
    // skill that owns another passes it on).
    virtual void setWorld(ir::World& world) { m_world = &world; }

protected:
    ir::World& world() const { return *m_world; }

private:
    ir::World* m_world = nullptr;
};

// Shared geometry: yaw of a direction in degrees (0 along +z, positive to the right) and the
// signed turn from `from` to `to` in -180..180.
float yawOf(const glm::vec3& dir);
float turnAngle(float fromYaw, float toYaw);
float flatDistance(const glm::vec3& a, const glm::vec3& b);

}  // namespace autopilot
