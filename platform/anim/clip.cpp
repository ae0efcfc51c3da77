// Animation clips: reading clip files, sampling tracks, and the scene field that names a clip.
#include "platform/anim/anim.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/log/read_file.h"
#include "platform/anim/asset_io.h"
#include "platform/scene/scene.h"

namespace ir {

namespace anim_io {

// Turns clip JSON into checked tracks and events sorted by time, and samples a track at a given
// time. A request for a path goes through load, which on a cache miss reads the file below the
// content root, parses it and passes it to fromJson. A malformed entry ends in fail, which throws
// a LoadError naming the asset and the entry at fault, so a half-read clip does not reach a
// caller. The sorting done in fromJson is what the binary search in sample depends on. Clips are
// shared as const objects between the users of one path.
void fail(const std::string& label, const std::string& where, const std::string& what) {
    throw LoadError(label + ": " + (where.empty() ? "" : where + ": ") + what);
}

std::filesystem::path resolveContentPath(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_absolute()) return p;
    return contentRoot() / p;
}

Json readJsonFile(const std::string& path) {
    std::string text;
    if (!readFile(resolveContentPath(path), text)) fail(path, "", "cannot open file");
    Json j;
    std::string error;  // also numbers out of range
    if (!parseJsonText(text, j, error)) fail(path, "", "not valid JSON (" + error + ")");
    return j;
}

// The number reader sees just the JSON value, so its LoadError is caught and thrown again with the
// asset label and entry path in front, for example tracks[0].keys[2][0].
float readNumber(const Json& j, const std::string& label, const std::string& where) {
    try {
        return detail::readFloat(j);
    } catch (const LoadError& e) {
        fail(label, where, e.what());
    }
}

glm::vec3 readVec3(const Json& j, const std::string& label, const std::string& where) {
    try {
        return detail::readVec(j, 3, 0);
    } catch (const LoadError& e) {
        fail(label, where, e.what());
    }
}

}  // namespace anim_io

namespace {

using anim_io::fail;

AnimProperty readProperty(const Json& j, const std::string& label, const std::string& where) {
    if (!j.is_string()) fail(label, where, "expected a property name");
    const std::string s = j.get<std::string>();
    if (s == "position") return AnimProperty::Position;
    if (s == "rotation") return AnimProperty::Rotation;
    if (s == "scale") return AnimProperty::Scale;
    if (s == "active") return AnimProperty::Active;
    fail(label, where, "unknown property '" + s + "' (position, rotation, scale or active)");
}

AnimKey readKey(const Json& j, AnimProperty prop, const std::string& label, const std::string& where) {
    if (!j.is_array() || j.size() != 2) fail(label, where, "expected [time, value]");
    AnimKey k;
    k.time = anim_io::readNumber(j[0], label, where + "[0]");
    if (k.time < 0) fail(label, where + "[0]", "negative time");
    // Active keys share the vec3 storage of the other properties: true is stored as (1, 1, 1) and
    // false as (0, 0, 0). PoseBinding::write turns x back into a flag.
    if (prop == AnimProperty::Active) {
        if (!j[1].is_boolean()) fail(label, where + "[1]", "expected true or false");
        k.value = glm::vec3(j[1].get<bool>() ? 1.0f : 0.0f);
    } else {
        k.value = anim_io::readVec3(j[1], label, where + "[1]");
    }
    return k;
}

Value readEventArg(const Json& e, const std::string& label, const std::string& where) {
    if (!e.contains("arg") || e["arg"].is_null()) return {};
    const Json& a = e["arg"];
    const std::string type = e.value("argType", std::string(a.is_boolean()  ? "bool"
                                                            : a.is_string() ? "text"
                                                            : a.is_number_integer() ? "int"
                                                                                    : "float"));
    if (type == "bool" && a.is_boolean()) return a.get<bool>();
    if (type == "text" && a.is_string()) return a.get<std::string>();
    if (type == "float" && a.is_number()) return anim_io::readNumber(a, label, where + ".arg");
    if (type == "int" && a.is_number()) {
        // A double holds each 32-bit integer exactly, so the whole-number test is reliable: 3.0
        // passes and 2.5 is refused. The range check has to come before the cast, because
        // converting an out-of-range double to int is undefined.
        double d = a.get<double>();
        if (d != std::floor(d) || std::abs(d) > 2147483647.0)
            fail(label, where + ".arg", "expected a whole 32-bit number");
        return int(d);
    }
    fail(label, where + ".arg", "expected an argument of type " + type + ", got " + jsonTypeName(a));
}

}  // namespace

// Times outside the keyed range hold the first or last value, and a track without keys gives zero.
// The keys must already be sorted by time.
glm::vec3 AnimTrack::sample(float time) const {
    if (keys.empty()) return glm::vec3(0);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // For a time strictly between the first and last key the search returns neither begin nor end,
    // so the key before it exists. With keys at 0, 1 and 2 and time 1, b is the key at 2 and a the
    // key at 1.
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const AnimKey& k) { return t < k.time; });
    const AnimKey& b = *it;
    const AnimKey& a = *(it - 1);
    // A step track holds the earlier key until the next one is reached. Active does so whatever
    // the step flag says, since there is nothing between on and off.
    if (step || property == AnimProperty::Active) return a.value;
    float span = b.time - a.time;
    // With keys at 1 and 3 and time 1.5, u is 0.5 / 2 = 0.25.
    float u = span > 0 ? (time - a.time) / span : 1.0f;
    // Rotation values are mixed here as Euler angles, component by component, and become
    // quaternions in PoseBinding::sample. Two keys can therefore describe more than half a turn,
    // which a blend between quaternions would shorten.
    return glm::mix(a.value, b.value, u);
}

