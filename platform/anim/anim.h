// Animation: keyframed clips of transform properties (position, rotation, scale, active flag) of
// an object and its descendants by path, played by an Animator (a state machine asset with
// parameters, states, transitions, layers and clip events) or by the legacy ClipPlayer (named
// clips with a speed and a time). Both are evaluated by the AnimationSystem in the frame's
// animate phase: after the frame callbacks and delayed calls, before the after-frame callbacks,
// so lateUpdate can override an animated pose. Time is the scaled clock (a paused game freezes
// animation). Assets are JSON content files, see content/test-assets/anim/ for small examples.
//
// Clip file ("*.clip.json"), times in seconds, rotations as local Euler degrees:
//   { "name": "DoorOpen", "length": 1.0, "loop": false,
//     "tracks": [ { "path": "Leaf", "property": "rotation", "keys": [[0, [0,0,0]], [1, [0,90,0]]] },
//                 { "path": "", "property": "active", "keys": [[0, true], [0.9, false]] } ],
//     "events": [ { "time": 1.0, "function": "StopCarTransformation" },
//                 { "time": 0.5, "function": "Hit", "arg": 3 } ] }
// "path" is relative to the animated object ("" is the object itself). Keys interpolate linearly
// ("interpolation": "step" holds each key); "active" always steps. An event's optional "arg" is
// an int, float, bool or text (by its JSON type, or "argType" to force "float" for whole numbers).
//
// Controller file ("*.controller.json"):
//   { "parameters": [ {"name": "Open", "type": "trigger"}, {"name": "Speed", "type": "float",
//                      "default": 0} ],
//     "clips": [ "anim/door_open.clip.json", { inline clip as above } ],
//     "layers": [ { "name": "Base", "weight": 1, "defaultState": "Closed",
//                   "states": [ {"name": "Closed", "clip": "DoorClosed"}, {"name": "Open",
//                               "clip": "DoorOpen", "speed": 1} ],
//                   "transitions": [ {"from": "Closed", "to": "Open", "duration": 0.25,
//                                     "conditions": [ {"param": "Open"} ]},
//                                    {"from": "Any", "to": "Closed", "conditions": [...]},
//                                    {"from": "Open", "to": "Closed", "exitTime": 1} ] } ] }
// Conditions: {"param": p} for a trigger or a true bool; {"param": p, "mode": "false"} for a false
// bool; "greater" / "less" with "value" for floats and ints, "equals" / "notEqual" for ints.
// A state without "clip" is empty (holds the defaults). A bad file (unknown state, clip or
// parameter, missing clip file, wrong type) is refused with a located LoadError.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/loop/world.h"
#include "platform/object/reflect.h"

namespace ir {

// --- assets ------------------------------------------------------------------------------------

enum class AnimProperty { Position, Rotation, Scale, Active };

struct AnimKey {
    float time = 0;
    glm::vec3 value{0};  // rotation: Euler degrees; active: x is 0 or 1
};

struct AnimTrack {
    std::string path;  // '/'-separated names below the animated object; "" is the object itself
    AnimProperty property = AnimProperty::Position;
    bool step = false;  // hold each key instead of interpolating
    std::vector<AnimKey> keys;  // sorted by time
    glm::vec3 sample(float time) const;
};

struct AnimEvent {
    float time = 0;
    std::string function;
    Value arg;  // monostate when the event has no argument
};

struct AnimClip {
    std::string name;
    std::string source;  // file it came from, for messages
    float length = 0;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;  // sorted by time

    // Reads a clip; throws LoadError naming `label` and the offending entry.
    static std::shared_ptr<const AnimClip> fromJson(const Json& j, const std::string& label);
    // Loads (once, cached) a clip file relative to the content root; throws LoadError.
    static std::shared_ptr<const AnimClip> load(const std::string& path);
};

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParameter {
    std::string name;
    AnimParamType type = AnimParamType::Float;
    float defaultValue = 0;  // bools and triggers: 0 or 1
};

enum class AnimConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
    int parameter = -1;  // index into the controller's parameters
    AnimConditionMode mode = AnimConditionMode::If;
    float threshold = 0;
};

