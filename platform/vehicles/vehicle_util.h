// Small helpers shared by the vehicle components: input reading, damping and logging.
#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/object/object.h"
#include "platform/physics/physics.h"

namespace ir::vehicle_detail {

// Fraction of the remaining distance a damped follower covers in `dt` at `rate` per second;
// frame-rate independent.
inline float damp(float rate, float dt) {
    if (rate <= 0 || dt <= 0) return rate <= 0 ? 1.0f : 0.0f;
    return 1.0f - std::exp(-rate * dt);
}

inline float clamp1(float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, -1.0f, 1.0f); }
inline float clamp01(float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); }

// "CarController on /Level/Car: <what>"
inline void logComponentError(std::string_view component, const Object& o, std::string_view what) {
    logError(std::string(component) + " on " + o.path() + ": " + std::string(what));
}

// A direction flattened onto the ground plane, normalised; `fallback` when it has no length.
inline glm::vec3 flat(const glm::vec3& v, const glm::vec3& fallback = {0, 0, 1}) {
    glm::vec3 f{v.x, 0, v.z};
    float len = glm::length(f);
    return len > 1e-4f ? f / len : fallback;
}

// Yaw in degrees of a horizontal direction (0 along +z, positive turning right towards +x).
inline float yawOf(const glm::vec3& dir) { return glm::degrees(std::atan2(dir.x, dir.z)); }

inline glm::vec3 dirOfYaw(float yawDegrees) {
    float r = glm::radians(yawDegrees);
    return {std::sin(r), 0, std::cos(r)};
}

// Shortest signed difference b - a in degrees, -180..180.
inline float deltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Where a camera wanting to be at `to` may stand when it looks from `from`: pulled in front of
// the first static collider in between (walls, buildings), `margin` metres clear of it; moving
// bodies (other cars, enemies) are ignored so they never make the view jump.
inline glm::vec3 unobstructed(World& world, const glm::vec3& from, const glm::vec3& to,
                              float margin) {
    glm::vec3 d = to - from;
    float len = glm::length(d);
    if (!(len > 1e-3f) || !Physics::system(world)) return to;
    d /= len;
    for (auto& hit : Physics::raycastAll(world, from, d, len)) {
        Collider* c = hit.collider.get();
        if (!c || c->attachedRigidbody()) continue;
        return from + d * std::max(hit.distance - margin, 0.0f);
    }
    return to;
}

}  // namespace ir::vehicle_detail
