// A world with the engine subsystems the gameplay scene needs (headless audio), every class the
// test scenes name, a fresh saved-progress store and the test build list, in which "GamePlay"
// is content/test/gameplay_test.json: three tiny levels played through the real frame loop.
#pragma once
#include <chrono>
#include <memory>
#include <thread>
#include <string>

#include "core/game_manager.h"
#include "core/level_timer.h"
#include "core/register.h"
#include "host/register.h"
#include "host/send_msg_android_util.h"
#include "platform/anim/register.h"
#include "platform/audio/register.h"
#include "platform/physics/register.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/register.h"
#include "screens/register.h"
#include "screens/ui_manager.h"
#include "tests/core/avatar_stand_ins.h"
#include "tests/support/world_fixture.h"

namespace mission_test {
using host::SendMsgAndroidUtil;

class MissionTest : public ir::test::WorldTest {
protected:
    MissionTest() {
        ir::registerPhysicsClasses();
        ir::registerAnimClasses();
        ir::registerAudioClasses();
        ir::registerUiClasses();
        ir::registerVehiclesClasses();
        registerHostClasses();
        registerCoreClasses();
        registerScreensClasses();
        stand_ins::registerStandIns();
        ir::installPhysics(world);
        ir::installAnim(world);
        ir::installAudio(world, ir::AudioBackendKind::Null);
        ir::installUi(world);
        sceneManager = &world.addSubsystem(std::make_unique<ir::SceneManager>(world));
        sceneManager->loadBuildList(ir::contentRoot() / "test/build.json");
        ir::prefs().deleteAll();
        SendMsgAndroidUtil::resetForTests();
    }
    ~MissionTest() override {
        ir::prefs().deleteAll();
        world.setTimeScale(1);
    }

    // Loads the test gameplay scene with `level` as the saved level and runs its first frame
    // (every Start, so the briefing is open).
    void openLevel(int level) {
        ir::prefs().setInt("OpenSelectedLevel", level);
        ASSERT_TRUE(sceneManager->loadSceneNow("GamePlay"));
        step();
    }
    // Presses a scene button as a finger would (its bound calls run); false if it took no press.
    bool press(std::string_view buttonName) { return named(buttonName).getComponent<ir::Button>()->press(); }
    // Confirms the briefing through its buttons (story first where there is one) and runs one
    // frame so the camera switch, which happens on a later frame, has run.
    void startPlay() {
        if (ui().StartingStory->activeSelf()) {
            EXPECT_TRUE(press("StoryOk"));
        }
        EXPECT_TRUE(press("MissionOk"));
        step();
    }
    // Runs frames until the scaled clock reaches `t` (an absolute game time).
    void runUntil(double t) {
        while (world.time().time < t) step();
    }
    // Runs frames until a background scene load has replaced the scene and the new scene has
    // had its first frame. The parse runs on a worker thread, so this waits in real time too.
    bool runUntilSceneLoaded() {
        size_t before = events.texts("scene").size();
        for (int i = 0; i < 2000 && events.texts("scene").size() == before; ++i) {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        step();
        return events.texts("scene").size() > before;
    }
    // The protocol every objective trigger follows.
    void report() {
        gm().updateOnce = true;
        gm().updateObjective();
    }

    core::GameManager& gm() { return *core::GameManager::instance; }
    screens::UIManager& ui() { return *screens::UIManager::of(gm()); }
    core::LevelTimer& timer() { return *gm().TimerScript; }

    // Any object of the loaded scene by its id-free path, e.g. "Levels/L0/L0_robot" by names:
    // looks through inactive objects too.
    ir::Object& named(std::string_view name) {
        for (ir::Object* root : world.roots())
            if (ir::Object* o = findIn(*root, name)) return *o;
        throw std::runtime_error("no object named " + std::string(name));
    }
    static ir::Object* findIn(ir::Object& o, std::string_view name) {
        if (o.name() == name) return &o;
        for (ir::Transform* c : o.transform().children())
            if (ir::Object* f = findIn(c->object(), name)) return f;
        return nullptr;
    }
    ir::Object& level(int i) { return named("Levels").transform().child(i).object(); }
    ir::Object& levelChild(int i, std::string_view name) {
        ir::Object* o = findIn(level(i), name);
        if (!o) throw std::runtime_error("level has no " + std::string(name));
        return *o;
    }
    int activeCameras() {
        int n = 0;
        for (const char* cam : {"carCam", "shipCam", "robotCam", "planeCam"}) n += named(cam).activeSelf();
        return n;
    }

    ir::SceneManager* sceneManager = nullptr;
};

}  // namespace mission_test
