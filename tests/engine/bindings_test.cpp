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

// Actions of a small table: "jump" (robot) and "handbrake" (car) share Space, as the game's
// do; Return is a fixed key of the menus, P of the pause everywhere.
const char* kActionTable = R"({
  "buttons": [ { "name": "Jump", "keys": ["space"], "controller": ["a"], "in": ["robot"] },
               { "name": "Handbrake", "keys": ["space"], "controller": ["b"], "in": ["car"] },
               { "name": "FireBullets", "keys": ["j"], "controller": ["rightshoulder"], "in": ["robot"] },
               { "name": "Accelerate", "keys": ["w", "up"], "controller": ["righttrigger"], "in": ["car"] },
               { "name": "DialogOk", "keys": ["return"], "controller": ["a"], "in": ["menu"] },
               { "name": "Pause", "keys": ["escape", "p"], "controller": ["start"] } ],
  "axes": [ { "name": "Vertical", "negative": ["s"], "positive": ["w", "up"], "controller": "lefty", "in": ["robot"] } ],
  "actions": [ { "name": "jump", "key": "space", "controller": "a", "controls": ["Jump"] },
               { "name": "handbrake", "key": "space", "controller": "b", "controls": ["Handbrake"] },
               { "name": "fire", "key": "j", "controller": "rightshoulder", "controls": ["FireBullets"] },
               { "name": "forward", "key": "w", "controller": "righttrigger", "controls": ["Accelerate", "Vertical+"] } ]
})";

// Each case starts from the table as loaded: a key taken by another action where both are used
// is swapped, one a fixed control keeps there is refused, and Space may do two things in two
// places as it did before.
TEST_F(Bindings, RebindingSwapsWithAnotherActionAndRefusesAFixedKey) {
    using O = Rebinding::Outcome;
    struct Case {
        const char* action;
        InputDevice device;
        const char* input;
        O outcome;
        const char* other;
        std::vector<std::pair<const char*, const char*>> after;  // action, its key or button now
    } cases[] = {
        {"fire", InputDevice::Key, "k", O::Bound, "", {{"fire", "k"}}},
        {"fire", InputDevice::Key, "space", O::Swapped, "jump", {{"fire", "space"}, {"jump", "j"}, {"handbrake", "space"}}},
        {"handbrake", InputDevice::Key, "j", O::Bound, "", {{"handbrake", "j"}, {"fire", "j"}}},
        {"fire", InputDevice::Key, "p", O::Refused, "Pause", {{"fire", "j"}}},
        {"forward", InputDevice::Key, "return", O::Bound, "", {{"forward", "return"}}},
        {"forward", InputDevice::Key, "s", O::Refused, "Vertical-", {{"forward", "w"}}},
        {"fire", InputDevice::Controller, "a", O::Swapped, "jump", {{"fire", "a"}, {"jump", "rightshoulder"}}},
        {"fire", InputDevice::Key, "no such key", O::Unknown, "", {{"fire", "j"}}},
        {"nobody", InputDevice::Key, "k", O::Unknown, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.input);
        ASSERT_TRUE(table.parse(kActionTable, "actions"));
        const Rebinding r = table.rebind(c.action, c.device, c.input);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.other, c.other);
        for (auto& [action, now] : c.after) EXPECT_EQ(table.action(action)->input(c.device), now) << action;
    }
}

TEST_F(Bindings, PlayAnswersTheReboundKeyAndResetPutsTheTableBack) {
    ASSERT_TRUE(table.parse(kActionTable, "actions"));
    auto holds = [&](const char* key, const char* button) {
        devices = DeviceState{};
        devices.keys.insert(key);
        feed();
        const bool held = input(world).getButton(button);
        devices = DeviceState{};
        feed();
        return held;
    };
    ASSERT_EQ(table.rebind("forward", InputDevice::Key, "g").outcome, Rebinding::Outcome::Bound);
    EXPECT_TRUE(holds("g", "Accelerate"));
    EXPECT_FALSE(holds("w", "Accelerate"));
    EXPECT_TRUE(holds("up", "Accelerate")) << "the arrow it also had stays";
    devices.keys = {"g"};
    feed();
    EXPECT_FLOAT_EQ(input(world).getAxis("Vertical"), 1) << "every control of the action follows";
    ASSERT_EQ(table.rebind("fire", InputDevice::Key, "space").outcome, Rebinding::Outcome::Swapped);
    EXPECT_TRUE(holds("space", "FireBullets"));
    EXPECT_TRUE(holds("j", "Jump"));
    EXPECT_TRUE(holds("space", "Handbrake"));

    table.resetActions();
    EXPECT_EQ(table.action("forward")->key, "w");
    EXPECT_EQ(table.action("jump")->key, "space");
    EXPECT_TRUE(holds("w", "Accelerate"));
    EXPECT_FALSE(holds("g", "Accelerate"));
    EXPECT_TRUE(holds("j", "FireBullets"));
}

