// A world with the front end, host bridge, UI, animation, audio (null device) and services
// installed, a loopback host layer, the saved progress cleared, and a scene manager over a
// content folder of the test's own.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include "frontend/register.h"
#include "host/register.h"
#include "platform/anim/anim.h"
#include "platform/anim/register.h"
#include "platform/audio/audio.h"
#include "platform/audio/register.h"
#include "platform/scene/scene.h"
#include "platform/services/host_bridge.h"
#include "platform/services/main_thread.h"
#include "platform/services/register.h"
#include "platform/store/store.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"
#include "tests/host/host_fixture.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
using namespace ::frontend;
using namespace ::host;

class FrontendTest : public WorldTest {
protected:
    FrontendTest() {
        registerUiClasses();
        registerAnimClasses();
        registerAudioClasses();
        registerHostClasses();
        registerFrontendClasses();
        installUi(world);
        installAnim(world);
        installAudio(world, AudioBackendKind::Null);
        installServices(world);
        host = connectLoopbackHost();
        runMainThreadTasks();
        prefs().deleteAll();

        root = std::filesystem::temp_directory_path() /
               ("ironshift-frontend-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "scenes");
        previousRoot = contentRoot();
        setContentRoot(root);
        sm = &world.addSubsystem(std::make_unique<SceneManager>(world));
    }
    ~FrontendTest() override {
        runMainThreadTasks();
        disconnectHost();
        prefs().deleteAll();
        setContentRoot(previousRoot);
        std::filesystem::remove_all(root);
    }

    // A scene file in the test's content folder, listed in the build list in call order.
    void addScene(const std::string& name, const std::string& json) {
        std::ofstream(root / "scenes" / (name + ".json")) << json;
        build.push_back({name, "scenes/" + name + ".json"});
        sm->setBuildList(build);
    }
    static std::string emptyScene() { return R"({"objects": []})"; }

    // A dormant object under `parent` (the caller sets fields, then brings the root to life).
    Object& dormant(const std::string& name, Object* parent = nullptr) {
        return world.createDormantObject(name, parent ? &parent->transform() : nullptr);
    }

    std::shared_ptr<LoopbackHostBridge> host;
    std::filesystem::path root, previousRoot;
    SceneManager* sm = nullptr;
    std::vector<BuildEntry> build;
};

}  // namespace ir::test
