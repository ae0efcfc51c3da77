// Pose binding, blending and writing, and clip event dispatch, shared by Animator and ClipPlayer.
#include "platform/anim/pose.h"

#include <cmath>
#include <optional>

#include "platform/log/log.h"
#include "platform/loop/world.h"

namespace ir::detail {

// Ties clip tracks to properties of live objects, blends sampled values, writes them back and
// fires clip events. bind gives each pair of object and property one slot, and a Pose holds one
// sample per slot, so poses from the same binding can be combined index by index. Data goes from
// sample through blendInto or crossFade to write, which leaves slots without a value untouched. A
// new bind may number the slots differently, so older poses must not be used with it. Events are
// first collected for a time step and then dispatched to the object's components by method name.
int PoseBinding::slotFor(Object& target, AnimProperty p) {
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].target.get() == &target && m_slots[i].property == p) return int(i);
    Slot s{&target, p, {}};
    // The value the object has while binding becomes the slot's default, which later stands in
    // where a clip has no track for the slot. Binding therefore has to come before animation has
    // changed the object, if its resting value is wanted.
    s.def = current(s);
    m_slots.push_back(s);
    return int(m_slots.size() - 1);
}

void PoseBinding::bind(Object& root, const std::vector<std::shared_ptr<const AnimClip>>& clips,
                       const std::string& owner) {
    m_slots.clear();
    m_trackSlots.clear();
    for (auto& clip : clips) {
        // The same clip may be used by several states; its tracks are bound once.
        if (!clip || m_trackSlots.count(clip.get())) continue;
        std::vector<int> slots;
        for (size_t t = 0; t < clip->tracks.size(); ++t) {
            const AnimTrack& track = clip->tracks[t];
            // An empty track path means the root object itself.
            Transform* tr = track.path.empty() ? &root.transform() : root.transform().find(track.path);
            if (!tr) {
                logError(owner + ": clip '" + clip->name + "' (" + clip->source + ") track " +
                         std::to_string(t) + ": no object at path '" + track.path + "' under " +
                         root.path() + "; the track is ignored");
                // A missing object still takes an entry, as the list must stay parallel to
                // clip->tracks: sample reads it by track number.
                slots.push_back(-1);
                continue;
            }
            slots.push_back(slotFor(tr->object(), track.property));
        }
        m_trackSlots.emplace(clip.get(), std::move(slots));
    }
    // Set even when tracks were left out, so their errors are logged once per bind and not again
    // each step.
    m_bound = true;
}

PoseSample PoseBinding::current(const Slot& s) const {
    PoseSample out;
    out.has = true;
    Object* o = s.target.get();
    // When the target is gone the default recorded at binding is returned. While slotFor is still
    // building a slot the target is alive, so the unfilled default is not used there.
    if (!o) return s.def;
    switch (s.property) {
        case AnimProperty::Position: out.v = o->transform().localPosition(); break;
        case AnimProperty::Rotation: out.q = o->transform().localRotation(); break;
        case AnimProperty::Scale: out.v = o->transform().localScale(); break;
        case AnimProperty::Active: out.v = glm::vec3(o->activeSelf() ? 1.0f : 0.0f); break;
    }
    return out;
}

Pose PoseBinding::defaults() const {
    Pose p(m_slots.size());
    for (size_t i = 0; i < m_slots.size(); ++i) p[i] = m_slots[i].def;
    return p;
}

// Only slots with a track in this clip are changed; the others keep what the pose held before. The
// pose must have one entry per slot, and a clip that was not bound does nothing.
void PoseBinding::sample(const AnimClip& clip, float time, Pose& out) const {
    auto it = m_trackSlots.find(&clip);
    if (it == m_trackSlots.end()) return;
    for (size_t t = 0; t < clip.tracks.size(); ++t) {
        int slot = it->second[t];
        if (slot < 0) continue;
        const AnimTrack& track = clip.tracks[t];
        PoseSample& s = out[size_t(slot)];
        glm::vec3 v = track.sample(time);
        // Tracks hold Euler angles, but blending between clips works on quaternions, so the
        // conversion happens here, after the track has been interpolated.
        if (track.property == AnimProperty::Rotation) s.q = quatFromEuler(v);
        else s.v = v;
        s.has = true;
    }
}

void PoseBinding::markAnimated(const AnimClip& clip, std::vector<char>& mask) const {
    // Resizing adds zeros but clears no earlier marks, so calls for several clips with the same
    // mask collect the slots of all of them.
    mask.resize(m_slots.size(), 0);
    auto it = m_trackSlots.find(&clip);
    if (it == m_trackSlots.end()) return;
    for (int slot : it->second)
        if (slot >= 0) mask[size_t(slot)] = 1;
}

