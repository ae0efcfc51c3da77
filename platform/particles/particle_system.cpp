// The ParticleSystem component: emission (rate and bursts per cycle), motion under gravity,
// collisions through the physics layer's point sweep, colour and size over life, and the
// per-object collision messages of a step.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/log/log.h"
#include "platform/particles/particles.h"
#include "platform/physics/physics.h"

namespace ir {

// Runs a particle emitter step by step. simulate() empties the hit list, advances the emission
// cycle in slices that feed emit(), then ages, moves and collides the particles, including those
// just emitted. sendCollisionMessages() and getCollisionEvents() work from that step's hits, so
// they belong between one simulate() and the next. Being enabled puts the system on the world's
// ParticleSimulation list, and being disabled takes it off and discards its particles. The reflect
// functions bind the settings to the names used in scene data.
void ParticleBurst::reflect(Reflector<ParticleBurst>& r) {
    r.field("time", &ParticleBurst::time);
    r.field("count", &ParticleBurst::count);
    r.field("cycles", &ParticleBurst::cycles);
    r.field("interval", &ParticleBurst::interval);
}
void EmissionModule::reflect(Reflector<EmissionModule>& r) {
    r.field("enabled", &EmissionModule::enabled);
    r.field("rateOverTime", &EmissionModule::rateOverTime);
    r.field("rateOverDistance", &EmissionModule::rateOverDistance);
    r.field("bursts", &EmissionModule::bursts);
}
void ShapeModule::reflect(Reflector<ShapeModule>& r) {
    r.field("shape", &ShapeModule::shape);
    r.field("angle", &ShapeModule::angle);
    r.field("radius", &ShapeModule::radius);
}
void ColorKey::reflect(Reflector<ColorKey>& r) {
    r.field("time", &ColorKey::time);
    r.field("color", &ColorKey::color);
}
void SizeKey::reflect(Reflector<SizeKey>& r) {
    r.field("time", &SizeKey::time);
    r.field("size", &SizeKey::size);
}
void CollisionModule::reflect(Reflector<CollisionModule>& r) {
    r.field("enabled", &CollisionModule::enabled);
    r.field("collidesWith", &CollisionModule::collidesWith);
    r.field("bounce", &CollisionModule::bounce);
    r.field("dampen", &CollisionModule::dampen);
    r.field("lifetimeLoss", &CollisionModule::lifetimeLoss);
    r.field("sendCollisionMessages", &CollisionModule::sendCollisionMessages);
}

void ParticleSystem::reflect(Reflector<ParticleSystem>& r) {
    r.field("duration", &ParticleSystem::duration);
    r.field("loop", &ParticleSystem::loop);
    r.field("playOnAwake", &ParticleSystem::playOnAwake);
    r.field("startLifetime", &ParticleSystem::startLifetime);
    r.field("startSpeed", &ParticleSystem::startSpeed);
    r.field("startSize", &ParticleSystem::startSize);
    r.field("startColor", &ParticleSystem::startColor);
    r.field("gravityModifier", &ParticleSystem::gravityModifier);
    r.field("simulationSpace", &ParticleSystem::simulationSpace);
    r.field("maxParticles", &ParticleSystem::maxParticles);
    r.field("randomSeed", &ParticleSystem::randomSeed);
    r.field("emission", &ParticleSystem::emission);
    r.field("shape", &ParticleSystem::shape);
    r.field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    r.field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    r.field("collision", &ParticleSystem::collision);
    r.method("Play", &ParticleSystem::play);
    r.method("Stop", &ParticleSystem::stop);
    r.method("Clear", &ParticleSystem::clear);
    r.method("Emit", &ParticleSystem::emit);
}

namespace {

// Applied before the range limits because std::clamp hands NaN back unchanged and std::max lets
// infinity through.
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// A cycle shorter than this would make the emission loop spin; content never needs less.
constexpr float kMinDuration = 0.01f;
constexpr float kSurfaceOffset = 1e-3f;  // a bounced particle restarts just off the surface
constexpr float kTeleportDistance = 50.0f;  // metres in one step: moved, not travelled

Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

template <class Key, class V, class Get, class Mix>
V evaluateKeys(const std::vector<Key>& keys, float t, V fallback, Get get, Mix mix) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            // t is past key i-1 here, so the span is positive unless that key's time is NaN; u = 1
            // then picks key i.
            float u = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
            return mix(get(keys[i - 1]), get(keys[i]), u);
        }
    return get(keys.back());
}

}  // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

