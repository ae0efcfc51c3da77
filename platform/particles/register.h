// Registration of the particle classes (ParticleSystem) and the particle subsystem.
#pragma once
#include "platform/particles/particles.h"

namespace ir {

// Makes ParticleSystem nameable in scene files.
void registerParticlesClasses();
// Adds the ParticleSimulation to the world if it has none; returns it. Install it after the
// physics so that particle collisions see the bodies of the same frame.
ParticleSimulation& installParticles(World& world);

}  // namespace ir
