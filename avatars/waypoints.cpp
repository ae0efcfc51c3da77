// Waypoint followers.
#include "avatars/waypoints.h"

#include <algorithm>

#include "core/kit.h"
#include "core/vocabulary.h"

using namespace ir;

namespace avatars {

namespace {
// The rotation that turns +z towards `dir`, world up as up (as Transform::lookAt builds it).
glm::quat lookRotation(const glm::vec3& dir, const glm::quat& fallback) {
    // A zero direction would make normalize divide by zero, so the caller's present rotation is
    // kept.
    if (glm::dot(dir, dir) < 1e-12f) return fallback;
    const glm::vec3 z = glm::normalize(dir);
    glm::vec3 up(0, 1, 0);
    // Looking straight up or down, the cross product with world up vanishes, so +z stands in as
    // up.
    if (glm::length(glm::cross(up, z)) < 1e-6f) up = glm::vec3(0, 0, 1);
    const glm::vec3 x = glm::normalize(glm::cross(up, z));
    return glm::quat_cast(glm::mat3(x, glm::cross(z, x), z));
}

glm::vec3 moveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    // Landing exactly on the goal prevents overshoot: 0.3 away with a step of 0.5 returns the goal
    // itself. The second test keeps the division below from a zero length.
    if (len <= maxStep || len < 1e-6f) return to;
    return from + d / len * maxStep;
}
}  // namespace

void WayPoints::start() {
    rb = getComponent<Rigidbody>();
    // at() throws for an empty route or an index outside it, negative ones included.
    currentTarget = wayPoints.at(size_t(currentTargetIndex));
}

void WayPoints::update() {
    // Position and facing are independent: the follower travels the straight line while turning.
    if (!move) return;
    Transform& t = transform();
    const glm::vec3 goal = wayPoints.at(size_t(currentTargetIndex))->transform().position();
    targetRotation = lookRotation(currentTarget->transform().position() - t.position(), t.rotation());
    // The share of the remaining turn taken this frame: rotationSpeed 2, speed 5 and 0.02 s give
    // 0.2, a fifth. The clamp keeps a long frame from turning past the target.
    const float k = std::clamp(rotationSpeed * speed * world().time().deltaTime, 0.0f, 1.0f);
    t.setRotation(glm::slerp(t.rotation(), targetRotation, k));
    t.setPosition(moveTowards(t.position(), goal, speed * world().time().deltaTime));
}

bool WayPoints::covered(const Object& waypoint) const {
    return std::any_of(coverdWayPoints.begin(), coverdWayPoints.end(),
                       [&](const Handle<Object>& h) { return h.get() == &waypoint; });
}

void WayPoints::onTriggerEnter(Collider& other) {
    // Any waypoint volume not yet counted advances the route, whichever route it belongs to.
    if (other.compareTag(core::tags::Waypoints)) {
        // Coming back into a counted volume must not advance the route twice.
        if (covered(other.object())) return;
        coverdWayPoints.push_back(&other.object());
        ChangeTarget();
    } else if (other.compareTag(core::tags::Player) && callOnce) {
        move = false;
        callOnce = false;
        core::need<Rigidbody>(*this).setKinematic(true);
    }
}

void WayPoints::ChangeTarget() {
    currentTargetIndex += 1;
    // On a route of four, the fourth advance takes the index from 3 to 4, which wraps to 0. The
    // counted waypoints are forgotten one second later, so they can count again on another run.
    if (currentTargetIndex >= int(wayPoints.size())) {
        currentTargetIndex = 0;
        setEnabled(false);
        invoke(&WayPoints::DelayInClearList, 1);
    }
    currentTarget = wayPoints.at(size_t(currentTargetIndex));
}

void WayPoints::DelayInClearList() { coverdWayPoints.clear(); }

void WayPoints::reflect(Reflector<WayPoints>& r) {
    r.referencesRequired()
        .field("wayPoints", &WayPoints::wayPoints)
        .field("speed", &WayPoints::speed)
        .field("rotationSpeed", &WayPoints::rotationSpeed)
        .field("move", &WayPoints::move)
        .field("currentTargetIndex", &WayPoints::currentTargetIndex)
        .field("currentTarget", &WayPoints::currentTarget, FieldFlag::MayBeEmpty)
        .method("DelayInClearList", &WayPoints::DelayInClearList);
}

}  // namespace avatars