// A non-zero randomSeed repeats the same effect each run. Otherwise the creation index from
// awake() sets systems apart, and the + 1 keeps index 0 from giving seed 0.
uint32_t ParticleSystem::seed() const {
    return randomSeed != 0 ? uint32_t(randomSeed) : 0x9e3779b9u * (m_creationIndex + 1);
}

void ParticleSystem::play() {
    // Resuming a system paused in mid-cycle keeps its cycle time and carries. If only leftover
    // particles were paused, emission had already ended and a new cycle starts below.
    if (m_paused) {
        m_paused = false;
        if (m_emitting) return;
    }
    if (m_emitting) return;
    m_emitting = true;
    m_finishedCycle = false;
    m_cycleTime = 0;
    m_emitCarry = 0;
    m_distanceCarry = 0;
    // Forgets the old position, so distance covered while stopped emits nothing.
    m_hasLastPosition = false;
}

// Live particles stay and run out their lives, since simulate() moves them even without emission.
// Clearing the pause lets them do so.
void ParticleSystem::stop() {
    m_emitting = false;
    m_finishedCycle = false;
    m_paused = false;
}

void ParticleSystem::stopAndClear() {
    stop();
    clear();
}

void ParticleSystem::clear() {
    m_particles.clear();
    m_hits.clear();
}

void ParticleSystem::pause() {
    if (isAlive()) m_paused = true;
}

bool ParticleSystem::isPlaying() const {
    if (m_paused) return false;
    // A cycle that ended by itself counts as playing until its last particle dies. After stop()
    // the answer is false at once, even with particles left.
    return m_emitting || (m_finishedCycle && !m_particles.empty());
}

void ParticleSystem::emit(int count) {
    // Seeding waits for the first emission, so it picks up the index from awake() and a randomSeed
    // set by then. Stopping or clearing does not reseed; a replay continues the random sequence.
    if (!m_seeded) {
        m_rng.seed(seed());
        m_seeded = true;
    }
    // Particles beyond the cap are dropped, not queued: with 95 alive and a cap of 100, emit(10)
    // adds 5.
    for (int i = 0; i < count && int(m_particles.size()) < maxParticles; ++i) emitOne();
}

// A cone takes four random draws, a sphere three and a point none. Adding or reordering draws
// changes what every fixed seed produces.
void ParticleSystem::emitOne() {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    glm::vec3 pos(0), dir(0, 0, 1);
    const float radius = std::max(0.0f, finiteOr(shape.radius, 0));
    switch (shape.shape) {
        case EmitShape::Cone: {
            float half = glm::radians(std::clamp(finiteOr(shape.angle, 0), 0.0f, 90.0f));
            // Uniform over the spherical cap around +z.
            float cosT = 1 - u(m_rng) * (1 - std::cos(half));
            float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
            float phi = u(m_rng) * 2 * std::numbers::pi_v<float>;
            dir = {sinT * std::cos(phi), sinT * std::sin(phi), cosT};
            // The square root spreads positions evenly over the disc: a draw of 0.25 gives half
            // the radius, the circle that holds a quarter of the area.
            float r = radius * std::sqrt(u(m_rng));
            float a = u(m_rng) * 2 * std::numbers::pi_v<float>;
            pos = {r * std::cos(a), r * std::sin(a), 0};
            break;
        }
        case EmitShape::Sphere: {
            float z = u(m_rng) * 2 - 1;
            float phi = u(m_rng) * 2 * std::numbers::pi_v<float>;
            float s = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = {s * std::cos(phi), s * std::sin(phi), z};
            // The cube root does the same for volume: a draw of 0.125 gives half the radius, which
            // encloses an eighth of the sphere.
            pos = dir * (radius * std::cbrt(u(m_rng)));
            break;
        }
        case EmitShape::Point:
        default: break;
    }
    Particle p;
    p.position = pos;
    p.velocity = dir * finiteOr(startSpeed, 0);
    // World-space particles take the object's placement once, at birth, and do not follow it
    // afterwards. Local ones stay in object space and move with it.
    if (simulationSpace == SimulationSpace::World) {
        p.position = transform().transformPoint(pos);
        p.velocity = transform().rotation() * p.velocity;
    }
    // The lower limit keeps the lifetime above zero, since age is divided by it for colour and
    // size.
    p.lifetime = std::max(1e-3f, finiteOr(startLifetime, 1));
    p.startSize = finiteOr(startSize, 1);
    p.startColor = startColor;
    m_particles.push_back(p);
}