std::shared_ptr<const AnimClip> AnimClip::fromJson(const Json& j, const std::string& label) {
    if (!j.is_object()) fail(label, "", "a clip must be a JSON object");
    auto clip = std::make_shared<AnimClip>();
    clip->source = label;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A misspelt top-level entry is refused instead of being silently ignored. A new clip
        // entry has to be added to this list as well as read below.
        static const char* known[] = {"name", "length", "loop", "tracks", "events"};
        if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known))
            fail(label, it.key(), "unknown clip entry");
    }
    if (j.contains("name")) {
        if (!j["name"].is_string()) fail(label, "name", "expected text");
        clip->name = j["name"].get<std::string>();
    } else {
        // The stem is taken twice to drop a double extension: "anim/walk.anim.json" becomes
        // "walk.anim" and then "walk".
        clip->name = std::filesystem::path(label).stem().stem().string();
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) fail(label, "loop", "expected true or false");
        clip->loop = j["loop"].get<bool>();
    }
    // Gathers the latest key or event time, which becomes the clip's length when the file gives
    // none.
    float lastKey = 0;
    if (j.contains("tracks")) {
        const Json& tracks = j["tracks"];
        if (!tracks.is_array()) fail(label, "tracks", "expected an array");
        for (size_t i = 0; i < tracks.size(); ++i) {
            const std::string where = "tracks[" + std::to_string(i) + "]";
            const Json& t = tracks[i];
            if (!t.is_object()) fail(label, where, "expected an object");
            AnimTrack track;
            if (t.contains("path")) {
                if (!t["path"].is_string()) fail(label, where + ".path", "expected text");
                track.path = t["path"].get<std::string>();
            }
            if (!t.contains("property")) fail(label, where, "missing \"property\"");
            // The property has to be known before the keys are read, because readKey uses it to
            // choose between a boolean and three numbers.
            track.property = readProperty(t["property"], label, where + ".property");
            if (t.contains("interpolation")) {
                std::string mode = t["interpolation"].is_string() ? t["interpolation"].get<std::string>() : "";
                if (mode != "linear" && mode != "step")
                    fail(label, where + ".interpolation", "expected \"linear\" or \"step\"");
                track.step = mode == "step";
            }
            // Refusing an empty key list here is what makes the back() call below valid.
            if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty())
                fail(label, where + ".keys", "expected a non-empty array of [time, value]");
            for (size_t k = 0; k < t["keys"].size(); ++k)
                track.keys.push_back(readKey(t["keys"][k], track.property, label,
                                             where + ".keys[" + std::to_string(k) + "]"));
            // Keys may be listed in any order. The stable sort keeps file order for equal times,
            // so two inner keys at the same time make a jump: from that time on the later-listed
            // one counts.
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
            lastKey = std::max(lastKey, track.keys.back().time);
            clip->tracks.push_back(std::move(track));
        }
    }
    if (j.contains("events")) {
        const Json& events = j["events"];
        if (!events.is_array()) fail(label, "events", "expected an array");
        for (size_t i = 0; i < events.size(); ++i) {
            const std::string where = "events[" + std::to_string(i) + "]";
            const Json& e = events[i];
            if (!e.is_object()) fail(label, where, "expected an object");
            AnimEvent ev;
            if (!e.contains("time")) fail(label, where, "missing \"time\"");
            ev.time = anim_io::readNumber(e["time"], label, where + ".time");
            if (ev.time < 0) fail(label, where + ".time", "negative time");
            if (!e.contains("function") || !e["function"].is_string() ||
                e["function"].get<std::string>().empty())
                fail(label, where + ".function", "expected a method name");
            ev.function = e["function"].get<std::string>();
            ev.arg = readEventArg(e, label, where);
            // Events extend the default length too: with the last key at 1.0 and an event at 1.5
            // the clip is 1.5 long, so playback reaches the event.
            lastKey = std::max(lastKey, ev.time);
            clip->events.push_back(std::move(ev));
        }
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    }
    clip->length = lastKey;
    if (j.contains("length")) {
        clip->length = anim_io::readNumber(j["length"], label, "length");
        if (clip->length < 0) fail(label, "length", "negative length");
        // An explicit length may cut off late keys, but an event beyond it is an error, since
        // playback clamps or wraps at the length and would not reach it.
        for (auto& e : clip->events)
            if (e.time > clip->length) fail(label, "events", "event '" + e.function + "' lies after the clip's end");
    }
    return clip;
}

// The cache is keyed by the path text as given, so two spellings of one file are parsed
// separately. When two threads miss together both parse the file, and the first result stored is
// the one both receive.
std::shared_ptr<const AnimClip> AnimClip::load(const std::string& path) {
    static anim_io::AssetCache<AnimClip> cache;
    return cache.get(path, [&] { return fromJson(anim_io::readJsonFile(path), path); });
}

// The clip is loaded while the field is being read, so a broken clip file raises its LoadError at
// that point and not at first playback. Null clears both the path and the asset.
void FieldTraits<ClipAsset>::read(const Json& j, ClipAsset& out, ReadContext&) {
    if (j.is_null()) {
        out = {};
        return;
    }
    if (!j.is_string()) detail::fieldTypeError("clip file path (text)", j);
    out.path = j.get<std::string>();
    out.asset = AnimClip::load(out.path);
}


}  // namespace ir
