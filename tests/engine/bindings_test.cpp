// Keys and controller inputs feed the virtual buttons and axes through the binding table without
// fighting the on-screen controls, and the shipped table covers the game's virtual inputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>

#include "platform/scene/scene.h"
#include "platform/input/bindings.h"
#include "platform/input/input.h"
#include "tests/support/world_fixture.h"

namespace ir {
namespace {

const char* kTable = R"({
  "buttons": [ { "name": "FireBullets", "keys": ["j"], "controller": ["righttrigger", "a"] },
               { "name": "ShootingButton", "keys": ["m"], "controller": ["y"] } ],
  "axes": [ { "name": "Horizontal", "negative": ["a"], "positive": ["d"], "controller": "leftx", "deadZone": 0.2 },
            { "name": "Mouse X", "controller": "rightx", "mouse": "x", "mouseScale": 0.5 } ],
  "sliders": [ { "name": "ShipThrottle", "rate": 0.5, "down": { "keys": ["s"], "controller": ["lefttrigger"] },
                 "up": { "keys": ["w"], "controller": ["righttrigger"] } } ]
})";

class Bindings : public test::WorldTest {
protected:
    void SetUp() override { ASSERT_TRUE(table.parse(kTable, "test")); }
    // Applies the devices, then runs a frame so edges become visible.
    void feed() {
        table.apply(devices, input(world));
        step();
        if (input(world).getButtonDown("ShootingButton")) ++presses;
    }
    InputBindings table;
    DeviceState devices;
    int presses = 0;
};

TEST_F(Bindings, AButtonIsHeldWhileAnyOfItsSourcesIs) {
    devices.keys.insert("j");
    feed();
    EXPECT_TRUE(input(world).getButton("FireBullets"));
    devices.controllerButtons.insert("a");
    feed();
    devices.keys.erase("j");
    feed();
    EXPECT_TRUE(input(world).getButton("FireBullets"));  // the pad still holds it
    devices.controllerButtons.clear();
    feed();
    EXPECT_FALSE(input(world).getButton("FireBullets"));
    devices.controllerAxes["righttrigger"] = 0.8f;  // a trigger works as a button
    feed();
    EXPECT_TRUE(input(world).getButton("FireBullets"));
}

TEST_F(Bindings, AKeyTappedWithinOneFrameStillPressesOnce) {
    devices.tappedKeys.insert("j");  // down and up again before the bindings were applied
    devices.tappedKeys.insert("m");
    feed();
    EXPECT_TRUE(input(world).getButtonDown("FireBullets"));
    EXPECT_EQ(presses, 1);
    devices.tappedKeys.clear();
    feed();
    EXPECT_TRUE(input(world).getButtonUp("FireBullets"));
    EXPECT_EQ(presses, 1);
}

// A slider binding feeds the axis of its name with its rate, up or down; both ways at once, or
// neither, give 0 (written once, so an on-screen control's value stays).
TEST_F(Bindings, ASliderBindingFeedsItsAxisWhileItsKeysOrTriggersAreHeld) {
    struct Case {
        std::set<std::string, std::less<>> keys;
        float trigger;  // left trigger
        float axis;
    } cases[] = {{{"w"}, 0, 0.5f}, {{"w", "s"}, 0, 0}, {{}, 0.9f, -0.5f}, {{}, 0, 0}};
    for (auto& c : cases) {
        devices.keys = c.keys;
        devices.controllerAxes["lefttrigger"] = c.trigger;
        feed();
        EXPECT_FLOAT_EQ(input(world).getAxis("ShipThrottle"), c.axis) << c.keys.size() << " " << c.trigger;
    }
    input(world).setAxis("ShipThrottle", 0.25f);
    feed();
    EXPECT_FLOAT_EQ(input(world).getAxis("ShipThrottle"), 0.25f);
    EXPECT_TRUE(table.binds("ShipThrottle", true, true));
}

TEST_F(Bindings, BindingsLeaveOnScreenControlsAlone) {
    // The on-screen button holds FireBullets; idle keys must not release it.
    input(world).setButtonDown("FireBullets");
    input(world).setAxis("Horizontal", 0.7f);
    feed();
    feed();
    EXPECT_TRUE(input(world).getButton("FireBullets"));
    EXPECT_FLOAT_EQ(input(world).getAxis("Horizontal"), 0.7f);
    // A key moves the axis, and letting go zeroes it once.
    devices.keys.insert("a");
    feed();
    EXPECT_FLOAT_EQ(input(world).getAxis("Horizontal"), -1);
    devices.keys.clear();
    feed();
    EXPECT_FLOAT_EQ(input(world).getAxis("Horizontal"), 0);
    input(world).setAxis("Horizontal", 0.3f);
    feed();
    EXPECT_FLOAT_EQ(input(world).getAxis("Horizontal"), 0.3f);
}

