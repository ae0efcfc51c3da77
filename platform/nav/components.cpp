// The navigation components' fields and their registration by name, the scene's bake
// settings and an agent's turn: shared by both backends (detour.cpp, and web_nav.cpp in a browser build
// without Detour).
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/log/log.h"
#include "platform/nav/nav.h"
#include "platform/nav/register.h"
#include "platform/nav/settings.h"

namespace ir {

namespace detail {

// Supplies the parts of navigation that need no mesh library. Field values enter through the two
// reflect functions, readSettings turns the settings component into numbers for the bake, and
// bakeBounds turns those and the triangles into the box to bake. Bad agent and cell sizes fall
// back to defaults with a warning, while sane replaces a bad value silently. turnTowards is the
// per-agent part and works from a velocity it is given.
bool bakeBounds(const std::vector<glm::vec3>& verts, const std::vector<int>& tris, const BakeSettings& s,
                glm::vec3& lo, glm::vec3& hi) {
    if (tris.empty()) return false;
    lo = glm::vec3(std::numeric_limits<float>::max());
    hi = glm::vec3(std::numeric_limits<float>::lowest());
    for (auto& v : verts) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // A zero size means no limit. Otherwise the box is intersected with the geometry: vertices
    // from x 0 to 100 with centre 10 and size 20 leave 0 to 20.
    if (glm::length(s.boundsSize) > 0) {
        lo = glm::max(lo, s.boundsCenter - glm::abs(s.boundsSize) * 0.5f);
        hi = glm::min(hi, s.boundsCenter + glm::abs(s.boundsSize) * 0.5f);
        // A flat floor, with equal y bounds, can still be baked, so only x and z need real width.
        if (lo.x >= hi.x || lo.z >= hi.z || lo.y > hi.y) return false;
    }
    return true;
}

// A finite value below lo gives the fallback, not lo: sane(0, 0.5, 0.01) is 0.5. NaN and
// infinities give the fallback too.
float sane(float v, float fallback, float lo) { return std::isfinite(v) && v >= lo ? v : fallback; }

BakeSettings readSettings(World& world) {
    BakeSettings s;
    auto* n = world.findObjectOfType<NavMeshSettings>();
    if (!n) return s;
    auto check = [&](float v, float def, bool ok, const char* name) {
        if (ok) return v;
        logWarning(std::string("NavMeshSettings on ") + n->object().path() + ": bad " + name + "; using default");
        return def;
    };
    s.radius = check(n->agentRadius, s.radius, n->agentRadius > 0 && std::isfinite(n->agentRadius), "agentRadius");
    s.height = check(n->agentHeight, s.height, n->agentHeight > 0 && std::isfinite(n->agentHeight), "agentHeight");
    s.climb = check(n->agentClimb, s.climb, n->agentClimb >= 0 && std::isfinite(n->agentClimb), "agentClimb");
    s.slope = check(n->agentSlope, s.slope, n->agentSlope >= 0 && n->agentSlope < 90, "agentSlope");
    // 0 is valid here and asks bakeNavMesh to derive the cell size from the radius.
    s.cellSize = check(n->cellSize, 0, n->cellSize >= 0 && std::isfinite(n->cellSize), "cellSize");
    s.cellHeight = check(n->cellHeight, 0, n->cellHeight >= 0 && std::isfinite(n->cellHeight), "cellHeight");
    s.boundsCenter = n->boundsCenter;
    s.boundsSize = n->boundsSize;
    return s;
}

void turnTowards(NavMeshAgent& a, const glm::vec3& velocity, float dt) {
    glm::vec3 flat(velocity.x, 0, velocity.z);
    if (!a.updateRotation || glm::length(flat) <= 0.05f) return;
    // Yaw is measured from +z: velocity (1, 0, 0) gives 90 degrees.
    glm::quat target = glm::angleAxis(std::atan2(flat.x, flat.z), glm::vec3(0, 1, 0));
    glm::quat cur = a.transform().rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value; the cap at 1
    // keeps a rounding error from making acos return NaN.
    float cosHalf = std::min(1.0f, std::fabs(glm::dot(cur, target)));
    float angle = glm::degrees(2.0f * std::acos(cosHalf));
    float step = sane(a.angularSpeed, 0, 0) * dt;
    // Turns at most step degrees: with angularSpeed 120 and dt 1/60 that is 2, so a 90 degree turn
    // takes the fraction 0.022 in this call. The target is pure yaw, so any tilt fades out as
    // well.
    if (angle > 1e-3f) a.transform().setRotation(glm::slerp(cur, target, angle <= step ? 1.0f : step / angle));
}

}  // namespace detail

void registerNavClasses() {
    registerClass<NavMeshSettings>();
    registerClass<NavMeshAgent>();
}

void NavMeshSettings::reflect(Reflector<NavMeshSettings>& r) {
    r.field("agentRadius", &NavMeshSettings::agentRadius)
        .field("agentHeight", &NavMeshSettings::agentHeight)
        .field("agentClimb", &NavMeshSettings::agentClimb)
        .field("agentSlope", &NavMeshSettings::agentSlope)
        .field("cellSize", &NavMeshSettings::cellSize)
        .field("cellHeight", &NavMeshSettings::cellHeight)
        .field("boundsCenter", &NavMeshSettings::boundsCenter)
        .field("boundsSize", &NavMeshSettings::boundsSize);
}

void NavMeshAgent::reflect(Reflector<NavMeshAgent>& r) {
    r.field("speed", &NavMeshAgent::speed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("baseOffset", &NavMeshAgent::baseOffset)
        .field("isStopped", &NavMeshAgent::isStopped)
        .field("updatePosition", &NavMeshAgent::updatePosition)
        .field("updateRotation", &NavMeshAgent::updateRotation);
}

}  // namespace ir