struct AnimTransition {
    int from = -1;  // state index; -1 for any state
    int to = 0;
    std::vector<AnimCondition> conditions;  // all must hold
    float duration = 0;     // cross-fade, seconds
    bool hasExitTime = false;
    float exitTime = 1;     // normalised time of the source state (per loop when below 1)
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimState {
    std::string name;
    int clip = -1;  // index into the controller's clips; -1 for an empty state
    float speed = 1;
};

struct AnimLayer {
    std::string name;
    float defaultWeight = 1;  // layer 0 always counts as 1
    int defaultState = 0;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;  // in priority order; any-state ones are tried first
    int findState(std::string_view name) const;
};

class AnimatorController {
public:
    std::string source;
    std::vector<AnimParameter> parameters;
    std::vector<std::shared_ptr<const AnimClip>> clips;
    std::vector<AnimLayer> layers;

    int findParameter(std::string_view name) const;
    int findClip(std::string_view name) const;

    // Throws LoadError with `label` and the JSON location ("layers[0].transitions[2].to: ...").
    static std::shared_ptr<const AnimatorController> fromJson(const Json& j, const std::string& label);
    static std::shared_ptr<const AnimatorController> fromText(std::string_view text,
                                                              const std::string& label);
    // Loads (once, cached) a controller file relative to the content root; throws LoadError.
    static std::shared_ptr<const AnimatorController> load(const std::string& path);
};

// Scene-file fields naming assets: a path relative to the content root, loaded while the scene
// is read so that a broken asset refuses the scene with a located error.
struct ControllerAsset {
    std::string path;
    std::shared_ptr<const AnimatorController> asset;
};
struct ClipAsset {
    std::string path;
    std::shared_ptr<const AnimClip> asset;
};

template <>
struct FieldTraits<ControllerAsset> {
    static const char* name() { return "animator controller file"; }
    static void read(const Json& j, ControllerAsset& out, ReadContext&);
    static void copy(const ControllerAsset& s, ControllerAsset& d, const RemapTable&) { d = s; }
    static void refs(ControllerAsset&, const std::string&, std::vector<RefSlot>&) {}
};
template <>
struct FieldTraits<ClipAsset> {
    static const char* name() { return "animation clip file"; }
    static void read(const Json& j, ClipAsset& out, ReadContext&);
    static void copy(const ClipAsset& s, ClipAsset& d, const RemapTable&) { d = s; }
    static void refs(ClipAsset&, const std::string&, std::vector<RefSlot>&) {}
};

namespace detail {
class PoseBinding;
}

// --- the state machine ---------------------------------------------------------------------------

// Plays a controller on its object. Enabling (or activating the object) restarts every layer at
// its default state with the parameters at their defaults, so a re-shown model replays from the
// start; properties the controller animates are written back to their bound (scene) values when
// no state of a layer animates them. So a controller should not animate a property that game
// code or physics also moves (a walking robot's root position): animate a child instead. Setting, getting or resetting an unknown parameter (or one
// of another type) logs one warning per animator and name and changes nothing.
class Animator : public Behaviour {
    IR_COMPONENT(Animator)
public:
    Animator();
    ~Animator() override;

    ControllerAsset controller;  // scene field "controller": "anim/robot.controller.json"
    float speed = 1;             // multiplies every layer's playback

    void setController(std::shared_ptr<const AnimatorController> c);
    const AnimatorController* controllerAsset() const { return controller.asset.get(); }

    // Parameters. A trigger stays set until a transition consumes it or resetTrigger clears it.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // Layers by index; an index out of range logs a warning and is ignored (reads 0).
    int layerCount() const;
    void setLayerWeight(int layer, float weight);  // clamped to 0..1
    float getLayerWeight(int layer) const;

    // Jumps (play) or fades (crossFade, seconds) to a state of a layer; an unknown name warns.
    void play(std::string_view state, int layer = 0, float normalizedTime = 0);
    void crossFade(std::string_view state, float duration, int layer = 0);

