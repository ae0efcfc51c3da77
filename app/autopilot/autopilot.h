// The autopilot (--autopilot): plays the current mission the way a player does. Each frame it
// reads the mission director's state (active objective, active vehicle, level record), presses
// the dialogs' OK buttons and the transformation buttons when they show, and lets the skill for
// the active vehicle's kind steer towards the objective through the virtual input (the names the
// on-screen controls feed). Route hints in the level ("AutopilotRoutes/Route<i>") give the
// points to pass on the way to objective i. See README.md beside this file.
#pragma once
#include <memory>
#include <vector>

#include "app/autopilot/route.h"
#include "app/autopilot/skill.h"
#include "platform/loop/world.h"

namespace autopilot {

class Autopilot : public ir::Subsystem {
public:
    explicit Autopilot(ir::World& world);
    ~Autopilot() override;
    void beginFrame() override;
    void sceneChanged() override;

private:
    void pressDialogs(core::GameManager& gm);
    bool pressTransformButtons(core::GameManager& gm);
    Skill* skillFor(const ir::Object& vehicle);
    void releaseAll();

    ir::World& m_world;
    std::vector<std::unique_ptr<Skill>> m_skills;
    Skill* m_current = nullptr;
    Route m_route;
    double m_dialogSeen = -1;  // game time the open dialog's text last changed
    size_t m_typed = 0;        // characters it showed then
    bool m_finished = false;
};

// Adds the autopilot to the world (after the engine's subsystems).
void installAutopilot(ir::World& world);

}  // namespace autopilot
