// Internal to platform/anim: binds clip tracks to the transforms they animate, blends sampled
// poses, writes them back, and finds and dispatches the clip events a step passed through.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/anim.h"

namespace ir::detail {

struct PoseSample {
    glm::vec3 v{0};          // position, scale, or active in x
    glm::quat q{1, 0, 0, 0};  // rotation
    bool has = false;
};

using Pose = std::vector<PoseSample>;

class PoseBinding {
public:
    // Resolves every track of every clip to a slot (one per animated object and property) and
    // records each slot's current value as its default. A track whose path names no object is
    // logged once here, with the owner, clip and track, and then ignored.
    void bind(Object& root, const std::vector<std::shared_ptr<const AnimClip>>& clips,
              const std::string& owner);
    bool bound() const { return m_bound; }
    size_t size() const { return m_slots.size(); }

    // A pose holding every slot's default.
    Pose defaults() const;
    // Writes the clip's tracks at `time` into `out` (sized to size()), marking them present.
    void sample(const AnimClip& clip, float time, Pose& out) const;
    // Slots the clip animates.
    void markAnimated(const AnimClip& clip, std::vector<char>& mask) const;
    // Blends `layer` into `base` with `weight` for the masked slots.
    void blendInto(Pose& base, const Pose& layer, const std::vector<char>& mask, float weight) const;
    // Cross-fade of two poses of the same slots: a at t=0, b at t=1, defaults where absent.
    void crossFade(const Pose& a, const Pose& b, float t, Pose& out) const;
    // Writes every present slot whose value differs from the object's, so still poses do not
    // disturb physics bodies with needless moves.
    void write(const Pose& pose) const;

private:
    struct Slot {
        Handle<Object> target;
        AnimProperty property;
        PoseSample def;
    };
    PoseSample current(const Slot& s) const;
    PoseSample mix(const PoseSample& a, const PoseSample& b, float t, AnimProperty p) const;
    int slotFor(Object& target, AnimProperty p);

    std::vector<Slot> m_slots;
    std::map<const AnimClip*, std::vector<int>> m_trackSlots;  // per track, -1 when unresolved
    bool m_bound = false;
};

// The events of `clip` passed when its (unwrapped) time moved from `from` to `to`, in the order
// passed. `includeFrom` counts an event exactly at `from` (the first step of a play).
struct FiredEvent {
    const AnimClip* clip;
    const AnimEvent* event;
};
// `loop` says whether the time wraps (events then repeat every clip length).
void collectEvents(const AnimClip& clip, double from, double to, bool includeFrom, bool loop,
                   std::vector<FiredEvent>& out);

// Calls each event's method on every component of `target` that declares it, converting the
// argument to the declared kind. An event that no component answers logs one warning per clip
// and method (remembered in `warned`).
void dispatchEvents(Object& target, const std::vector<FiredEvent>& events,
                    std::set<std::string>& warned);

float wrapClipTime(float t, float length);

}  // namespace ir::detail
