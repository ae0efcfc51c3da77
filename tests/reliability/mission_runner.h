// A mission played inside the test process, the way the executable plays it headless: the whole
// game registered, the headless engine, optionally the autopilot, the real content and build
// list. Saved progress stays in memory. Used by the missing-reference test and the soak tool.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/autopilot/autopilot.h"
#include "app/engine_setup.h"
#include "platform/log/events.h"
#include "platform/loop/random.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"

namespace ir::reliability {

class MissionRunner {
public:
    explicit MissionRunner(bool autopilot, uint64_t seed = 1) {
        Random::seed(seed);
        ironshift::registerAllClasses();
        ironshift::installEngine(world, ironshift::EngineSetup{true});
        if (autopilot) autopilot::installAutopilot(world);
        loaded = scenes(world) && scenes(world)->loadBuildList(contentRoot() / "build.json");
        sink = addEventSink([this](std::string_view kind, std::string_view text) {
            if (kind == "gameover" && outcome.empty()) outcome = std::string(text.substr(0, text.find(' ')));
        });
    }
    ~MissionRunner() { removeEventSink(sink); }
    MissionRunner(const MissionRunner&) = delete;
    MissionRunner& operator=(const MissionRunner&) = delete;

    // Loads "GamePlay" on `level` now (as the menu would have chosen it). False if refused.
    bool start(int level) {
        outcome.clear();
        prefs().setInt("OpenSelectedLevel", level);
        return loaded && scenes(world)->loadSceneNow("GamePlay");
    }
    // Runs frames of `frame` seconds until `seconds` of game time passed, or (when
    // `stopAtOutcome`) one second after the mission was won or lost.
    void run(double seconds, double frame, bool stopAtOutcome) {
        const double end = world.time().time + seconds;
        double outcomeAt = -1;
        while (world.time().time < end) {
            world.step(frame);
            if (stopAtOutcome && !outcome.empty()) {
                if (outcomeAt < 0) outcomeAt = world.time().time;
                if (world.time().time >= outcomeAt + 1) break;
            }
        }
    }
    // Every object of the scene (active or not), parents before children.
    std::vector<Object*> allObjects() const {
        std::vector<Object*> out;
        std::function<void(Object&)> walk = [&](Object& o) {
            out.push_back(&o);
            for (Transform* t : o.transform().children()) walk(t->object());
        };
        for (Object* r : world.roots())
            if (!r->isTemplate()) walk(*r);
        return out;
    }

    World world;
    bool loaded = false;
    std::string outcome;  // "win", "lose" or empty

private:
    int sink = -1;
};

// "/Root/Child/Leaf" of an object.
inline std::string pathOf(const Object& o) {
    std::string path;
    for (const Transform* t = &o.transform(); t; t = t->parent()) path = "/" + t->object().name() + path;
    return path;
}

}  // namespace ir::reliability
