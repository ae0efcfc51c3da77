// Every virtual input name of the shipped binding table survives a recording: what the recorder
// writes for a button or an axis (names with spaces such as "Mouse X" included) parses back and
// replays to the same virtual input, frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unistd.h>

#include "app/input_script.h"
#include "app/recording.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "tests/support/world_fixture.h"

namespace ironshift {
namespace {
namespace fs = std::filesystem;
using ir::input;

struct Names {
    std::set<std::string> buttons, axes;
};

// Buttons and axes as the shipped table names them (sliders feed an axis of their name).
Names shippedNames() {
    std::ifstream in(ir::contentRoot() / "input" / "bindings.json");
    const nlohmann::json j = nlohmann::json::parse(in);
    Names n;
    for (const char* list : {"buttons", "presses"})
        for (auto& b : j.value(list, nlohmann::json::array())) n.buttons.insert(b.at("name").get<std::string>());
    for (const char* list : {"axes", "sliders"})
        for (auto& a : j.value(list, nlohmann::json::array())) n.axes.insert(a.at("name").get<std::string>());
    return n;
}

// Sets each name in turn from inside the frame, as the autopilot and on-screen controls do:
// button i goes down at frame 2i+1 and up at 2i+2, axis i takes an awkward value at frame i+1.
class Driver : public ir::Subsystem {
public:
    Driver(ir::World& w, const Names& n) : m_world(w), m_names(n) {}
    void beginFrame() override {
        int frame = int(m_world.time().frameCount), i = 0;
        for (auto& b : m_names.buttons) {
            if (frame == 2 * i + 1) input(m_world).setButtonDown(b);
            if (frame == 2 * i + 2) input(m_world).setButtonUp(b);
            ++i;
        }
        i = 0;
        for (auto& a : m_names.axes) {
            if (frame == i + 1) input(m_world).setAxis(a, -0.396087646f + 0.01f * float(i));
            ++i;
        }
    }

private:
    ir::World& m_world;
    const Names& m_names;
};

// What the game can read of every name after each frame.
using Trace = std::vector<std::string>;
std::string snapshot(ir::World& world, const Names& n) {
    std::ostringstream s;
    for (auto& b : n.buttons)
        s << b << ':' << input(world).getButton(b) << input(world).getButtonDown(b) << input(world).getButtonUp(b) << ' ';
    for (auto& a : n.axes) s << a << ':' << input(world).getAxis(a) << ' ';
    s << "mouse:" << input(world).mouseDelta().x << ',' << input(world).mouseDelta().y;
    return s.str();
}

// Runs `frames` frames with the shipped bindings, calling `between` before each (as window
// events arrive between frames) and recording the run; returns what the game could read after
// each frame and the recording's actions.
struct Recorded {
    Trace trace;
    std::vector<InputAction> actions;
};
template <class Between>
Recorded record(const Names& names, int frames, bool drive, Between between) {
    const fs::path file = fs::temp_directory_path() / ("ironshift-names-" + std::to_string(::getpid()) + ".rec");
    Recorded run;
    {
        ir::World world;
        ir::installInput(world);
        input(world).loadBindings(ir::contentRoot() / "input" / "bindings.json");
        if (drive) world.addSubsystem(std::make_unique<Driver>(world, names));
        Recorder recorder(world, file.string(), RecordingHeader{});
        EXPECT_TRUE(recorder.ok());
        for (int f = 0; f < frames; ++f) {
            between(world, f);
            world.step(ir::test::kFrame);
            run.trace.push_back(snapshot(world, names));
        }
        recorder.finish("0");
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    EXPECT_TRUE(parseInputScript(text.str(), run.actions, error)) << error;
    fs::remove(file);
    return run;
}

Trace replay(const Names& names, int frames, std::vector<InputAction> actions) {
    Trace trace;
    ir::World world;
    ir::installInput(world);
    input(world).loadBindings(ir::contentRoot() / "input" / "bindings.json");
    world.addSubsystem(std::make_unique<InputScript>(world, std::move(actions)));
    for (int f = 0; f < frames; ++f) {
        world.step(ir::test::kFrame);
        trace.push_back(snapshot(world, names));
    }
    return trace;
}

void expectSameFrames(const Trace& recorded, const Trace& replayed) {
    ASSERT_EQ(recorded.size(), replayed.size());
    for (size_t f = 0; f < recorded.size(); ++f) EXPECT_EQ(recorded[f], replayed[f]) << "frame " << f + 1;
}

TEST(RecordingNames, EveryButtonAndAxisOfTheBindingsReplaysAsRecorded) {
    const Names names = shippedNames();
    ASSERT_TRUE(names.axes.count("Mouse X") && names.axes.count("Mouse Y"));
    ASSERT_GT(names.buttons.size(), 5u);
    const int frames = int(2 * names.buttons.size() + names.axes.size() + 4);
    Recorded run = record(names, frames, true, [](ir::World&, int) {});
    std::set<std::string> seen;
    for (auto& a : run.actions) seen.insert(a.name);
    for (auto* list : {&names.buttons, &names.axes})
        for (auto& n : *list) EXPECT_TRUE(seen.count(n)) << n << " was not recorded under its own name";
    expectSameFrames(run.trace, replay(names, frames, std::move(run.actions)));
}

// Keys, controller input and mouse movement arrive between frames in a window; the recording
// holds them, not the virtual input the bindings derive, and the replay derives it again in the
// same frames.
TEST(RecordingNames, KeysAndControllerInputBetweenFramesReplayInTheirFrames) {
    const Names names = shippedNames();
    std::ifstream in(ir::contentRoot() / "input" / "bindings.json");
    const nlohmann::json j = nlohmann::json::parse(in);
    std::vector<std::string> keys;
    for (auto& b : j.value("buttons", nlohmann::json::array()))
        for (auto& k : b.value("keys", nlohmann::json::array())) keys.push_back(k.get<std::string>());
    for (auto& a : j.value("axes", nlohmann::json::array()))
        for (const char* side : {"negative", "positive"})
            for (auto& k : a.value(side, nlohmann::json::array())) keys.push_back(k.get<std::string>());
    const std::vector<std::string> pads = {"a", "y", "rightshoulder", "start"};
    // From the first frame on (a key already down before it included): key k goes down before
    // frame 3k and up before frame 3k+2; then each pad button likewise; then the left stick.
    const int frames = int(3 * (keys.size() + pads.size()) + 6);
    Recorded run = record(names, frames, false, [&](ir::World& world, int f) {
        const size_t i = size_t(f / 3);
        const int step = f % 3;
        if (i < keys.size()) {
            if (step == 0) input(world).keyDown(keys[i]);
            if (step == 2) input(world).keyUp(keys[i]);
        } else if (i - keys.size() < pads.size()) {
            if (step == 0) input(world).padDown(pads[i - keys.size()]);
            if (step == 2) input(world).padUp(pads[i - keys.size()]);
        } else {
            input(world).setPadAxis("leftx", step == 2 ? 0.0f : -0.7f);
            input(world).addMouseDelta({0.5f * float(step), -1.25f});
        }
    });
    expectSameFrames(run.trace, replay(names, frames, std::move(run.actions)));
}

}  // namespace
}  // namespace ironshift
