// A world with the whole game registered and the headless engine installed, over the real
// content folder and its build list, with the saved progress cleared and a loopback host layer.
#pragma once
#include <filesystem>
#include <string>

#include "app/engine_setup.h"
#include "host/send_msg_android_util.h"
#include "platform/services/host_bridge.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
using namespace ::host;

class ContentTest : public WorldTest {
protected:
    explicit ContentTest(bool headless = true) {
        ironshift::registerAllClasses();
        ironshift::installEngine(world, ironshift::EngineSetup{headless});
        sm = scenes(world);
        prefs().deleteAll();
        // A host layer that accepts the reporter's class, as on a phone.
        SendMsgAndroidUtil::resetForTests();
        setHostBridge(std::make_shared<LoopbackHostBridge>(std::vector<std::string>{SendMsgAndroidUtil::JavaClassStr}));
        loaded = sm && sm->loadBuildList(contentRoot() / "build.json");
    }
    ~ContentTest() override {
        setHostBridge(nullptr);
        SendMsgAndroidUtil::resetForTests();
        prefs().deleteAll();
    }

    // Loads a scene of the build list now and runs its first frame (Start).
    bool openScene(const std::string& name) {
        if (!loaded || !sm->loadSceneNow(name)) return false;
        step();
        return true;
    }
    Object* at(const std::string& path) const;
    // Lets the mission's briefing show, then closes it as a player does (its OK button): play
    // starts and the avatar's controls come on.
    void closeBriefing() {
        runFor(5);
        Object* ok = at("/HUD/MissionDialog/MissionOk");
        ASSERT_NE(ok, nullptr);
        ok->getComponent<Button>()->press();
        step(5);
    }
    // The gameplay scene on one level, its briefing closed.
    void openMission(int level) {
        prefs().setInt("OpenSelectedLevel", level);
        ASSERT_TRUE(openScene("GamePlay"));
        closeBriefing();
    }

    SceneManager* sm = nullptr;
    bool loaded = false;
};

// The object at "/Root/Child/Leaf" among the live objects (nullptr if none).
inline Object* findPath(World& world, const std::string& path) {
    size_t start = 1;
    Object* cur = nullptr;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start, end - start);
        Object* next = nullptr;
        if (!cur) {
            for (Object* r : world.roots())
                if (r->name() == name) next = r;
        } else {
            for (Transform* t : cur->transform().children())
                if (t->object().name() == name) next = &t->object();
        }
        if (!next) return nullptr;
        cur = next;
        start = end + 1;
    }
    return cur;
}

inline Object* ContentTest::at(const std::string& path) const { return findPath(const_cast<World&>(world), path); }

}  // namespace ir::test