TEST_F(Bindings, StickAxesHaveADeadZoneAndMouseAxesScale) {
    struct Case {
        float stick, expected;
    } cases[] = {{0.1f, 0}, {-0.15f, 0}, {0.6f, 0.5f}, {1.0f, 1.0f}, {-1.0f, -1.0f}};
    for (auto c : cases) {
        devices.controllerAxes["leftx"] = c.stick;
        feed();
        EXPECT_NEAR(input(world).getAxis("Horizontal"), c.expected, 1e-5f) << c.stick;
    }
    devices.keys.insert("d");
    devices.controllerAxes["leftx"] = 1;
    feed();
    EXPECT_FLOAT_EQ(input(world).getAxis("Horizontal"), 1);  // clamped
    devices.mouseDelta = {1, 0};
    feed();
    EXPECT_FLOAT_EQ(input(world).getAxis("Mouse X"), 0.5f);
}

TEST_F(Bindings, StickDirectionsWorkAsButtons) {
    ASSERT_TRUE(table.parse(R"({ "buttons": [ { "name": "SteerLeft", "controller": ["leftx-"] },
                                              { "name": "SteerRight", "controller": ["leftx+"] } ] })", "t"));
    struct Case {
        float x;
        bool left, right;
    } cases[] = {{-0.9f, true, false}, {-0.3f, false, false}, {0.0f, false, false}, {0.7f, false, true}};
    for (auto c : cases) {
        devices.controllerAxes["leftx"] = c.x;
        feed();
        EXPECT_EQ(input(world).getButton("SteerLeft"), c.left) << c.x;
        EXPECT_EQ(input(world).getButton("SteerRight"), c.right) << c.x;
    }
}

TEST_F(Bindings, AButtonGoesDownOncePerPressWhateverHoldsIt) {
    devices.keys.insert("m");
    feed();
    feed();
    devices.controllerButtons.insert("y");
    feed();
    devices.keys.clear();
    devices.controllerButtons.clear();
    feed();
    devices.controllerButtons.insert("y");
    feed();
    EXPECT_EQ(presses, 2);
}

TEST_F(Bindings, ABrokenTableIsLoggedAndTheOldOneKept) {
    EXPECT_FALSE(table.parse("{ \"buttons\": [ { \"keys\": [\"j\"] } ] }", "broken.json"));
    EXPECT_FALSE(table.parse("[1, 2", "broken.json"));
    EXPECT_FALSE(table.parse(R"({ "presses": [ { "name": "Pause", "keys": ["p"] } ] })", "broken.json"));
    EXPECT_EQ(logs.count(LogLevel::Warning, "broken.json"), 3);
    devices.keys.insert("j");
    feed();
    EXPECT_TRUE(input(world).getButton("FireBullets"));
}

TEST_F(Bindings, TheShippedTableBindsEveryVirtualInputOfTheGame) {
    InputBindings shipped;
    ASSERT_TRUE(shipped.load(contentRoot() / "input" / "bindings.json"));
    EXPECT_GE(shipped.describe().size(), 7u);
    // Each virtual input answers to a key and to the controller.
    struct Probe {
        const char* name;
        const char* key;
        const char* pad;
        bool axis;
    } probes[] = {{"FireBullets", "j", "rightshoulder", false}, {"FireMissile", "k", "leftshoulder", false},
                  {"Left", "a", "dpleft", false},   {"Right", "d", "dpright", false},
                  {"Mouse X", "c", "rightx", true}, {"Horizontal", "d", "leftx", true},
                  {"Vertical", "w", "lefty", true},    {"Pitch", "up", "lefty", true},
                  {"ThrottleUp", "w", "righttrigger", false}};
    for (auto& p : probes) {
        SCOPED_TRACE(p.name);
        for (int source = 0; source < 2; ++source) {
            DeviceState d;
            if (source == 0) d.keys.insert(p.key);
            else if (p.axis) d.controllerAxes[p.pad] = 1;
            else d.controllerButtons.insert(p.pad);
            shipped.apply(d, input(world));
            step();
            if (p.axis) EXPECT_GT(input(world).getAxis(p.name), 0.5f);
            else EXPECT_TRUE(input(world).getButton(p.name));
            shipped.apply(DeviceState{}, input(world));
            step();
            if (p.axis) EXPECT_EQ(input(world).getAxis(p.name), 0);
            else EXPECT_FALSE(input(world).getButton(p.name));
        }
    }
}