PoseSample PoseBinding::mix(const PoseSample& a, const PoseSample& b, float t, AnimProperty p) const {
    PoseSample out;
    out.has = true;
    // Rotations take the spherical path, which keeps the quaternion at unit length; the other
    // properties mix linearly.
    if (p == AnimProperty::Rotation) out.q = glm::slerp(a.q, b.q, t);
    else out.v = glm::mix(a.v, b.v, t);
    return out;
}

// Lays a layer's pose over the base in the slots marked in the mask. With weight 0.25, a base
// value of 4 and a layer value of 8 give 5.
void PoseBinding::blendInto(Pose& base, const Pose& layer, const std::vector<char>& mask,
                            float weight) const {
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (i >= mask.size() || !mask[i]) continue;
        // A marked slot that this pose does not set uses the default, so the layer still controls
        // it and the value does not jump back to the base when a clip lacks the track.
        const PoseSample& src = layer[i].has ? layer[i] : m_slots[i].def;
        base[i] = weight >= 1 ? src : mix(base[i], src, weight, m_slots[i].property);
    }
}

// Blends two poses, with t = 0 giving a and t = 1 giving b. A slot set on one side only fades to
// or from its default, so a property glides back when the next clip does not animate it.
void PoseBinding::crossFade(const Pose& a, const Pose& b, float t, Pose& out) const {
    out.resize(m_slots.size());
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (!a[i].has && !b[i].has) {
            // Clears what a reused output pose may still hold; write then leaves this property
            // alone.
            out[i] = {};
            continue;
        }
        const PoseSample& x = a[i].has ? a[i] : m_slots[i].def;
        const PoseSample& y = b[i].has ? b[i] : m_slots[i].def;
        out[i] = mix(x, y, t, m_slots[i].property);
    }
}

void PoseBinding::write(const Pose& pose) const {
    for (size_t i = 0; i < m_slots.size() && i < pose.size(); ++i) {
        if (!pose[i].has) continue;
        Object* o = m_slots[i].target.get();
        if (!o) continue;
        Transform& tr = o->transform();
        const PoseSample& s = pose[i];
        switch (m_slots[i].property) {
            case AnimProperty::Position:
                // The setters are called only when the value differs, so a still pose causes no
                // needless changes.
                if (tr.localPosition() != s.v) tr.setLocalPosition(s.v);
                break;
            case AnimProperty::Rotation:
                if (tr.localRotation() != s.q) tr.setLocalRotation(s.q);
                break;
            case AnimProperty::Scale:
                if (tr.localScale() != s.v) tr.setLocalScale(s.v);
                break;
            case AnimProperty::Active: {
                // Active may arrive as a blended value, so it switches halfway: 0.4 is off, 0.5 is
                // on.
                bool on = s.v.x >= 0.5f;
                if (o->activeSelf() != on) o->setActive(on);
                break;
            }
        }
    }
}

float wrapClipTime(float t, float length) {
    if (length <= 0) return 0;
    // fmod keeps the sign of t, so backward play needs the correction: for -0.5 and length 2 the
    // remainder is -0.5 and the result 1.5. A time equal to the length gives 0.
    float r = std::fmod(t, length);
    return r < 0 ? r + length : r;
}

// Adds the events passed between two times, in the order playback meets them. The start is left
// out and the end included, so an event on the border of two steps fires once; includeFrom lets
// the first step after play take in its start.
void collectEvents(const AnimClip& clip, double from, double to, bool includeFrom, bool loop,
                   std::vector<FiredEvent>& out) {
    if (clip.events.empty() || (from == to && !includeFrom)) return;
    const double L = clip.length;
    auto inWindow = [&](double t) {
        if (to >= from) return (t > from || (includeFrom && t == from)) && t <= to;
        return (t < from || (includeFrom && t == from)) && t >= to;
    };
    if (!loop || L <= 0) {
        if (to >= from) {
            for (auto& e : clip.events)
                if (inWindow(e.time)) out.push_back({&clip, &e});
        } else {
            // Backward play meets later events first, hence the reverse walk.
            for (auto it = clip.events.rbegin(); it != clip.events.rend(); ++it)
                if (inWindow(it->time)) out.push_back({&clip, &*it});
        }
        return;
    }
    // A looping clip passes each event once per loop; a huge step is capped so that a tiny clip
    // cannot flood the frame.
    constexpr int kMaxLoopsPerStep = 64;
    if (to >= from) {
        // Loop k places an event at k * L + its time. With length 2, a step from 1.5 to 4.5 covers
        // loops 0 to 2, and an event at 0.5 fires at 2.5 and 4.5 but not at 0.5.
        double k0 = std::floor(from / L), k1 = std::floor(to / L);
        int loops = 0;
        for (double k = k0; k <= k1 && loops < kMaxLoopsPerStep; k += 1, ++loops)
            for (auto& e : clip.events)
                if (inWindow(k * L + e.time)) out.push_back({&clip, &e});
    } else {
        // The floor also suits times below zero: going from 0.5 to -0.5 with length 2 covers loops
        // 0 and -1, and an event at 1.8 is met at -0.2.
        double k0 = std::floor(from / L), k1 = std::floor(to / L);
        int loops = 0;
        for (double k = k0; k >= k1 && loops < kMaxLoopsPerStep; k -= 1, ++loops)
            for (auto it = clip.events.rbegin(); it != clip.events.rend(); ++it)
                if (inWindow(k * L + it->time)) out.push_back({&clip, &*it});
    }
}