// The shipped actions load, and none starts on a key or button that another action used in the
// same place has: moving it to a free key and back again swaps with nobody. An action that names
// a key its controls lack, or a control that does not exist, fails the table.
TEST_F(Bindings, TheShippedActionsStartWithoutSharedKeys) {
    InputBindings shipped;
    ASSERT_TRUE(shipped.load(contentRoot() / "input" / "bindings.json"));
    ASSERT_GE(shipped.actions().size(), 10u);
    std::vector<std::string> names;
    for (const BindingAction& a : shipped.actions()) names.push_back(a.name);
    for (const std::string& name : names)
        for (auto [d, spare] : {std::pair{InputDevice::Key, "f9"}, std::pair{InputDevice::Controller, "paddle1"}}) {
            const std::string was = shipped.action(name)->input(d);
            if (was.empty()) continue;
            SCOPED_TRACE(name + " " + was);
            EXPECT_EQ(shipped.rebind(name, d, spare).outcome, Rebinding::Outcome::Bound);
            EXPECT_EQ(shipped.rebind(name, d, was).outcome, Rebinding::Outcome::Bound);
        }
    EXPECT_FALSE(table.parse(R"({ "buttons": [ { "name": "Jump", "keys": ["space"] } ],
                                 "actions": [ { "name": "jump", "key": "k", "controls": ["Jump"] } ] })", "t"));
    EXPECT_FALSE(table.parse(R"({ "buttons": [ { "name": "Jump", "keys": ["space"] } ],
                                 "actions": [ { "name": "jump", "key": "space", "controls": ["Jmp"] } ] })", "t"));
    devices.keys.insert("j");
    feed();
    EXPECT_TRUE(input(world).getButton("FireBullets")) << "the table before the bad ones is kept";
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
// controller. A UI button without a shortcut is listed by its object name, which no binding has,
// unless it sits on a screen that keys move through (a KeyNavigation: the settings screen, the
// pause screen); then the menu keys it answers to are listed.
TEST(ShippedBindings, EveryOnScreenControlHasAKeyAndAControllerBinding) {
    namespace fs = std::filesystem;
    InputBindings shipped;
    ASSERT_TRUE(shipped.load(contentRoot() / "input" / "bindings.json"));
    std::set<std::string> controls;
    std::function<void(const nlohmann::json&, bool)> walk = [&](const nlohmann::json& o, bool navigated) {
        for (auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "KeyNavigation") {
                navigated = true;
                for (const char* b : {"MenuUp", "MenuDown", "MenuLeft", "MenuRight", "MenuConfirm", "MenuBack"})
                    controls.insert(b);
            }
        for (auto& c : o.value("components", nlohmann::json::array())) {
            std::string type = c.value("type", "");
            if (type == "VirtualButton") controls.insert(c.value("buttonName", "Fire1"));
            if (type == "Joystick") {
                controls.insert(c.value("horizontalAxisName", "Horizontal"));
                controls.insert(c.value("verticalAxisName", "Vertical"));
            }
            if (type == "Button" && (c.contains("shortcut") || !navigated))
                controls.insert(c.value("shortcut", o.value("name", "")));
            if (type == "Slider" && c.value("interactable", true) && (c.contains("shortcut") || !navigated))
                controls.insert(c.value("shortcut", o.value("name", "")));
        }
        for (auto& child : o.value("children", nlohmann::json::array())) walk(child, navigated);
    };
    std::vector<fs::path> files = {contentRoot() / "scenes" / "GamePlay.json"};
    if (fs::exists(contentRoot() / "templates"))
        for (auto& e : fs::recursive_directory_iterator(contentRoot() / "templates"))
            if (e.path().extension() == ".json") files.push_back(e.path());
    for (auto& f : files) {
        if (!fs::exists(f)) continue;
        std::ifstream in(f);
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded()) continue;
        for (auto& o : j.value("objects", nlohmann::json::array())) walk(o, false);
    }
    if (controls.empty()) GTEST_SKIP() << "no gameplay content yet";
    for (auto& name : controls) EXPECT_TRUE(shipped.binds(name, true, true)) << name;
}

}  // namespace
}  // namespace ir
