// Animator controller assets: parameters, clips, layers, states and transitions read from JSON,
// every reference checked so a broken file is refused with the entry that is wrong.
#include <algorithm>

#include "platform/anim/anim.h"
#include "platform/anim/asset_io.h"

namespace ir {

namespace {

using anim_io::fail;

// Builds an animator controller from JSON and turns the names in it into indices into the
// controller's own lists. Parameters and clips are read before layers, because states look up
// clips and conditions look up parameters by name. The readers pass a growing entry path down, so
// a LoadError points at a place such as layers[0].transitions[2].to. The find functions return -1
// for an unknown name, which the readers refuse, while a transition whose from is -1 leaves from
// any state. Controllers loaded by path are cached and shared, and those built from text are not.
void checkKeys(const Json& j, std::initializer_list<const char*> known, const std::string& label,
               const std::string& where) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
            fail(label, where.empty() ? it.key() : where + "." + it.key(), "unknown entry");
}

// A missing entry is reported at the enclosing object and a wrong or empty one at the entry
// itself, for example layers[0].states[1] as against layers[0].states[1].name.
std::string readName(const Json& j, const char* key, const std::string& label, const std::string& where) {
    if (!j.contains(key)) fail(label, where, std::string("missing \"") + key + "\"");
    const Json& v = j[key];
    if (!v.is_string() || v.get<std::string>().empty())
        fail(label, where + "." + key, "expected a non-empty name");
    return v.get<std::string>();
}

AnimParamType readParamType(const Json& j, const std::string& label, const std::string& where) {
    // A value that is not text becomes an empty string and so ends in the same error as an unknown
    // type.
    std::string t = j.is_string() ? j.get<std::string>() : "";
    if (t == "float") return AnimParamType::Float;
    if (t == "int") return AnimParamType::Int;
    if (t == "bool") return AnimParamType::Bool;
    if (t == "trigger") return AnimParamType::Trigger;
    fail(label, where, "expected \"float\", \"int\", \"bool\" or \"trigger\"");
}

AnimParameter readParameter(const Json& j, const std::string& label, const std::string& where) {
    if (!j.is_object()) fail(label, where, "expected an object");
    checkKeys(j, {"name", "type", "default"}, label, where);
    AnimParameter p;
    p.name = readName(j, "name", label, where);
    if (!j.contains("type")) fail(label, where, "missing \"type\"");
    p.type = readParamType(j["type"], label, where + ".type");
    if (j.contains("default")) {
        const Json& d = j["default"];
        // Defaults of all four types are stored in one float: true becomes 1 and false 0.
        if (p.type == AnimParamType::Bool || p.type == AnimParamType::Trigger) {
            if (!d.is_boolean()) fail(label, where + ".default", "expected true or false");
            p.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
        } else {
            p.defaultValue = anim_io::readNumber(d, label, where + ".default");
            // An int default with a fraction is cut towards zero, so 2.7 becomes 2 and -2.7
            // becomes -2.
            if (p.type == AnimParamType::Int) p.defaultValue = float(int(p.defaultValue));
        }
    }
    return p;
}

// Reads one condition and checks that its mode suits the parameter's type. The controller must
// already hold its parameters, as the condition stores an index into them.
AnimCondition readCondition(const Json& j, const AnimatorController& c, const std::string& label,
                            const std::string& where) {
    if (!j.is_object()) fail(label, where, "expected an object");
    checkKeys(j, {"param", "mode", "value"}, label, where);
    AnimCondition cond;
    std::string name = readName(j, "param", label, where);
    cond.parameter = c.findParameter(name);
    // This test must stay ahead of the lookup below, which uses the index without checking it
    // again.
    if (cond.parameter < 0) fail(label, where + ".param", "unknown parameter '" + name + "'");
    const AnimParamType type = c.parameters[size_t(cond.parameter)].type;
    std::string mode = j.value("mode", std::string());
    if (mode.empty()) {
        // A bool or trigger may leave the mode out and is then tested for true. A number has no
        // such natural default, so the comparison must be spelled out.
        if (type == AnimParamType::Float || type == AnimParamType::Int)
            fail(label, where + ".mode", "a number parameter needs \"greater\", \"less\", \"equals\" or \"notEqual\"");
        mode = "true";
    }
    if (mode == "true") cond.mode = AnimConditionMode::If;
    else if (mode == "false") cond.mode = AnimConditionMode::IfNot;
    else if (mode == "greater") cond.mode = AnimConditionMode::Greater;
    else if (mode == "less") cond.mode = AnimConditionMode::Less;
    else if (mode == "equals") cond.mode = AnimConditionMode::Equals;
    else if (mode == "notEqual") cond.mode = AnimConditionMode::NotEqual;
    else fail(label, where + ".mode", "unknown mode '" + mode + "'");

    const bool boolMode = cond.mode == AnimConditionMode::If || cond.mode == AnimConditionMode::IfNot;
    const bool numberParam = type == AnimParamType::Float || type == AnimParamType::Int;
    // One comparison catches both mismatches: "true" or "false" on a number gives true == true,
    // and "greater" or another comparison on a bool or trigger gives false == false.
    if (boolMode == numberParam)
        fail(label, where + ".mode", "mode '" + mode + "' does not fit parameter '" + name + "'");
    // "false" passed the check above, because a trigger counts as a non-number there, so it needs
    // its own refusal.
    if (type == AnimParamType::Trigger && cond.mode == AnimConditionMode::IfNot)
        fail(label, where + ".mode", "a trigger can only be tested as set");
    // Exact equality of floats is easily missed through rounding, so it is allowed for int
    // parameters only.
    if (type == AnimParamType::Float &&
        (cond.mode == AnimConditionMode::Equals || cond.mode == AnimConditionMode::NotEqual))
        fail(label, where + ".mode", "floats compare with \"greater\" or \"less\"");
    // A threshold is required for numbers only; on a bool or trigger a "value" entry is accepted
    // but not read.
    if (numberParam) {
        if (!j.contains("value")) fail(label, where, "missing \"value\"");
        cond.threshold = anim_io::readNumber(j["value"], label, where + ".value");
    }
    return cond;
}

// Resolves a state name to its index in the layer. The result -1 means "Any" and is possible only
// with allowAny; an unknown name throws, so a caller cannot confuse the two.
int readStateRef(const Json& j, const char* key, const AnimLayer& layer, bool allowAny,
                 const std::string& label, const std::string& where) {
    std::string name = readName(j, key, label, where);
    if (allowAny && name == "Any") return -1;
    int s = layer.findState(name);
    if (s < 0) fail(label, where + "." + key, "unknown state '" + name + "'");
    return s;
}

// Reads one layer of the controller. All its states are read before the default state and the
// transitions, so those may name a state listed anywhere in the layer.
AnimLayer readLayer(const Json& j, const AnimatorController& c, const std::string& label,
                    const std::string& where) {
    if (!j.is_object()) fail(label, where, "expected an object");
    checkKeys(j, {"name", "weight", "defaultState", "states", "transitions"}, label, where);
    AnimLayer layer;
    // A layer without a name is called after its position, for example "layers[1]".
    layer.name = j.contains("name") ? readName(j, "name", label, where) : where;
    if (j.contains("weight")) {
        // Weights outside 0 to 1 are clamped and not refused: 1.5 becomes 1.
        layer.defaultWeight = std::clamp(anim_io::readNumber(j["weight"], label, where + ".weight"), 0.0f, 1.0f);
    }
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
        fail(label, where + ".states", "a layer needs at least one state");
    const Json& states = j["states"];
    for (size_t i = 0; i < states.size(); ++i) {
        const std::string w = where + ".states[" + std::to_string(i) + "]";
        const Json& s = states[i];
        if (!s.is_object()) fail(label, w, "expected an object");
        checkKeys(s, {"name", "clip", "speed"}, label, w);
        AnimState st;
        st.name = readName(s, "name", label, w);
        // readStateRef tests for "Any" before it searches the states, so a state of that name
        // could not be reached as the source of a transition.
        if (st.name == "Any") fail(label, w + ".name", "\"Any\" is reserved for any-state transitions");
        // The state is appended only at the end of the loop body, so this search sees the earlier
        // states and not the state itself.
        if (layer.findState(st.name) >= 0) fail(label, w + ".name", "duplicate state '" + st.name + "'");
        // A state may have no clip: a missing or null entry leaves st.clip at the default of
        // AnimState.
        if (s.contains("clip") && !s["clip"].is_null()) {
            std::string clipName = readName(s, "clip", label, w);
            st.clip = c.findClip(clipName);
            if (st.clip < 0) fail(label, w + ".clip", "unknown clip '" + clipName + "'");
        }
        if (s.contains("speed")) st.speed = anim_io::readNumber(s["speed"], label, w + ".speed");
        layer.states.push_back(std::move(st));
    }
    // Index 0 is valid as the fallback because an empty state list was refused above.
    layer.defaultState = j.contains("defaultState")
                             ? readStateRef(j, "defaultState", layer, false, label, where)
                             : 0;
    // Any-state transitions are gathered apart from the others so that they can be put in front at
    // the end.
    std::vector<AnimTransition> fromAny, fromState;
    if (j.contains("transitions")) {
        const Json& ts = j["transitions"];
        if (!ts.is_array()) fail(label, where + ".transitions", "expected an array");
        for (size_t i = 0; i < ts.size(); ++i) {
            const std::string w = where + ".transitions[" + std::to_string(i) + "]";
            const Json& t = ts[i];
            if (!t.is_object()) fail(label, w, "expected an object");
            checkKeys(t, {"from", "to", "conditions", "duration", "exitTime", "canTransitionToSelf"}, label, w);
            AnimTransition tr;
            tr.from = readStateRef(t, "from", layer, true, label, w);
            tr.to = readStateRef(t, "to", layer, false, label, w);
            if (t.contains("duration")) {
                tr.duration = anim_io::readNumber(t["duration"], label, w + ".duration");
                if (tr.duration < 0) fail(label, w + ".duration", "negative duration");
            }
            // Null counts as no exit time. Only negative values are refused; there is no upper
            // limit.
            if (t.contains("exitTime") && !t["exitTime"].is_null()) {
                tr.hasExitTime = true;
                tr.exitTime = anim_io::readNumber(t["exitTime"], label, w + ".exitTime");
                if (tr.exitTime < 0) fail(label, w + ".exitTime", "negative exit time");
            }
            if (t.contains("canTransitionToSelf")) {
                if (!t["canTransitionToSelf"].is_boolean())
                    fail(label, w + ".canTransitionToSelf", "expected true or false");
                tr.canTransitionToSelf = t["canTransitionToSelf"].get<bool>();
            }
            if (t.contains("conditions")) {
                const Json& cs = t["conditions"];
                if (!cs.is_array()) fail(label, w + ".conditions", "expected an array");
                for (size_t k = 0; k < cs.size(); ++k)
                    tr.conditions.push_back(
                        readCondition(cs[k], c, label, w + ".conditions[" + std::to_string(k) + "]"));
            }
            // With neither conditions nor an exit time, nothing would say when the transition is
            // due.
            if (tr.conditions.empty() && !tr.hasExitTime)
                fail(label, w, "a transition needs conditions or an exit time");
            // An exit time is tied to the progress of one source state, which an any-state
            // transition does not name.
            if (tr.from < 0 && tr.hasExitTime)
                fail(label, w + ".exitTime", "an any-state transition has no exit time");
            (tr.from < 0 ? fromAny : fromState).push_back(std::move(tr));
        }
    }
    // Any-state transitions come first and each group keeps its file order. A file listing A to B,
    // Any to C, B to A ends up as Any to C, A to B, B to A, so a walk from the front meets the
    // any-state ones before the rest.
    layer.transitions = std::move(fromAny);
    layer.transitions.insert(layer.transitions.end(), fromState.begin(), fromState.end());
    return layer;
}

}  // namespace

