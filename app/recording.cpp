// Session recording: inputs and clicks are written as they arrive, each at the frame in which
// it takes effect, so a headless replay at the same frame time reproduces the run.
#include "app/recording.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <sstream>
#include <string_view>

#include "app/options.h"
#include "platform/input/input.h"
#include "screens/controls.h"
#include "platform/store/store.h"
#include "platform/ui/widgets.h"

namespace ironshift {
using namespace ir;

// A header setting whose value does not read as its kind, or lies outside its bounds, is an
// error: a replay must not quietly run with other settings than the recorded ones.
RecordingHeader readRecordingHeader(const std::string& text) {
    RecordingHeader h;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("# ", 0) != 0) continue;
        std::istringstream words(line.substr(2));
        std::string key, value;
        words >> key >> value;
        if (value.empty()) continue;
        char* end = nullptr;
        errno = 0;
        bool good = true;
        if (key == "seed") {
            uint64_t v = std::strtoull(value.c_str(), &end, 10);
            good = *end == 0 && errno == 0 && value[0] != '-';
            if (good) h.seed = v;
        } else if (key == "frame-time") {
            double v = std::strtod(value.c_str(), &end);
            good = *end == 0 && v >= kMinFrameTime && v <= kMaxFrameTime;
            if (good) h.frameTime = v;
        } else if (key == "level") {
            long v = std::strtol(value.c_str(), &end, 10);
            good = *end == 0 && v >= 0 && v <= 11;
            if (good) h.level = int(v);
        } else if (key == "frames") {
            long long v = std::strtoll(value.c_str(), &end, 10);
            good = *end == 0 && errno == 0 && v >= 0;
            if (good) h.frames = v;
        } else if (key == "scene") {
            h.scene = value;
        } else if (key == "language") {
            auto letter = [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)) != 0; };
            good = value.size() <= 8 && std::all_of(value.begin(), value.end(), letter);
            if (good) h.language = value;
        } else if (key == "bind") {  // its input's name may have a space: "left ctrl"
            const std::string whole = line.substr(3 + key.size());
            good = screens::isBindingLine(whole);
            if (good) h.bindings.push_back(whole);
        } else if (key == "state") {
            h.state = value;
        }
        if (!good && h.error.empty()) h.error = "line " + std::to_string(number) + ": '" + line + "' is not a usable " + key;
    }
    return h;
}

std::string finalStateHash(World& world, const std::string& sceneName) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    auto mix = [&](std::string_view s) {
        for (unsigned char c : s) hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ 0xff) * 1099511628211ull;
    };
    mix(sceneName);
    world.forEachActive([&](Object& o) {
        glm::vec3 p = o.transform().position();
        char place[96];
        std::snprintf(place, sizeof place, "%.3f %.3f %.3f", double(std::round(p.x * 1000) / 1000),
                      double(std::round(p.y * 1000) / 1000), double(std::round(p.z * 1000) / 1000));
        mix(o.path());
        mix(place);
    });
    for (auto& e : prefs().entries()) {
        if (e.key.starts_with("settings.")) continue;  // the player's preferences, not the game's state
        mix(e.key);
        mix(e.isFloat ? std::to_string(e.floatValue) : std::to_string(e.intValue));
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016" PRIx64, hash);
    return out;
}

Recorder::Recorder(World& world, const std::string& file, const RecordingHeader& header)
    : m_world(world), m_out(std::fopen(file.c_str(), "w")) {
    if (!m_out) return;
    std::fprintf(m_out, "# ironshift recording\n# seed %" PRIu64 "\n# frame-time %.10g\n",
                 header.seed.value_or(1), header.frameTime.value_or(1.0 / 60.0));
    if (header.level) std::fprintf(m_out, "# level %d\n", *header.level);
    else if (!header.scene.empty()) std::fprintf(m_out, "# scene %s\n", header.scene.c_str());
    if (!header.language.empty()) std::fprintf(m_out, "# language %s\n", header.language.c_str());
    for (const std::string& b : header.bindings) std::fprintf(m_out, "# bind %s\n", b.c_str());
    input(m_world).setObserver([this](const std::string& action) { line(action); });
    Button::setPressObserver([this](Button& b) { line("click " + b.object().path()); });
    Slider::setChangeObserver([this](Slider& s, float v) {
        char value[32];
        std::snprintf(value, sizeof value, " %.9g", double(v));
        line("slider " + s.object().path() + value);
    });
}

Recorder::~Recorder() {
    input(m_world).setObserver(nullptr);
    Button::setPressObserver(nullptr);
    Slider::setChangeObserver(nullptr);
    if (m_out) std::fclose(m_out);
}

void Recorder::line(const std::string& action) {
    if (!m_out) return;
    // A replay applies a line in the input phase of its frame, after the input system has taken
    // in what arrived before. Keys, controller input and virtual buttons that arrive between
    // frames (window events) are only taken in at the next frame's start, so they are filed
    // under the frame just run; a value that acts at once (an axis, a slider, a click) under the
    // coming frame.
    static constexpr std::string_view kLatched[] = {"press ", "release ", "keydown ", "keyup ",
                                                    "paddown ", "padup ", "padaxis ", "mouse "};
    bool latched = false;
    for (auto prefix : kLatched) latched = latched || action.rfind(prefix, 0) == 0;
    uint64_t frame = m_world.time().frameCount + (m_world.inFrame() || latched ? 0 : 1);
    std::fprintf(m_out, "f%" PRIu64 " %s\n", frame, action.c_str());
}

void Recorder::frameTime(double dt) {
    if (!m_out || dt == m_lastDt) return;
    m_lastDt = dt;
    std::fprintf(m_out, "f%" PRIu64 " dt %.9g\n", m_world.time().frameCount + 1, dt);
}

void Recorder::finish(const std::string& stateHash) {
    if (!m_out) return;
    std::fprintf(m_out, "# frames %" PRIu64 "\n# state %s\n", m_world.time().frameCount,
                 stateHash.c_str());
    std::fflush(m_out);
}

}  // namespace ironshift