// The aeroplane reads its pitch from "Pitch" and its throttle from "Throttle", "ThrottleUp" and
// "ThrottleDown": no key and no controller input of the shipped table may feed both, or the
// throttle keys would also move the elevator.
TEST_F(Bindings, NoShippedKeyOrControllerInputMovesBothTheAeroplanesPitchAndThrottle) {
    InputBindings shipped;
    ASSERT_TRUE(shipped.load(contentRoot() / "input" / "bindings.json"));
    std::ifstream file(contentRoot() / "input" / "bindings.json");
    const nlohmann::json j = nlohmann::json::parse(file);
    // Every key and controller input the table names, each tried on its own.
    std::set<std::string> keys, pads;
    for (auto& b : j.value("buttons", nlohmann::json::array())) {
        for (auto& k : b.value("keys", nlohmann::json::array())) keys.insert(k.get<std::string>());
        for (auto& k : b.value("controller", nlohmann::json::array())) pads.insert(k.get<std::string>());
    }
    for (auto& a : j.value("axes", nlohmann::json::array())) {
        for (const char* side : {"negative", "positive"})
            for (auto& k : a.value(side, nlohmann::json::array())) keys.insert(k.get<std::string>());
        if (a.contains("controller")) pads.insert(a["controller"].get<std::string>());
    }
    ASSERT_TRUE(keys.count("w") && keys.count("up"));
    int pitching = 0, throttling = 0;
    auto probe = [&](const DeviceState& d, const std::string& what) {
        SCOPED_TRACE(what);
        shipped.apply(d, input(world));
        step();
        const bool pitch = input(world).getAxis("Pitch") != 0;
        const bool throttle = input(world).getAxis("Throttle") != 0 || input(world).getButton("ThrottleUp") ||
                              input(world).getButton("ThrottleDown");
        EXPECT_FALSE(pitch && throttle);
        pitching += pitch;
        throttling += throttle;
        shipped.apply(DeviceState{}, input(world));
        step();
    };
    for (auto& k : keys) {
        DeviceState d;
        d.keys.insert(k);
        probe(d, "key " + k);
    }
    for (auto& pad : pads) {
        for (float v : {-1.0f, 1.0f}) {
            DeviceState d;
            const bool trigger = pad == "lefttrigger" || pad == "righttrigger";
            const bool stick = pad == "leftx" || pad == "lefty" || pad == "rightx" || pad == "righty";
            if (pad.back() == '-' || pad.back() == '+') d.controllerAxes[pad.substr(0, pad.size() - 1)] = v;
            else if (trigger) d.controllerAxes[pad] = std::abs(v);
            else if (stick) d.controllerAxes[pad] = v;
            else d.controllerButtons.insert(pad);
            probe(d, "controller " + pad + (v < 0 ? " -" : " +"));
        }
    }
    EXPECT_GE(pitching, 4) << "Up, Down and both ways of the stick pitch";
    EXPECT_GE(throttling, 4);
}

// Every on-screen control of the gameplay scene and its templates (virtual buttons, joysticks,
// UI buttons and sliders a finger moves, through their shortcuts) answers to a key and to a game
// controller. A UI button without a shortcut is listed by its object name, which no binding has.
// The settings screen and the pause screen's button that opens it are menus for the pointer and
// touch only (no key or controller moves through them yet), so they are not listed.
TEST(ShippedBindings, EveryOnScreenControlHasAKeyAndAControllerBinding) {
    namespace fs = std::filesystem;
    InputBindings shipped;
    ASSERT_TRUE(shipped.load(contentRoot() / "input" / "bindings.json"));
    std::set<std::string> controls;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        if (o.value("name", "") == "PauseSettingsButton" || o.value("template", "") == "ui/settings_panel") return;
        for (auto& c : o.value("components", nlohmann::json::array())) {
            std::string type = c.value("type", "");
            if (type == "VirtualButton") controls.insert(c.value("buttonName", "Fire1"));
            if (type == "Joystick") {
                controls.insert(c.value("horizontalAxisName", "Horizontal"));
                controls.insert(c.value("verticalAxisName", "Vertical"));
            }
            if (type == "Button") controls.insert(c.value("shortcut", o.value("name", "")));
            if (type == "Slider" && c.value("interactable", true))
                controls.insert(c.value("shortcut", o.value("name", "")));
        }
        for (auto& child : o.value("children", nlohmann::json::array())) walk(child);
    };
    std::vector<fs::path> files = {contentRoot() / "scenes" / "GamePlay.json"};
    if (fs::exists(contentRoot() / "templates"))
        for (auto& e : fs::recursive_directory_iterator(contentRoot() / "templates"))
            if (e.path().extension() == ".json" && e.path().parent_path().filename() != "ui") files.push_back(e.path());
    for (auto& f : files) {
        if (!fs::exists(f)) continue;
        std::ifstream in(f);
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) continue;
        for (auto& o : j.value("objects", nlohmann::json::array())) walk(o);
    }
    if (controls.empty()) GTEST_SKIP() << "no gameplay content yet";
    for (auto& name : controls) EXPECT_TRUE(shipped.binds(name, true, true)) << name;
}

}  // namespace
}  // namespace ir