void ParticleSystem::runEmission(float from, float to) {
    if (!emission.enabled) return;
    // The carry keeps fractions between steps. At 10 per second and steps of 0.025 s each step
    // adds 0.25, so every fourth one emits a particle.
    m_emitCarry += std::max(0.0f, finiteOr(emission.rateOverTime, 0)) * (to - from);
    const float whole = std::floor(m_emitCarry);
    m_emitCarry -= whole;
    // More than the cap in one step is the cap: an absurd rate cannot overflow the count.
    emit(int(std::min(whole, float(std::max(0, maxParticles)))));
    for (const ParticleBurst& b : emission.bursts) {
        // Zero or negative cycles repeat without a limit; the break at the end of the slice is
        // what ends the loop then.
        const int cycles = b.cycles > 0 ? b.cycles : INT32_MAX;
        const float interval = std::max(1e-3f, finiteOr(b.interval, 1e-3f));
        for (int k = 0; k < cycles; ++k) {
            // Repeats are recounted from the cycle's start, so no burst state is kept. Time 0.5,
            // interval 0.2 and 3 cycles fire at 0.5, 0.7 and 0.9. A slice includes its start and
            // excludes its end, so a burst on the border between two slices fires once, in the
            // later.
            float t = finiteOr(b.time, 0) + float(k) * interval;
            if (t >= to) break;
            if (t >= from) emit(std::max(0, b.count));
        }
    }
}

void ParticleSystem::runDistanceEmission() {
    const glm::vec3 at = transform().position();
    const float moved = m_hasLastPosition ? glm::length(at - m_lastPosition) : 0.0f;
    // Stored before the early return, so movement while emission is off or during a teleport does
    // not build up into a later burst.
    m_lastPosition = at;
    m_hasLastPosition = true;
    const float rate = std::max(0.0f, finiteOr(emission.rateOverDistance, 0));
    if (!emission.enabled || rate <= 0 || !(moved < kTeleportDistance)) return;
    // At 2 per metre, moving 0.3 m twice gives 0.6, then 1.2: one particle is emitted and 0.2
    // carried on.
    m_distanceCarry += rate * moved;
    const float whole = std::floor(m_distanceCarry);
    m_distanceCarry -= whole;
    emit(int(std::min(whole, float(std::max(0, maxParticles)))));
}