// A plain search for the first match. The reader refuses duplicate names, so the first match is
// also the only one in a layer read from JSON.
int AnimLayer::findState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}

int AnimatorController::findParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return int(i);
    return -1;
}

int AnimatorController::findClip(std::string_view n) const {
    // The clip pointer is used without a null check: fromJson adds only clips that loaded, as a
    // failed load throws.
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i]->name == n) return int(i);
    return -1;
}

// Reads the whole controller in dependency order. A LoadError at any point discards the partly
// filled object, so callers get a complete controller or none.
std::shared_ptr<const AnimatorController> AnimatorController::fromJson(const Json& j,
                                                                       const std::string& label) {
    if (!j.is_object()) fail(label, "", "a controller must be a JSON object");
    checkKeys(j, {"parameters", "clips", "layers"}, label, "");
    auto c = std::make_shared<AnimatorController>();
    c->source = label;
    if (j.contains("parameters")) {
        const Json& ps = j["parameters"];
        if (!ps.is_array()) fail(label, "parameters", "expected an array");
        for (size_t i = 0; i < ps.size(); ++i) {
            const std::string w = "parameters[" + std::to_string(i) + "]";
            AnimParameter p = readParameter(ps[i], label, w);
            // A second parameter of the same name could not be reached, since findParameter stops
            // at the first.
            if (c->findParameter(p.name) >= 0) fail(label, w + ".name", "duplicate parameter '" + p.name + "'");
            c->parameters.push_back(std::move(p));
        }
    }
    if (j.contains("clips")) {
        const Json& cs = j["clips"];
        if (!cs.is_array()) fail(label, "clips", "expected an array");
        for (size_t i = 0; i < cs.size(); ++i) {
            const std::string w = "clips[" + std::to_string(i) + "]";
            std::shared_ptr<const AnimClip> clip;
            if (cs[i].is_string()) {
                try {
                    clip = AnimClip::load(cs[i].get<std::string>());
                } catch (const LoadError& e) {
                    // The error is thrown again with the controller's label and the clip entry in
                    // front, so the message names both the controller and the clip file that
                    // failed.
                    fail(label, w, e.what());
                }
            } else if (cs[i].is_object()) {
                // A clip without a name would take one from its label, which for an inline clip is
                // not a file path, so the name is required here.
                if (!cs[i].contains("name")) fail(label, w, "an inline clip needs a \"name\"");
                // The extended label becomes the clip's source and the prefix of its errors, so a
                // bad inline track is reported with the controller and the clip entry it belongs
                // to.
                clip = AnimClip::fromJson(cs[i], label + ": " + w);
            } else {
                fail(label, w, "expected a clip file path or an inline clip");
            }
            // Names are compared, not paths: two files that both yield "walk" clash, and so does
            // one file listed twice.
            if (c->findClip(clip->name) >= 0) fail(label, w, "duplicate clip name '" + clip->name + "'");
            c->clips.push_back(std::move(clip));
        }
    }
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
        fail(label, "layers", "a controller needs at least one layer");
    // The unfinished controller is passed on for its parameters and clips, which are complete by
    // now. Moving this loop up would make valid references fail as unknown.
    for (size_t i = 0; i < j["layers"].size(); ++i)
        c->layers.push_back(readLayer(j["layers"][i], *c, label, "layers[" + std::to_string(i) + "]"));
    return c;
}

// The label is used for messages and as the controller's source; no file of that name has to
// exist.
std::shared_ptr<const AnimatorController> AnimatorController::fromText(std::string_view text,
                                                                       const std::string& label) {
    Json j;
    std::string error;  // also numbers out of range
    if (!parseJsonText(text, j, error)) fail(label, "", "not valid JSON (" + error + ")");
    return fromJson(j, label);
}

// The controller cache is separate from the clip cache, but clip files named in a controller go
// through AnimClip::load, so controllers that use the same clip path share one clip.
std::shared_ptr<const AnimatorController> AnimatorController::load(const std::string& path) {
    static anim_io::AssetCache<AnimatorController> cache;
    return cache.get(path, [&] { return fromJson(anim_io::readJsonFile(path), path); });
}

// Null clears both the path and the asset. Otherwise the controller is loaded during the read,
// together with the clip files it names, so an error in one of them surfaces here.
void FieldTraits<ControllerAsset>::read(const Json& j, ControllerAsset& out, ReadContext&) {
    if (j.is_null()) {
        out = {};
        return;
    }
    if (!j.is_string()) detail::fieldTypeError("controller file path (text)", j);
    out.path = j.get<std::string>();
    out.asset = AnimatorController::load(out.path);
}

}  // namespace ir
