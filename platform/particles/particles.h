// Particle systems: emission over time and in bursts, lifetime, speed, size, gravity, colour and
// size over life, local or world simulation space, and collision with the physics world. The
// ParticleSimulation subsystem steps every playing system once per frame after the after-frame
// callbacks (lateFrame), on the scaled clock, so a paused game freezes particles. Each particle
// moves along a straight segment per step and asks the physics layer for the first solid on it
// (Physics::sweepPoint); after the step, every system that hit something sends one
// onParticleCollision per hit object to its own object's behaviours (with the hit object) and to
// the hit object's behaviours (with the system's object); getCollisionEvents lists the hits.
//
// Scene fields (all optional):
//   { "type": "ParticleSystem", "duration": 5, "loop": true, "playOnAwake": true,
//     "startLifetime": 2, "startSpeed": 10, "startSize": 0.1, "startColor": [1,1,0,1],
//     "gravityModifier": 0, "simulationSpace": 1, "maxParticles": 1000, "randomSeed": 7,
//     "emission": { "rateOverTime": 20, "rateOverDistance": 0, "bursts": [ { "time": 0, "count": 30 } ] },
//     "shape": { "shape": 0, "angle": 5, "radius": 0 },
//     "colorOverLifetime": [ { "time": 0, "color": [1,1,1,1] }, { "time": 1, "color": [1,1,1,0] } ],
//     "sizeOverLifetime": [ { "time": 0, "size": 1 }, { "time": 1, "size": 0 } ],
//     "collision": { "enabled": true, "collidesWith": -1, "bounce": 0,
//                    "lifetimeLoss": 1, "sendCollisionMessages": true } }
#pragma once
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "platform/loop/world.h"
#include "platform/object/reflect.h"

namespace ir {

class Collider;

enum class SimulationSpace { Local = 0, World = 1 };
enum class EmitShape { Cone = 0, Sphere = 1, Point = 2 };  // cone and point emit along local +z

struct ParticleBurst {
    float time = 0;   // seconds into each cycle of the system's duration
    int count = 10;
    int cycles = 1;   // how many times the burst repeats per duration (0: every interval)
    float interval = 0.01f;
    static void reflect(Reflector<ParticleBurst>& r);
};

struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;  // particles per second
    // Particles per metre the emitter travels in the world (dust behind wheels and feet: none
    // while standing still). A jump of more than 50 m in one step is a teleport and emits none.
    float rateOverDistance = 0;
    std::vector<ParticleBurst> bursts;
    static void reflect(Reflector<EmissionModule>& r);
};

struct ShapeModule {
    EmitShape shape = EmitShape::Cone;
    float angle = 25;   // cone half-angle, degrees
    float radius = 1;   // cone base / sphere radius, metres (0 emits from the centre)
    static void reflect(Reflector<ShapeModule>& r);
};

struct ColorKey {
    float time = 0;  // 0..1 of the particle's life
    Color color;
    static void reflect(Reflector<ColorKey>& r);
};
struct SizeKey {
    float time = 0;
    float size = 1;  // multiplies startSize
    static void reflect(Reflector<SizeKey>& r);
};

struct CollisionModule {
    bool enabled = false;
    int collidesWith = -1;    // layer mask (bit 1 << layer); -1 is every layer
    float bounce = 1;         // share of the normal speed kept on a hit (0 stops it dead)
    float dampen = 0;         // share of the speed lost on a hit
    float lifetimeLoss = 0;   // share of the particle's total life lost per hit (1 kills it)
    bool sendCollisionMessages = true;
    static void reflect(Reflector<CollisionModule>& r);
};

struct Particle {
    glm::vec3 position{0};  // in the simulation space (local to the system, or world)
    glm::vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    Color startColor;
};

// One hit of one particle in the last step.
struct ParticleCollisionEvent {
    glm::vec3 intersection{0};  // world space
    glm::vec3 normal{0};        // world space, the surface's
    glm::vec3 velocity{0};      // world space, of the particle as it hit
    Handle<Collider> collider;
    Handle<Object> object;      // the collider's object
};

class ParticleSystem : public Behaviour {
    IR_COMPONENT(ParticleSystem)
public:
    ParticleSystem();
    ~ParticleSystem() override;

    float duration = 5;        // seconds per emission cycle
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5;   // seconds
    float startSpeed = 5;      // metres per second
    float startSize = 1;
    Color startColor;
    float gravityModifier = 0; // multiplies the physics gravity (0 without physics: none)
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    int randomSeed = 0;        // 0: a seed from the system's creation order (still deterministic)
    EmissionModule emission;
    ShapeModule shape;
    std::vector<ColorKey> colorOverLifetime;  // empty: constant
    std::vector<SizeKey> sizeOverLifetime;    // empty: constant
    CollisionModule collision;

    // Play starts emitting (and restarts a cycle) unless already playing. Stop ends emission at
    // once; living particles play out (stopAndClear removes them). isPlaying is true while the
    // system emits, and for a finished non-looping cycle until its last particle dies.
    void play();
    void stop();
    void stopAndClear();
    void clear();
    void pause();
    bool isPlaying() const;
    bool isEmitting() const { return m_emitting; }
    bool isPaused() const { return m_paused; }
    bool isAlive() const { return !m_particles.empty() || m_emitting; }
    // Emits `count` particles now (whether or not playing).
    void emit(int count);

    int particleCount() const { return int(m_particles.size()); }
    const std::vector<Particle>& particles() const { return m_particles; }
    glm::vec3 worldPosition(const Particle& p) const;
    Color currentColor(const Particle& p) const;
    float currentSize(const Particle& p) const;
    float time() const { return m_cycleTime; }  // seconds into the current cycle

    // The hits of the last step against `other`, the hit object a message named. A hit object
    // that received a message asks the system with the object it was given (the system's own):
    // that returns every hit of the step. Fills `out` (cleared first) and returns the count.
    int getCollisionEvents(const Object& other, std::vector<ParticleCollisionEvent>& out) const;
    const std::vector<ParticleCollisionEvent>& lastStepCollisions() const { return m_hits; }

    // Advances by `dt` scaled seconds; the ParticleSimulation calls this, then sendMessages().
    void simulate(float dt);
    void sendCollisionMessages();

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflector<ParticleSystem>& r);

private:
    void emitOne();
    void runEmission(float from, float to);
    void runDistanceEmission();
    void moveParticles(float dt);
    uint32_t seed() const;

    std::vector<Particle> m_particles;
    std::vector<ParticleCollisionEvent> m_hits;
    std::mt19937 m_rng;
    bool m_seeded = false;
    bool m_emitting = false;
    bool m_paused = false;
    bool m_finishedCycle = false;
    float m_cycleTime = 0;
    float m_emitCarry = 0;
    float m_distanceCarry = 0;
    glm::vec3 m_lastPosition{0};
    bool m_hasLastPosition = false;
    uint32_t m_creationIndex = 0;
};

class ParticleSimulation : public Subsystem {
public:
    explicit ParticleSimulation(World& world);
    ~ParticleSimulation() override;
    void lateFrame(float dt) override;
    void sceneChanged() override;

    void add(ParticleSystem& s);
    void remove(ParticleSystem& s);
    uint32_t nextCreationIndex() { return ++m_created; }
    size_t systemCount() const { return m_systems.size(); }

private:
    World& m_world;
    std::vector<Handle<ParticleSystem>> m_systems;
    uint32_t m_created = 0;
};

// The particle simulation of a world, or nullptr.
ParticleSimulation* particles(World& world);

}  // namespace ir
