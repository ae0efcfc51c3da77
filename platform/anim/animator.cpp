// The Animator: parameters, per-layer state machines with cross-fading transitions, layer
// blending over the bound defaults, and clip events.
#include <algorithm>
#include <cmath>

#include "platform/anim/anim.h"
#include "platform/anim/pose.h"
#include "platform/log/log.h"

namespace ir {

// Runs a controller on one object. Parameter setters write numbers into one shared array, and
// evaluate() reads it each step to pick transitions, advance the clips of each layer, blend the
// layers in index order and write a single pose before clip events go out. Enabling resets
// parameters and layers to the controller's defaults, so values set before that are lost. Most
// entry points that change something call ensureBuilt() first, because the controller field is
// public and may have been swapped since the last call; the const readers can't do that and check
// bounds instead.
struct Animator::LayerState {
    int current = 0;
    double time = 0;     // seconds into the current state, unwrapped
    bool fresh = true;   // not stepped since it was entered: events at its start still fire
    int next = -1;       // state being faded to, -1 when not in a transition
    double nextTime = 0;
    bool nextFresh = true;
    float fadeElapsed = 0;
    float fadeDuration = 0;
    float weight = 1;
    std::vector<char> mask;  // pose slots that this layer's states animate
};

namespace {

const AnimClip* clipOf(const AnimatorController& c, const AnimState& s) {
    return s.clip >= 0 ? c.clips[size_t(s.clip)].get() : nullptr;
}

// Empty states and zero-length (pose) clips count one second per loop, so exit times work on
// them too.
double stateLength(const AnimClip* clip) { return clip && clip->length > 0 ? clip->length : 1.0; }

// Looping clips wrap; others clamp and so hold an end pose. With a length of 2, a time of 5
// samples at 2 and a time of -1 at 0.
float sampleTime(const AnimClip& clip, double t) {
    if (clip.loop) return detail::wrapClipTime(float(t), clip.length);
    return float(std::clamp(t, 0.0, double(clip.length)));
}

const char* typeName(AnimParamType t) {
    switch (t) {
        case AnimParamType::Float: return "float";
        case AnimParamType::Int: return "int";
        case AnimParamType::Bool: return "bool";
        case AnimParamType::Trigger: return "trigger";
    }
    return "?";
}

// Shared by all animators, so a world without the system gives one warning and not one per object.
bool warnedNoSystem = false;

}  // namespace

// The binding exists from construction on, so evaluate() can ask whether it is bound without a
// null check.
Animator::Animator() : m_binding(std::make_unique<detail::PoseBinding>()) {}
// Defined here because the unique_ptr members need the complete LayerState and PoseBinding types,
// which the header only forward-declares.
Animator::~Animator() = default;

void Animator::reflect(Reflector<Animator>& r) {
    r.field("controller", &Animator::controller);
    r.field("speed", &Animator::speed);
    r.method("SetTrigger", &Animator::setTriggerByName);
    r.method("ResetTrigger", &Animator::resetTriggerByName);
    r.method("Play", &Animator::playByName);
}

// Passing the controller already in use keeps the running states, since ensureBuilt() compares
// pointers. A null pointer clears the path, the parameters and the layers.
void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    controller.asset = std::move(c);
    controller.path = controller.asset ? controller.asset->source : std::string();
    ensureBuilt();
}

// Nothing here empties m_warned, so a message stays silenced across restarts and controller
// changes.
void Animator::warnOnce(const std::string& key, const std::string& text) const {
    if (m_warned.insert(key).second) logWarning(text);
}

void Animator::ensureBuilt() {
    const AnimatorController* c = controller.asset.get();
    if (c == m_builtFor) return;
    m_builtFor = c;
    // The old binding belongs to the previous controller's clips. A new one makes the next
    // evaluate() bind again.
    m_binding = std::make_unique<detail::PoseBinding>();
    restart();
}

