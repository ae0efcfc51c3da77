// A small gameplay world built in code for the avatar, objective and combat tests: the engine
// subsystems (headless audio), a mission director with its screens and timer on one object, a
// level record with a few objective markers, and helpers for bodies, trigger volumes and
// templates. The director is kept from running its own start-up (it would look for a whole
// level container), so each test sets up just the director state it needs.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "avatars/register.h"
#include "core/kit.h"
#include "combat/register.h"
#include "core/game_manager.h"
#include "core/level_timer.h"
#include "core/register.h"
#include "objectives/register.h"
#include "platform/anim/anim.h"
#include "platform/anim/register.h"
#include "platform/audio/audio.h"
#include "platform/audio/register.h"
#include "platform/loop/random.h"
#include "platform/nav/nav.h"
#include "platform/nav/register.h"
#include "platform/particles/particles.h"
#include "platform/particles/register.h"
#include "platform/physics/physics.h"
#include "platform/physics/register.h"
#include "platform/store/store.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/minimap.h"
#include "platform/vehicles/register.h"
#include "screens/register.h"
#include "screens/ui_manager.h"
#include "tests/support/world_fixture.h"

namespace game_test {

using namespace ir;

class GameTest : public ir::test::WorldTest {
protected:
    GameTest() {
        registerPhysicsClasses();
        registerAnimClasses();
        registerAudioClasses();
        registerParticlesClasses();
        registerUiClasses();
        registerVehiclesClasses();
        registerNavClasses();
        registerCoreClasses();
        registerScreensClasses();
        registerCombatClasses();
        registerAvatarsClasses();
        registerObjectivesClasses();
        installPhysics(world);
        installAnim(world);
        installAudio(world, AudioBackendKind::Null);
        installParticles(world);
        prefs().deleteAll();
        Random::seed(7);
        makeDirector();
    }
    ~GameTest() override {
        prefs().deleteAll();
        world.setTimeScale(1);
    }

    core::GameManager& gm() { return *core::GameManager::instance; }

    // --- bodies and volumes ------------------------------------------------------------------
    Object& object(std::string name, glm::vec3 pos = {0, 0, 0}, std::string tag = "Untagged",
                   Transform* parent = nullptr) {
        Object& o = world.createObject(std::move(name), parent);
        o.setTag(std::move(tag));
        o.transform().setPosition(pos);
        return o;
    }
    // A dynamic body without gravity (or kinematic) with one box collider.
    Rigidbody& body(Object& o, glm::vec3 size = {1, 1, 1}, bool kinematic = false) {
        auto& box = o.addComponent<BoxCollider>();
        box.size = size;
        auto& rb = o.addComponent<Rigidbody>();
        rb.useGravity = false;
        rb.isKinematic = kinematic;
        return rb;
    }
    BoxCollider& wall(Object& o, glm::vec3 size = {1, 1, 1}) {
        auto& box = o.addComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    BoxCollider& volume(Object& o, glm::vec3 size = {2, 2, 2}) {
        auto& box = wall(o, size);
        box.isTrigger = true;
        return box;
    }
    // A template built by `fill`, kept outside the scene.
    Object& makeTemplate(std::string name, const std::function<void(Object&)>& fill) {
        Object& t = world.createDormantObject(std::move(name));
        fill(t);
        world.makeTemplate(t);
        return t;
    }
    Object& effectTemplate(std::string name = "Explosion") {
        return makeTemplate(std::move(name), [](Object&) {});
    }
    // Live objects named `name` (spawned copies keep the template's name).
    int count(std::string_view name) {
        int n = 0;
        world.forEachActive([&](Object& o) { n += o.name() == name; });
        return n;
    }
    Object* find(std::string_view name) { return world.find(name); }

    // A slider on its own object, e.g. an enemy's health bar.
    Slider& slider(std::string name, float max = 100) {
        Object& o = object(std::move(name));
        auto& s = o.addComponent<Slider>();
        s.minValue = -1000;
        s.maxValue = max;
        return s;
    }

    // An animator whose controller declares `params` ({name, type}: "bool", "float",
    // "trigger"). Each trigger leads from any state to a state of its own name, so a fired
    // trigger shows as the current state after the next animation phase; layer 1 exists for
    // the aiming weight.
    Animator& animator(Object& o, std::initializer_list<std::pair<const char*, const char*>> params) {
        Json j;
        j["parameters"] = Json::array();
        Json states = Json::array({Json{{"name", "Idle"}}});
        Json transitions = Json::array();
        for (auto& [name, type] : params) {
            j["parameters"].push_back({{"name", name}, {"type", type}});
            if (std::string(type) != "trigger") continue;
            states.push_back({{"name", name}});
            transitions.push_back({{"from", "Any"}, {"to", name}, {"conditions", Json::array({Json{{"param", name}}})}});
        }
        j["layers"] = Json::array(
            {Json{{"name", "Base"}, {"defaultState", "Idle"}, {"states", states}, {"transitions", transitions}},
             Json{{"name", "Upper"}, {"weight", 0}, {"defaultState", "Idle"},
                  {"states", Json::array({Json{{"name", "Idle"}}})}}});
        auto& a = o.addComponent<Animator>();
        a.setController(AnimatorController::fromJson(j, "test controller"));
        return a;
    }
    static bool triggered(const Animator& a, const char* name) {
        return a.isInState(name) || a.nextStateName() == name;
    }

    // --- the mission -------------------------------------------------------------------------
    // Gives the level `n` objective markers (inactive, as the director expects) and makes the
    // first current.
    void objectives(int n) {
        auto& stats = level->getComponent<core::LevelStats>()->objectives;
        stats.clear();
        gm().objectives.clear();
        for (int i = 0; i < n; ++i) {
            Object& m = object("Objective" + std::to_string(i), {0, 0, 100.0f * float(i + 1)}, "Untagged",
                               &level->transform());
            m.setActive(i == 0);
            stats.push_back(&m);
            gm().objectives.push_back(&m);
        }
        gm().activeObjective = stats.front();
    }
    int lossesReported() {
        return int(events.texts("gameover").size()) + logs.count(LogLevel::Warning, "loss report ignored");
    }

    Object* director = nullptr;
    Object* level = nullptr;

private:
    // An on-screen joystick: its own image and its knob's.
    Object& joystick(std::string name) {
        Object& j = object(std::move(name));
        j.addComponent<Image>();
        object("Knob", {0, 0, 0}, "Untagged", &j.transform()).addComponent<Image>();
        return j;
    }
    void makeDirector() {
        director = &object("Director");
        auto& manager = director->addComponent<core::GameManager>();
        manager.setEnabled(false);  // its start-up would activate a whole level container
        auto& ui = director->addComponent<screens::UIManager>();
        ui.setEnabled(false);
        auto& timer = director->addComponent<core::LevelTimer>();
        timer.setEnabled(false);
        manager.uiMan = &ui;
        manager.TimerScript = &timer;
        level = &object("Level");
        manager.levelStats = &level->addComponent<core::LevelStats>();
        Object& health = object("HealthSlider");
        health.addComponent<Slider>().maxValue = 100;
        manager.HealthSlider = &health;
        manager.playerHealth = 100;
        manager.robotJoystick = &joystick("RobotJoystick");
        manager.planeJoystick = &joystick("PlaneJoystick");
        manager.playStarted = true;  // the scenes of these tests are in play from their first frame
        objectives(3);
    }
};

}  // namespace game_test
