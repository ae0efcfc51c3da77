// The legacy clip player: one named clip at a time, each with its own speed, time and wrap.
#include <algorithm>
#include <cmath>

#include "platform/anim/anim.h"
#include "platform/anim/pose.h"
#include "platform/log/log.h"

namespace ir {

// Plays one of an object's named clips and writes the sampled values to the objects its tracks
// name. The clips listed in the scene become states on first need through buildStates, and play
// marks one state as playing and clears the others. Each evaluate call advances that state, wraps
// or clamps its time, gathers the events passed, writes the pose and then dispatches the events.
// Adding or replacing a clip swaps in an unbound PoseBinding, which the next evaluate with a
// playing clip binds again.
ClipPlayer::ClipPlayer() : m_binding(std::make_unique<detail::PoseBinding>()) {}
ClipPlayer::~ClipPlayer() = default;

void ClipPlayer::reflect(Reflector<ClipPlayer>& r) {
    r.field("clips", &ClipPlayer::clips);
    r.field("clip", &ClipPlayer::clip);
    r.field("playAutomatically", &ClipPlayer::playAutomatically);
    r.field("wrapMode", &ClipPlayer::wrapMode);
    r.method("Play", &ClipPlayer::playByName);
    r.method("Stop", &ClipPlayer::stopAll);
}

// An event that calls Play without an argument arrives here with an empty string, which selects
// the default clip.
void ClipPlayer::playByName(std::string name) {
    if (name.empty()) play();
    else play(name);
}
void ClipPlayer::stopAll() { stop(); }

void ClipPlayer::buildStates() {
    if (m_built) return;
    // Set before the loop because addClip calls buildStates itself; setting it afterwards would
    // recurse without end.
    m_built = true;
    for (auto& c : clips)
        if (c.asset) addClip(c.asset);
}

void ClipPlayer::bindPose() {
    std::vector<std::shared_ptr<const AnimClip>> all;
    // Binds the clips of all states at once, so switching between them with play needs no new
    // binding.
    for (auto& s : m_states) all.push_back(s.clip);
    m_binding = std::make_unique<detail::PoseBinding>();
    m_binding->bind(object(), all, "ClipPlayer on " + object().path());
}

void ClipPlayer::addClip(std::shared_ptr<const AnimClip> c, std::string name) {
    if (!c) return;
    buildStates();  // the scene's clips come first, even when code adds one before Awake
    if (name.empty()) name = c->name;
    // A name already in use gets the new clip in place and keeps its time, speed, wrap mode and
    // playing flag. The binding is replaced as well, because it looks up track slots by clip
    // pointer.
    for (auto& s : m_states)
        if (s.name == name) {
            s.clip = std::move(c);
            m_binding = std::make_unique<detail::PoseBinding>();
            return;
        }
    ClipState s;
    s.name = std::move(name);
    s.clip = std::move(c);
    m_states.push_back(std::move(s));
    m_binding = std::make_unique<detail::PoseBinding>();  // rebinds on the next step
}

ClipState* ClipPlayer::state(std::string_view name) {
    buildStates();
    for (auto& s : m_states)
        if (s.name == name) return &s;
    // The insert succeeds only the first time, so a missing name is logged once per player even
    // when it is asked for each frame.
    if (m_warned.insert(std::string(name)).second)
        logWarning("ClipPlayer on " + object().path() + ": no clip named '" + std::string(name) + "'");
    return nullptr;
}

// The "clip" field has priority; without it the first state is played. The result is false when
// there is nothing to play.
bool ClipPlayer::play() {
    buildStates();
    if (!clip.empty()) return play(clip);
    if (m_states.empty()) return false;
    return play(m_states.front().name);
}

bool ClipPlayer::play(std::string_view name) {
    ClipState* target = state(name);
    if (!target) return false;
    // The other clips stop but keep their time, so coming back to one resumes it where it was. The
    // stop methods are what rewind.
    for (auto& s : m_states) s.playing = false;
    target->playing = true;
    // Makes the next evaluate include events lying exactly at the start time. Without it an event
    // at time 0 would be missed, since a step normally excludes its starting point.
    m_fresh = true;
    return true;
}

void ClipPlayer::stop() {
    for (auto& s : m_states) {
        s.playing = false;
        s.time = 0;
    }
}

void ClipPlayer::stop(std::string_view name) {
    if (ClipState* s = state(name)) {
        s->playing = false;
        s->time = 0;
    }
}

bool ClipPlayer::isPlaying() const {
    return std::any_of(m_states.begin(), m_states.end(), [](const ClipState& s) { return s.playing; });
}

bool ClipPlayer::isPlaying(std::string_view name) const {
    for (auto& s : m_states)
        if (s.name == name) return s.playing;
    return false;
}

WrapMode ClipPlayer::effectiveWrap(const ClipState& s) const {
    // The state's own mode wins, then the component's, and if both are Default the clip's loop
    // flag decides between Loop and Once.
    WrapMode m = s.wrapMode != WrapMode::Default ? s.wrapMode : wrapMode;
    if (m == WrapMode::Default) m = s.clip && s.clip->loop ? WrapMode::Loop : WrapMode::Once;
    return m;
}

void ClipPlayer::evaluate(float dt) {
    buildStates();
    auto it = std::find_if(m_states.begin(), m_states.end(), [](const ClipState& s) { return s.playing; });
    if (it == m_states.end() || !it->clip) return;
    if (!m_binding->bound()) bindPose();
    ClipState& s = *it;
    const AnimClip& c = *s.clip;
    const float L = c.length;
    const WrapMode mode = effectiveWrap(s);
    const double before = s.time;
    // An infinite or NaN speed counts as zero, so it cannot spoil the stored time.
    double after = before + double(dt) * (std::isfinite(s.speed) ? s.speed : 0.0f);
    bool finished = false;
    std::vector<detail::FiredEvent> events;
    if (mode == WrapMode::Loop && L > 0) {
        // Events are collected on the unwrapped times. With length 2, a step from 1.9 to 2.1
        // passes the loop point and finds an event at 0, which the wrapped time 0.1 would no
        // longer show.
        detail::collectEvents(c, before, after, m_fresh, true, events);
        after = detail::wrapClipTime(float(after), L);
    } else {
        if (after >= L || after <= 0) {
            // Once ends only at the end it is moving towards: the clip's length at zero or
            // positive speed, zero at negative speed. The other modes that reach this branch stay
            // at the clamped time and keep playing.
            finished = mode == WrapMode::Once && ((s.speed >= 0 && after >= L) || (s.speed < 0 && after <= 0));
            after = std::clamp(after, 0.0, double(L));
        }
        detail::collectEvents(c, std::clamp(before, 0.0, double(L)), after, m_fresh, false, events);
    }
    m_fresh = false;
    detail::Pose pose(m_binding->size());
    m_binding->sample(c, float(after), pose);
    s.time = float(after);
    if (finished) {
        // Once: the last pose stays, the clip stops and rewinds.
        s.playing = false;
        // The pose was sampled before this rewind, so the write below still shows the final time.
        s.time = 0;
    }
    m_binding->write(pose);
    // Handlers run last: they find the new pose in place, and a play or stop they call is not
    // overwritten by the rest of this step.
    if (!events.empty()) detail::dispatchEvents(object(), events, m_warned);
}

void ClipPlayer::awake() { buildStates(); }

void ClipPlayer::onEnable() {
    buildStates();
    if (auto* sys = world().subsystem<AnimationSystem>()) sys->add(*this);
    // Needs the "clip" field to be set; unlike play(), enabling does not fall back to the first
    // state. A clip that is already playing is left to carry on.
    if (playAutomatically && !clip.empty() && !isPlaying()) play(clip);
}

void ClipPlayer::onDisable() {
    if (auto* sys = world().subsystem<AnimationSystem>()) sys->remove(*this);
}

}  // namespace ir