// Rebuilds parameters and layers from the asset, which also drops pending triggers, running fades
// and layer weights set by game code. Without a controller both lists stay empty.
void Animator::restart() {
    const AnimatorController* c = controller.asset.get();
    m_params.clear();
    m_layers.clear();
    if (!c) return;
    for (auto& p : c->parameters) m_params.push_back(p.defaultValue);
    for (auto& def : c->layers) {
        auto l = std::make_unique<LayerState>();
        l->current = def.defaultState;
        l->weight = def.defaultWeight;
        m_layers.push_back(std::move(l));
    }
}

// Turns a name into an index into m_params, or -1 after a warning when the controller, the name or
// the type doesn't fit. The warning key holds the operation too, so setBool and getBool on the
// same bad name warn once each.
int Animator::parameterIndex(std::string_view name, AnimParamType type, const char* op) const {
    const AnimatorController* c = controller.asset.get();
    std::string key = std::string(op) + "|" + std::string(name);
    if (!c) {
        warnOnce(key, "Animator on " + object().path() + ": " + op + "(\"" + std::string(name) +
                          "\") without a controller; ignored");
        return -1;
    }
    int i = c->findParameter(name);
    if (i < 0) {
        warnOnce(key, "Animator on " + object().path() + ": " + op + ": parameter '" +
                          std::string(name) + "' does not exist in " + c->source + "; ignored");
        return -1;
    }
    if (c->parameters[size_t(i)].type != type) {
        warnOnce(key, "Animator on " + object().path() + ": " + op + ": parameter '" +
                          std::string(name) + "' is a " + typeName(c->parameters[size_t(i)].type) +
                          ", not a " + typeName(type) + "; ignored");
        return -1;
    }
    // A getter may run after the controller field was swapped but before a rebuild; m_params can
    // then be shorter than the new parameter list.
    return size_t(i) < m_params.size() ? i : -1;
}

void Animator::setTrigger(std::string_view n) {
    ensureBuilt();
    if (int i = parameterIndex(n, AnimParamType::Trigger, "setTrigger"); i >= 0) m_params[size_t(i)] = 1;
}
void Animator::resetTrigger(std::string_view n) {
    ensureBuilt();
    if (int i = parameterIndex(n, AnimParamType::Trigger, "resetTrigger"); i >= 0) m_params[size_t(i)] = 0;
}
void Animator::setBool(std::string_view n, bool v) {
    ensureBuilt();
    if (int i = parameterIndex(n, AnimParamType::Bool, "setBool"); i >= 0) m_params[size_t(i)] = v ? 1.0f : 0.0f;
}
bool Animator::getBool(std::string_view n) const {
    int i = parameterIndex(n, AnimParamType::Bool, "getBool");
    return i >= 0 && m_params[size_t(i)] != 0;
}
void Animator::setFloat(std::string_view n, float v) {
    ensureBuilt();
    // A stored NaN would fail both Greater and Less until it was overwritten, so the previous
    // value is kept instead.
    if (!std::isfinite(v)) {
        warnOnce("nan|" + std::string(n), "Animator on " + object().path() + ": setFloat(\"" +
                                              std::string(n) + "\") with a non-finite value; ignored");
        return;
    }
    if (int i = parameterIndex(n, AnimParamType::Float, "setFloat"); i >= 0) m_params[size_t(i)] = v;
}
float Animator::getFloat(std::string_view n) const {
    int i = parameterIndex(n, AnimParamType::Float, "getFloat");
    return i >= 0 ? m_params[size_t(i)] : 0.0f;
}
// Integers share the float array, which holds them exactly up to 16777216 in magnitude.
void Animator::setInteger(std::string_view n, int v) {
    ensureBuilt();
    if (int i = parameterIndex(n, AnimParamType::Int, "setInteger"); i >= 0) m_params[size_t(i)] = float(v);
}
int Animator::getInteger(std::string_view n) const {
    int i = parameterIndex(n, AnimParamType::Int, "getInteger");
    return i >= 0 ? int(m_params[size_t(i)]) : 0;
}
// Looks at the name alone and never warns. True does not mean that a given setter accepts the
// parameter, as the type may differ.
bool Animator::hasParameter(std::string_view n) const {
    return controller.asset && controller.asset->findParameter(n) >= 0;
}

