// The particle subsystem: steps every running ParticleSystem after the after-frame callbacks,
// then sends the step's collision messages once every system has moved.
#include <algorithm>

#include "platform/particles/register.h"

namespace ir {

ParticleSimulation::ParticleSimulation(World& world) : m_world(world) {}
ParticleSimulation::~ParticleSimulation() = default;

// A handle that is already listed is not added again, so a system registered twice is still
// stepped once per frame.
void ParticleSimulation::add(ParticleSystem& s) {
    Handle<ParticleSystem> h(&s);
    if (std::find(m_systems.begin(), m_systems.end(), h) == m_systems.end()) m_systems.push_back(h);
}

// Dead handles go out in the same sweep as `s`, so the list never needs an exact match to be
// cleaned.
void ParticleSimulation::remove(ParticleSystem& s) {
    ParticleSystem* p = &s;
    m_systems.erase(std::remove_if(m_systems.begin(), m_systems.end(),
                                   [p](const Handle<ParticleSystem>& h) { return !h || h.get() == p; }),
                    m_systems.end());
}

void ParticleSimulation::lateFrame(float dt) {
    // Snapshots: collision callbacks may play, stop, create or destroy systems.
    const std::vector<Handle<ParticleSystem>> systems = m_systems;
    // Each handle is resolved again right before use, in this loop and the next, because a step or
    // callback earlier in the frame may have destroyed or disabled that system. Systems added
    // meanwhile are not in the snapshot and wait for the next frame.
    for (auto& h : systems)
        if (ParticleSystem* s = h.get(); s && s->isActiveAndEnabled())
            m_world.guarded(*s, "particle step", [&] { s->simulate(dt); });
    for (auto& h : systems)
        if (ParticleSystem* s = h.get(); s && s->isActiveAndEnabled())
            m_world.guarded(*s, "particle messages", [&] { s->sendCollisionMessages(); });
    // Drops destroyed systems only; a disabled one keeps its place and is stepped again once
    // enabled.
    m_systems.erase(std::remove_if(m_systems.begin(), m_systems.end(),
                                   [](const Handle<ParticleSystem>& h) { return !h; }),
                    m_systems.end());
}

void ParticleSimulation::sceneChanged() {
    m_systems.erase(std::remove_if(m_systems.begin(), m_systems.end(),
                                   [](const Handle<ParticleSystem>& h) { return !h; }),
                    m_systems.end());
}

ParticleSimulation* particles(World& world) { return world.subsystem<ParticleSimulation>(); }

void registerParticlesClasses() { registerClass<ParticleSystem>(); }

// Can be called repeatedly: the class is registered each time, but an existing subsystem is
// returned, with its list and creation counter intact.
ParticleSimulation& installParticles(World& world) {
    registerParticlesClasses();
    if (auto* s = world.subsystem<ParticleSimulation>()) return *s;
    return world.addSubsystem(std::make_unique<ParticleSimulation>(world));
}

}  // namespace ir