void ParticleSystem::moveParticles(float dt) {
    glm::vec3 g = Physics::system(world()) ? Physics::gravity(world()) : glm::vec3(0, -9.81f, 0);
    g *= finiteOr(gravityModifier, 0);
    const bool local = simulationSpace == SimulationSpace::Local;
    if (local) g = transform().inverseTransformDirection(g);
    const bool collide = collision.enabled && Physics::system(world());
    const uint32_t mask = uint32_t(collision.collidesWith);
    // Bounce has no upper limit, so a value above 1 adds speed along the normal.
    const float bounce = std::max(0.0f, finiteOr(collision.bounce, 1));
    const float keep = std::clamp(1 - finiteOr(collision.dampen, 0), 0.0f, 1.0f);
    const float loss = std::clamp(finiteOr(collision.lifetimeLoss, 0), 0.0f, 1.0f);

    // Survivors are packed to the front in their old order. The write index never passes the read
    // index, so no unread particle is overwritten.
    size_t alive = 0;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        Particle p = m_particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += g * dt;
        glm::vec3 next = p.position + p.velocity * dt;
        if (collide) {
            // The sweep runs in world space over the whole step, so local particles are converted
            // for it and the result is converted back.
            glm::vec3 a = local ? transform().transformPoint(p.position) : p.position;
            glm::vec3 b = local ? transform().transformPoint(next) : next;
            RaycastHit hit;
            if (Physics::sweepPoint(world(), a, b, hit, mask)) {
                glm::vec3 vWorld = local ? transform().transformDirection(p.velocity) : p.velocity;
                ParticleCollisionEvent ev;
                ev.intersection = hit.point;
                ev.normal = hit.normal;
                // The event records the velocity from before the bounce.
                ev.velocity = vWorld;
                ev.collider = hit.collider;
                if (Collider* c = hit.collider.get()) ev.object = &c->object();
                m_hits.push_back(ev);
                glm::vec3 vn = glm::dot(vWorld, hit.normal) * hit.normal;
                // Only the part along the normal is reversed and scaled. Velocity (3, -4, 0) on a
                // floor with normal (0, 1, 0) and bounce 0.5 becomes (3, 2, 0); a dampen of 0.5
                // then halves it to (1.5, 1, 0).
                glm::vec3 reflected = (vWorld - vn - vn * bounce) * keep;
                glm::vec3 at = hit.point + hit.normal * kSurfaceOffset;
                next = local ? transform().inverseTransformPoint(at) : at;
                p.velocity = local ? transform().inverseTransformDirection(reflected) : reflected;
                // The loss is a share of the full lifetime: 0.25 of a 4 s life ages the particle
                // by 1 s, and 1 kills it on its first hit. The hit is already recorded, so its
                // message still goes out.
                p.age += loss * p.lifetime;
                if (p.age >= p.lifetime) continue;
            }
        }
        p.position = next;
        m_particles[alive++] = p;
    }
    m_particles.resize(alive);
}

void ParticleSystem::simulate(float dt) {
    // Cleared before the pause check, so a paused system does not report its last hits again.
    m_hits.clear();
    if (m_paused || !(dt > 0)) return;
    if (m_emitting) {
        const float dur = std::max(kMinDuration, finiteOr(duration, 5));
        float t = m_cycleTime, remaining = dt;
        // Splits the step where cycles end: with duration 1, cycle time 0.9 and dt 0.3, the slices
        // are 0.1 and 0.2 and the new cycle time is 0.2. The guard stops after 1000 slices, which
        // at the shortest duration covers 10 s.
        for (int guard = 0; remaining > 0 && m_emitting && guard < 1000; ++guard) {
            float span = std::min(remaining, dur - t);
            runEmission(t, t + span);
            t += span;
            remaining -= span;
            if (t >= dur) {
                if (loop) {
                    t = 0;
                } else {
                    m_emitting = false;
                    m_finishedCycle = true;
                }
            }
        }
        m_cycleTime = t;
        if (m_emitting) runDistanceEmission();
    }
    moveParticles(dt);
}

