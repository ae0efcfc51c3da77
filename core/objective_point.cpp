// The objective's point; see the header.
#include "core/objective_point.h"

#include "core/vocabulary.h"

using namespace ir;

namespace core {

namespace {
// Finds where an objective lies from its marker's children, by name and tag. The caller keeps the
// answer of isObjectiveGroup from the start and passes it back as `group`; asked again once the
// last ring is gone, it would say false and the search would settle on the bare marker.
bool isGroupMember(const Object& o) { return o.compareTag(tags::Rings) || o.compareTag(tags::Enemy); }
}  // namespace

bool isObjectiveGroup(const Object& marker) {
    for (Transform* child : marker.transform().children())
        if (isGroupMember(child->object())) return true;
    return false;
}

bool objectivePoint(const Object& marker, bool group, glm::vec3& out) {
    const Transform& t = marker.transform();
    if (Transform* g = t.find("AutopilotGoal")) {
        out = g->position();
        return true;
    }
    if (!group) {
        out = t.position();
        // The loop does not stop at a match, so the last of several shoot targets wins.
        for (Transform* child : t.children())
            if (child->object().compareTag(tags::ShootTarget)) out = child->position();
        return true;
    }
    const Transform* waiting = nullptr;
    for (Transform* child : t.children()) {
        if (!isGroupMember(child->object())) continue;
        if (child->object().activeInHierarchy()) {
            out = child->position();
            return true;
        }
        // Remembers only the first inactive member: off, off, on returns the third at once, while
        // off, off, off falls back to the first.
        if (!waiting) waiting = child;
    }
    if (waiting) out = waiting->position();
    // On false `out` has not been written, so check the result before using it.
    return waiting != nullptr;
}

}  // namespace core