int Animator::layerCount() const { return controller.asset ? int(controller.asset->layers.size()) : 0; }

void Animator::setLayerWeight(int layer, float weight) {
    ensureBuilt();
    if (layer < 0 || size_t(layer) >= m_layers.size()) {
        warnOnce("layer|" + std::to_string(layer), "Animator on " + object().path() + ": layer " +
                                                       std::to_string(layer) + " does not exist; ignored");
        return;
    }
    // Infinity and NaN both become 0, since clamp would let NaN through into the blend. A weight
    // set on layer 0 is stored and read back, but evaluate() uses 1 for that layer.
    m_layers[size_t(layer)]->weight = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

float Animator::getLayerWeight(int layer) const {
    if (layer < 0 || size_t(layer) >= m_layers.size()) return 0;
    return m_layers[size_t(layer)]->weight;
}

// Jumps at once, even to the state already playing, which restarts it. The pose changes at the
// next evaluate().
void Animator::play(std::string_view state, int layer, float normalized) {
    ensureBuilt();
    const AnimatorController* c = controller.asset.get();
    if (!c || layer < 0 || size_t(layer) >= m_layers.size()) {
        warnOnce("play|" + std::to_string(layer), "Animator on " + object().path() + ": play: no layer " +
                                                      std::to_string(layer) + "; ignored");
        return;
    }
    const AnimLayer& def = c->layers[size_t(layer)];
    int s = def.findState(state);
    if (s < 0) {
        warnOnce("play|" + std::string(state), "Animator on " + object().path() + ": play: no state '" +
                                                   std::string(state) + "' in layer " + def.name + "; ignored");
        return;
    }
    LayerState& l = *m_layers[size_t(layer)];
    l.current = s;
    // With a 4 second clip, a normalized value of 0.5 starts at 2 seconds; an empty state counts
    // as 1 second long.
    l.time = double(normalized) * stateLength(clipOf(*c, def.states[size_t(s)]));
    l.fresh = true;
    // Abandons a running fade, which would otherwise finish and replace the state just chosen.
    l.next = -1;
}

void Animator::crossFade(std::string_view state, float duration, int layer) {
    // Written as a negation so that NaN also takes the jump. fadeDuration must stay above 0
    // because evaluate() divides by it.
    if (!(duration > 0)) {
        play(state, layer);
        return;
    }
    ensureBuilt();
    const AnimatorController* c = controller.asset.get();
    if (!c || layer < 0 || size_t(layer) >= m_layers.size()) return play(state, layer);
    int s = c->layers[size_t(layer)].findState(state);
    if (s < 0) return play(state, layer);  // warns
    // Replaces the target of a fade already in progress, while the current state keeps its time
    // and goes on as the source.
    LayerState& l = *m_layers[size_t(layer)];
    l.next = s;
    l.nextTime = 0;
    l.nextFresh = true;
    l.fadeElapsed = 0;
    l.fadeDuration = duration;
}

// These wrappers give reflection a single text argument; the default arguments of play() don't
// carry over to a member pointer.
void Animator::playByName(std::string state) { play(state); }
void Animator::setTriggerByName(std::string name) { setTrigger(name); }
void Animator::resetTriggerByName(std::string name) { resetTrigger(name); }

// During a fade this is still the source state; the target takes over when the fade completes.
std::string Animator::currentStateName(int layer) const {
    const AnimatorController* c = controller.asset.get();
    if (!c || layer < 0 || size_t(layer) >= m_layers.size()) return {};
    return c->layers[size_t(layer)].states[size_t(m_layers[size_t(layer)]->current)].name;
}

bool Animator::isInState(std::string_view state, int layer) const { return currentStateName(layer) == state; }

// The time is never wrapped or clamped, so 3 seconds into a 2 second clip gives 1.5, whether or
// not the clip loops.
float Animator::normalizedTime(int layer) const {
    const AnimatorController* c = controller.asset.get();
    if (!c || layer < 0 || size_t(layer) >= m_layers.size()) return 0;
    const LayerState& l = *m_layers[size_t(layer)];
    return float(l.time / stateLength(clipOf(*c, c->layers[size_t(layer)].states[size_t(l.current)])));
}

bool Animator::isInTransition(int layer) const {
    return layer >= 0 && size_t(layer) < m_layers.size() && m_layers[size_t(layer)]->next >= 0;
}

std::string Animator::nextStateName(int layer) const {
    const AnimatorController* c = controller.asset.get();
    if (!c || !isInTransition(layer)) return {};
    return c->layers[size_t(layer)].states[size_t(m_layers[size_t(layer)]->next)].name;
}

bool Animator::transitionAllowed(const AnimTransition& t, const LayerState& l, const AnimLayer& def) const {
    if (t.from >= 0 && t.from != l.current) return false;
    // Without this, an any-state transition whose condition stays true would keep re-entering its
    // own target.
    if (t.from < 0 && t.to == l.current && !t.canTransitionToSelf) return false;
    // An empty list passes, leaving the exit time, if there is one, as the only gate.
    for (auto& c : t.conditions) {
        float v = m_params[size_t(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case AnimConditionMode::If: ok = v != 0; break;
            case AnimConditionMode::IfNot: ok = v == 0; break;
            case AnimConditionMode::Greater: ok = v > c.threshold; break;
            case AnimConditionMode::Less: ok = v < c.threshold; break;
            // Both sides are cut to whole numbers, so a threshold of 2.9 matches the value 2.
            case AnimConditionMode::Equals: ok = int(v) == int(c.threshold); break;
            case AnimConditionMode::NotEqual: ok = int(v) != int(c.threshold); break;
        }
        if (!ok) return false;
    }
    if (t.hasExitTime) {
        const AnimClip* clip = clipOf(*controller.asset, def.states[size_t(l.current)]);
        double n = l.time / stateLength(clip);
        bool looping = clip && clip->loop;
        // Below 1 on a looping state the exit point comes round once per loop.
        if (looping && t.exitTime < 1) {
            // With an exit time of 0.75, a looping state at 2.8 loops may leave (0.8), but at 3.1
            // it must wait (0.1). Exit times of 1 or more compare the total instead, so 2 waits
            // for two full loops.
            if (n - std::floor(n) < t.exitTime) return false;
        } else if (n < t.exitTime) {
            return false;
        }
    }
    return true;
}

void Animator::evaluate(float dt) {
    ensureBuilt();
    const AnimatorController* c = controller.asset.get();
    if (!c || m_layers.empty()) return;
    if (!m_binding->bound()) {
        m_binding->bind(object(), c->clips, "Animator on " + object().path());
        m_writeMask.assign(m_binding->size(), 0);
        for (size_t li = 0; li < c->layers.size(); ++li) {
            auto& l = *m_layers[li];
            l.mask.assign(m_binding->size(), 0);
            for (auto& st : c->layers[li].states)
                if (const AnimClip* clip = clipOf(*c, st)) m_binding->markAnimated(*clip, l.mask);
            // The union over all layers marks the slots this controller may write at all.
            for (size_t i = 0; i < l.mask.size(); ++i) m_writeMask[i] |= l.mask[i];
        }
    }
    // A non-finite speed freezes playback instead of poisoning the stored times.
    const float step = dt * (std::isfinite(speed) ? speed : 0.0f);
    // Starting from the bound values lets a property return to them when the states now playing
    // don't animate it.
    detail::Pose pose = m_binding->defaults();
    std::vector<detail::FiredEvent> events;
    const size_t n = m_binding->size();

    for (size_t li = 0; li < c->layers.size(); ++li) {
        const AnimLayer& def = c->layers[li];
        LayerState& l = *m_layers[li];
        const float weight = li == 0 ? 1.0f : l.weight;

        // Transitions wait while a fade runs, and the first one allowed in list order wins, so a
        // layer takes at most one per step. Exit times are tested against the time before this
        // step's advance.
        if (l.next < 0) {
            for (auto& t : def.transitions) {
                if (!transitionAllowed(t, l, def)) continue;
                // Only triggers are consumed; bools stay set. Parameters are shared, so a trigger
                // used up by one layer is already gone for the layers after it in this same step.
                for (auto& cond : t.conditions)
                    if (c->parameters[size_t(cond.parameter)].type == AnimParamType::Trigger)
                        m_params[size_t(cond.parameter)] = 0;
                if (t.duration > 0) {
                    l.next = t.to;
                    l.nextTime = 0;
                    l.nextFresh = true;
                    l.fadeElapsed = 0;
                    l.fadeDuration = t.duration;
                } else {
                    l.current = t.to;
                    l.time = 0;
                    l.fresh = true;
                }
                break;
            }
        }

        // Steps one state, gathers the events it passed and samples its pose. Time moves on before
        // the check for a clip, so exit times also work in empty states.
        auto advance = [&](int stateIndex, double& time, bool& fresh, detail::Pose& out) {
            const AnimState& st = def.states[size_t(stateIndex)];
            const AnimClip* clip = clipOf(*c, st);
            double before = time;
            time += double(step) * st.speed;
            if (!clip) return;
            // A layer at weight 0 keeps its clock and transitions running but fires no events.
            if (weight > 0) {
                // Clamping ends the event range with the clip: with a length of 1, a step from 0.9
                // to 1.2 covers 0.9 to 1.0, and the next covers nothing.
                double a = clip->loop ? before : std::clamp(before, 0.0, double(clip->length));
                double b = clip->loop ? time : std::clamp(time, 0.0, double(clip->length));
                detail::collectEvents(*clip, a, b, fresh, clip->loop, events);
            }
            fresh = false;
            m_binding->sample(*clip, sampleTime(*clip, time), out);
        };

        detail::Pose a(n), layerPose;
        advance(l.current, l.time, l.fresh, a);
        if (l.next >= 0) {
            detail::Pose b(n);
            advance(l.next, l.nextTime, l.nextFresh, b);
            // The absolute value lets a fade complete during backward playback too. State speeds
            // don't affect it; a step of 0.02 adds 0.08 to a 0.25 second fade.
            l.fadeElapsed += std::abs(step);
            float t = std::min(1.0f, l.fadeElapsed / l.fadeDuration);
            m_binding->crossFade(a, b, t, layerPose);
            if (t >= 1) {
                // The target keeps the time it reached while fading in, so its clip continues
                // rather than starting again.
                l.current = l.next;
                l.time = l.nextTime;
                l.fresh = l.nextFresh;
                l.next = -1;
            }
        } else {
            layerPose = std::move(a);
        }
        if (weight > 0) m_binding->blendInto(pose, layerPose, l.mask, weight);
    }

    // Slots that no state animates are dropped from the pose, leaving those properties to game
    // code and physics.
    for (size_t i = 0; i < n; ++i)
        if (!m_writeMask[i]) pose[i].has = false;
    m_binding->write(pose);
    // Handlers run after the layer loop and the write, so one that calls play() or changes the
    // controller can't invalidate the references used above. Its effect shows at the next step.
    if (!events.empty()) detail::dispatchEvents(object(), events, m_warned);
}

void Animator::awake() { ensureBuilt(); }

void Animator::onEnable() {
    ensureBuilt();
    // ensureBuilt() does nothing for an unchanged controller, so the replay from the start needs
    // this explicit restart.
    restart();
    if (auto* s = world().subsystem<AnimationSystem>()) {
        s->add(*this);
    } else if (!warnedNoSystem) {
        warnedNoSystem = true;
        logWarning("Animator on " + object().path() + ": the world has no animation system; "
                   "call installAnim(world) so animators run");
    }
}

// Only stops the stepping. States and parameters remain readable until the next enable resets
// them.
void Animator::onDisable() {
    if (auto* s = world().subsystem<AnimationSystem>()) s->remove(*this);
}

}  // namespace ir