void ParticleSystem::sendCollisionMessages() {
    if (m_hits.empty() || !collision.sendCollisionMessages) return;
    // One entry per object, however many particles hit it. The list is separate from m_hits, so a
    // callback that clears the system does not disturb the loop, and handles are used because
    // callbacks may destroy objects.
    std::vector<Handle<Object>> hitObjects;
    for (auto& h : m_hits)
        if (h.object && std::find(hitObjects.begin(), hitObjects.end(), h.object) == hitObjects.end())
            hitObjects.push_back(h.object);
    Handle<Object> self(&object());
    auto deliver = [](Object& to, Object& other) {
        // Targets are collected first because a callback may add or remove components; each is
        // checked again just before its call.
        std::vector<Handle<Behaviour>> targets;
        for (auto& c : to.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.emplace_back(b);
        for (auto& h : targets) {
            Behaviour* b = h.get();
            if (!b || !b->isActiveAndEnabled()) continue;
            to.world().guarded(*b, "onParticleCollision", [&] { b->onParticleCollision(other); });
        }
    };
    for (auto& h : hitObjects) {
        Object* me = self.get();
        Object* hit = h.get();
        if (!me || !hit) continue;
        deliver(*me, *hit);
        // Both are looked up again, as the first delivery may have destroyed either.
        if ((hit = h.get()) && (me = self.get())) {
            deliver(*hit, *me);
            // As with contacts, the body that owns a child collider hears about it too.
            Rigidbody* body = nullptr;
            for (auto& ev : m_hits)
                if (ev.object == h && ev.collider) body = ev.collider->attachedRigidbody();
            // A body on the hit object itself was already told by the delivery above.
            if (body && &body->object() != hit) deliver(body->object(), *me);
        }
    }
}

// Replaces the contents of out and returns the count, 0 for an object that was not hit. Passing
// the system's own object gives all hits, unless that object was itself hit; then only those come
// back.
int ParticleSystem::getCollisionEvents(const Object& other, std::vector<ParticleCollisionEvent>& out) const {
    out.clear();
    for (auto& h : m_hits)
        if (h.object.get() == &other) out.push_back(h);
    if (out.empty() && &other == &object())  // asked by a hit object with our object: all hits
        out = m_hits;
    return int(out.size());
}

glm::vec3 ParticleSystem::worldPosition(const Particle& p) const {
    return simulationSpace == SimulationSpace::Local ? transform().transformPoint(p.position) : p.position;
}

Color ParticleSystem::currentColor(const Particle& p) const {
    float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0;
    // t is the share of life used, 0.25 at 1 s of 4. Without keys the default white leaves the
    // start colour as it is.
    Color k = evaluateKeys(colorOverLifetime, t, Color{}, [](const ColorKey& c) { return c.color; }, lerp);
    const Color& s = p.startColor;
    return {s.r * k.r, s.g * k.g, s.b * k.b, s.a * k.a};
}

float ParticleSystem::currentSize(const Particle& p) const {
    float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 0;
    float k = evaluateKeys(sizeOverLifetime, t, 1.0f, [](const SizeKey& s) { return s.size; },
                           [](float a, float b, float u) { return a + (b - a) * u; });
    return p.startSize * k;
}

void ParticleSystem::awake() {
    if (auto* sim = world().subsystem<ParticleSimulation>()) m_creationIndex = sim->nextCreationIndex();
}

void ParticleSystem::onEnable() {
    // evaluateKeys() relies on this order. A stable sort keeps keys of equal time as written, so a
    // sudden step keeps its direction. Keys changed later are not sorted until the next enable.
    std::stable_sort(colorOverLifetime.begin(), colorOverLifetime.end(),
                     [](const ColorKey& a, const ColorKey& b) { return a.time < b.time; });
    std::stable_sort(sizeOverLifetime.begin(), sizeOverLifetime.end(),
                     [](const SizeKey& a, const SizeKey& b) { return a.time < b.time; });
    // Shared by all systems, so the warning appears once per run rather than once per object.
    static bool warnedNoSimulation = false;
    if (auto* sim = world().subsystem<ParticleSimulation>()) sim->add(*this);
    else if (!std::exchange(warnedNoSimulation, true))
        logWarning("ParticleSystem on " + object().path() + ": the world has no particle simulation; "
                   "call installParticles(world) so particles move");
    // Happens on each enable, not just the first. onDisable() has stopped the system, so this
    // starts a fresh cycle.
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
    stopAndClear();
    if (auto* sim = world().subsystem<ParticleSimulation>()) sim->remove(*this);
}

}  // namespace ir