    // Read-back for game code and tests.
    std::string currentStateName(int layer = 0) const;
    bool isInState(std::string_view state, int layer = 0) const;
    float normalizedTime(int layer = 0) const;  // of the current state; grows past 1 on loops
    bool isInTransition(int layer = 0) const;
    std::string nextStateName(int layer = 0) const;  // "" unless in a transition

    // Advances by `dt` scaled seconds and writes the pose; the AnimationSystem calls this.
    void evaluate(float dt);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflector<Animator>& r);

private:
    struct LayerState;
    int parameterIndex(std::string_view name, AnimParamType type, const char* op) const;
    void restart();
    void warnOnce(const std::string& key, const std::string& text) const;
    void ensureBuilt();
    // Scene bindings and animation events: "SetTrigger", "ResetTrigger", "Play" with a name.
    void setTriggerByName(std::string name);
    void resetTriggerByName(std::string name);
    void playByName(std::string state);
    bool transitionAllowed(const AnimTransition& t, const LayerState& l, const AnimLayer& def) const;

    std::vector<float> m_params;
    std::vector<std::unique_ptr<LayerState>> m_layers;
    std::unique_ptr<detail::PoseBinding> m_binding;
    const AnimatorController* m_builtFor = nullptr;
    std::vector<char> m_writeMask;
    mutable std::set<std::string> m_warned;
};

// --- the legacy clip player ------------------------------------------------------------------------

enum class WrapMode { Once = 0, Loop = 1, ClampForever = 2, Default = 3 };  // Default: the clip's own loop flag

// One clip of a ClipPlayer: its own speed (negative plays backwards), time and wrap.
struct ClipState {
    std::string name;
    std::shared_ptr<const AnimClip> clip;
    float speed = 1;
    float time = 0;  // seconds; set before play() to start elsewhere (e.g. the length, backwards)
    WrapMode wrapMode = WrapMode::Default;
    bool playing = false;
    float length() const { return clip ? clip->length : 0; }
    float normalizedTime() const { return length() > 0 ? time / length() : 0; }
};

// Plays named clips one at a time. play() starts a clip from its state's current time with its
// current speed and stops the others; a clip that runs off its end (Once) writes its last pose,
// stops and rewinds to 0. Clips come from the scene field "clips" (files) or addClip().
class ClipPlayer : public Behaviour {
    IR_COMPONENT(ClipPlayer)
public:
    ClipPlayer();
    ~ClipPlayer() override;

    std::vector<ClipAsset> clips;
    std::string clip;              // played on enable when playAutomatically
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;

    void addClip(std::shared_ptr<const AnimClip> c, std::string name = {});
    // nullptr (and a warning) for an unknown name.
    ClipState* state(std::string_view name);
    ClipState* operator[](std::string_view name) { return state(name); }
    int clipCount() const { return int(m_states.size()); }

    bool play();  // the default clip
    bool play(std::string_view name);
    void stop();
    void stop(std::string_view name);
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;

    void evaluate(float dt);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflector<ClipPlayer>& r);

private:
    void buildStates();
    void bindPose();
    // Scene bindings and animation events: "Play" with a clip name ("" for the default), "Stop".
    void playByName(std::string name);
    void stopAll();
    WrapMode effectiveWrap(const ClipState& s) const;
    std::vector<ClipState> m_states;
    std::unique_ptr<detail::PoseBinding> m_binding;
    std::set<std::string> m_warned;
    bool m_built = false;
    bool m_fresh = false;  // the playing clip has not been stepped yet
};

// --- the subsystem ------------------------------------------------------------------------------

// Evaluates every active, enabled Animator and ClipPlayer once per frame in the animate phase,
// in the order they were enabled, then dispatches their clip events.
class AnimationSystem : public Subsystem {
public:
    explicit AnimationSystem(World& world);
    ~AnimationSystem() override;
    void animate(float dt) override;
    void sceneChanged() override;

    void add(Behaviour& player);
    void remove(Behaviour& player);
    size_t playerCount() const { return m_players.size(); }

private:
    World& m_world;
    std::vector<Handle<Behaviour>> m_players;
};

// The animation system of a world, or nullptr.
AnimationSystem* animation(World& world);

}  // namespace ir