namespace {

// The event's argument as the method declares it; nullopt when it cannot be converted.
std::optional<Value> coerce(const Value& v, ArgKind kind) {
    // An event without an argument fits any declared kind and supplies its zero value: 0, false,
    // empty text or an empty handle.
    const bool none = std::holds_alternative<std::monostate>(v);
    switch (kind) {
        case ArgKind::None: return Value{};
        case ArgKind::Int:
            if (none) return Value{0};
            if (auto* i = std::get_if<int>(&v)) return Value{*i};
            // A float is taken for an int only when it is whole: 3.0 gives 3, while 2.5 does not
            // fit.
            if (auto* f = std::get_if<float>(&v); f && *f == std::floor(*f)) return Value{int(*f)};
            if (auto* b = std::get_if<bool>(&v)) return Value{*b ? 1 : 0};
            return std::nullopt;
        case ArgKind::Float:
            if (none) return Value{0.0f};
            if (auto* f = std::get_if<float>(&v)) return Value{*f};
            if (auto* i = std::get_if<int>(&v)) return Value{float(*i)};
            return std::nullopt;
        case ArgKind::Bool:
            if (none) return Value{false};
            if (auto* b = std::get_if<bool>(&v)) return Value{*b};
            if (auto* i = std::get_if<int>(&v)) return Value{*i != 0};
            return std::nullopt;
        case ArgKind::Text:
            if (none) return Value{std::string()};
            if (auto* s = std::get_if<std::string>(&v)) return Value{*s};
            return std::nullopt;
        case ArgKind::Object:
            if (none) return Value{Handle<Object>()};
            // Clip files can carry only bool, int, float or text, so an object parameter accepts
            // just the empty argument.
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

void dispatchEvents(Object& target, const std::vector<FiredEvent>& events,
                    std::set<std::string>& warned) {
    // Held as a handle because a called method may destroy the object; the pointer is fetched
    // afresh for each event.
    Handle<Object> self(&target);
    for (const FiredEvent& fe : events) {
        Object* obj = self.get();
        // An earlier event destroyed or deactivated the object: the rest of the step's events
        // are dropped, as the animator itself stops with its object.
        if (!obj || !obj->activeInHierarchy()) return;
        const AnimEvent& e = *fe.event;
        // The components are copied into handles first, since a called method may add or remove
        // components while the list is being walked. One that is gone by its turn is skipped.
        std::vector<Handle<Component>> comps;
        for (auto& c : obj->components()) comps.emplace_back(c.get());
        int answered = 0;
        for (auto& h : comps) {
            Component* c = h.get();
            if (!c) continue;
            const MethodInfo* m = c->classInfo().findMethod(e.function);
            if (!m) continue;
            // Counted before the argument is converted, so a method with an unsuitable argument is
            // not also reported as missing.
            ++answered;
            auto arg = coerce(e.arg, m->arg);
            if (!arg) {
                // The "|arg" ending keeps this warning apart from the missing-method one, so each
                // is logged once per clip and function for the given set.
                std::string key = fe.clip->source + "|" + fe.clip->name + "|" + e.function + "|arg";
                if (warned.insert(key).second)
                    logWarning("animation event '" + e.function + "' of clip '" + fe.clip->name +
                               "' on " + obj->path() + ": its argument does not fit " +
                               std::string(c->className()) + "." + e.function + "(" +
                               argKindName(m->arg) + ")");
                continue;
            }
            obj->world().guarded(*c, e.function.c_str(), [&] { m->call(*c, *arg); });
        }
        if (answered == 0) {
            std::string key = fe.clip->source + "|" + fe.clip->name + "|" + e.function;
            if (warned.insert(key).second)
                logWarning("animation event '" + e.function + "' of clip '" + fe.clip->name +
                           "' on " + obj->path() + ": no component has a method of that name");
        }
    }
}

}  // namespace ir::detail
