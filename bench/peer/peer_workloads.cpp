// The side-by-side workloads on our engine, the same scenes the small projects beside this file
// build for the other engine: one line per run, "<workload> frames N median_ms M mean_ms A
// check C", where the check counts the work done (callbacks, firings, trigger events; for the
// falling bodies, how many sleep at the end) so both engines can be seen to do the same. Frames
// are 1/60 s and the physics runs one 1/60 s step a frame, as there. The count scales the
// workload: objects (callbacks, timers; 10,000), bodies (falling; 300) or gates (triggers,
// movers; 50, with two moving bodies per gate).
//
// "bullet" is the falling workload built and stepped with Bullet directly (no engine), the floor
// under the physics layer's cost at the same count. The line ends with the peak resident memory.
//
// "ratio" runs the falling workload and Bullet alone side by side in one process, a step of each
// in turn, and prints the ratio of their summed step times (ours over Bullet's) with the bodies
// asleep on each side at the end: the physics layer's cost over Bullet's for the same work. It
// also prints the ratio of the thread's CPU time in each (cpu_ratio), which leaves out the time
// the process waited for the core, the larger error on a shared machine.
//
//   bench_peer callbacks|timers|falling|triggers|movers|bullet|ratio [measured frames] [warm-up frames] [count]
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <sys/resource.h>
#include <time.h>

#include "platform/log/log.h"
#include "platform/loop/world.h"
#include "platform/object/reflect.h"
#include "platform/physics/physics.h"

namespace {
using namespace ir;

constexpr double kFrame = 1.0 / 60.0;

// The other engine hands Bullet its angular damping as it is (0.05 a step, as a factor per
// second); ours turns a drag per second into Bullet's damping for the step length. This drag
// gives Bullet the same 0.05 at 1/60 s steps, so the falling bodies spin down alike.
const float kPeerAngularDrag = float((std::pow(1.0 - 0.05, -kFrame) - 1) / kFrame);

// A per-frame callback that does the least a script can: count.
class Counter : public Behaviour {
    IR_COMPONENT(Counter)
public:
    long long calls = 0;
    static void reflect(Reflector<Counter>& r) { r.method("Tick", &Counter::Tick); }
    void update() override { ++calls; }
    void Tick() { ++calls; }
};

// Counts bodies entering and leaving its trigger volume.
class Gate : public Behaviour {
    IR_COMPONENT(Gate)
public:
    long long events = 0;
    static void reflect(Reflector<Gate>&) {}
    void onTriggerEnter(Collider&) override { ++events; }
    void onTriggerExit(Collider&) override { ++events; }
};

// Kinematic bodies driven along the x axis at their speed, turning round at ±limit, moved
// once per physics step by one script (so the physics is measured, not many scripts).
class Shuttle : public Behaviour {
    IR_COMPONENT(Shuttle)
public:
    static void reflect(Reflector<Shuttle>&) {}
    struct Mover {
        Rigidbody* body;
        glm::vec3 at;
        float speed;
    };
    std::vector<Mover> movers;
    float limit = 29.7f;
    void fixedUpdate() override {
        const float dt = world().time().fixedDeltaTime;
        for (auto& m : movers) {
            m.at.x += m.speed * dt;
            if (std::abs(m.at.x) > limit) {
                m.at.x = std::copysign(limit, m.at.x);
                m.speed = -m.speed;
            }
            m.body->movePosition(m.at);
        }
    }
};

// The falling workload in Bullet alone: the same floor, lattice, shapes, friction (0.6 each,
// multiplied), damping and sleep threshold, and what the physics layer asks of Bullet (a swept
// test once a step moves a body more than half its size, the game's 7 rad/s cap on spin before
// each step, the static floor asleep with its box left alone, each body's poses set before it
// enters), so both sides compute the same simulation to the bit and end with the same bodies
// asleep; each step the poses are read back as a game would.
struct RawFalling {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{btVector3(30, 0.5f, 30)};
    btBoxShape boxShape{btVector3(0.4f, 0.4f, 0.4f)};
    btSphereShape sphereShape{0.4f};
    btCollisionObject floor;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btTransform> poses;

    explicit RawFalling(int count) {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        dynamics.setForceUpdateAllAabbs(false);
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        floor.setFriction(0.6f);
        floor.forceActivationState(ISLAND_SLEEPING);  // its box is not refreshed every step
        dynamics.addCollisionObject(&floor, btBroadphaseProxy::StaticFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        boxShape.setMargin(0.04f);
        const float dt = float(kFrame);
        for (int i = 0; i < count; ++i) {
            btCollisionShape* shape = i % 2 ? static_cast<btCollisionShape*>(&boxShape) : &sphereShape;
            btVector3 inertia;
            shape->calculateLocalInertia(1, inertia);
            auto b = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, shape, inertia));
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                             btVector3(float(i % 10) * 1.3f - 6, 2 + float(i / 100) * 1.4f + float(i % 7) * 0.05f,
                                                       float((i / 10) % 10) * 1.3f - 6)));
            b->setInterpolationWorldTransform(b->getWorldTransform());
            b->setLinearVelocity(btVector3(float(i % 5) - 2, 0, float(i % 3) - 1));
            b->setDamping(0, 1 - std::pow(1 + kPeerAngularDrag * dt, -1 / dt));
            b->setSleepingThresholds(0.2f, 0.2f);
            b->setFriction(0.6f);
            b->setCcdMotionThreshold(0.4f);
            b->setCcdSweptSphereRadius(0.4f * 0.8f);
            dynamics.addRigidBody(b.get());
            bodies.push_back(std::move(b));
        }
        poses.resize(bodies.size());
    }
    void step() {
        constexpr float kMaxSpin = 7;  // rad/s, the game's default cap
        for (auto& b : bodies) {
            btVector3 w = b->getAngularVelocity();
            if (w.length2() > kMaxSpin * kMaxSpin) b->setAngularVelocity(w * (kMaxSpin / w.length()));
        }
        dynamics.stepSimulation(float(kFrame), 0, float(kFrame));
        for (size_t i = 0; i < bodies.size(); ++i) poses[i] = bodies[i]->getWorldTransform();
    }
    long long sleeping() const {
        long long n = 0;
        for (auto& b : bodies) n += b->getActivationState() == ISLAND_SLEEPING;
        return n;
    }
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double peakResidentMb() {
    rusage u{};
    return getrusage(RUSAGE_SELF, &u) == 0 ? double(u.ru_maxrss) / 1024.0 : 0.0;
}

struct Workload {
    World world;
    std::vector<Counter*> counters;
    std::vector<Gate*> gates;
    std::vector<Rigidbody*> bodies;
    long long check() const {
        long long n = 0;
        for (auto* c : counters) n += c->calls;
        for (auto* g : gates) n += g->events;
        for (auto* b : bodies) n += b->isSleeping();
        return n;
    }
};

void callbacks(Workload& w, int count) {
    for (int i = 0; i < count; ++i) w.counters.push_back(&w.world.createObject("Node").addComponent<Counter>());
}

// Each repeating timer fires once a frame; its own method counts.
void timers(Workload& w, int count) {
    for (int i = 0; i < count; ++i) {
        auto& c = w.world.createObject("Timer").addComponent<Counter>();
        c.setEnabled(false);  // the firings only, no frame callback
        c.invokeRepeating("Tick", float(kFrame), float(kFrame));
        w.counters.push_back(&c);
    }
}

// 300 boxes and balls in a 10 x 10 x 3 lattice (more layers for more), drifting sideways,
// falling onto a 60 m plane. They sleep below 0.2 m/s, as the other engine's bodies do.
void falling(Workload& w, int count) {
    installPhysics(w.world);
    w.world.setFixedDeltaTime(float(kFrame));
    Object& floor = w.world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {60, 1, 60};
    for (int i = 0; i < count; ++i) {
        Object& o = w.world.createObject("Body");
        o.transform().setPosition({float(i % 10) * 1.3f - 6, 2 + float(i / 100) * 1.4f + float(i % 7) * 0.05f,
                                   float((i / 10) % 10) * 1.3f - 6});
        if (i % 2) o.addComponent<BoxCollider>().size = {0.8f, 0.8f, 0.8f};
        else o.addComponent<SphereCollider>().radius = 0.4f;
        auto& rb = o.addComponent<Rigidbody>();
        rb.sleepThreshold = 0.2f;
        rb.angularDrag = kPeerAngularDrag;
        rb.setVelocity({float(i % 5) - 2, 0, float(i % 3) - 1});
        w.bodies.push_back(&rb);
    }
}

// 50 trigger boxes in 5 lanes of 10 (more lanes for more), two walls across the lanes' ends.
int gateLanes(int gates) { return (gates + 9) / 10; }
void gatesAndWalls(Workload& w, int gates) {
    installPhysics(w.world);
    w.world.setFixedDeltaTime(float(kFrame));
    const int lanes = gateLanes(gates);
    for (float x : {-31.0f, 31.0f}) {
        Object& wall = w.world.createObject("Wall");
        wall.transform().setPosition({x, 0, float(lanes - 1) * 2 - 8});
        auto& c = wall.addComponent<BoxCollider>();
        c.size = {2, 4, float(lanes) * 4 + 4};
        c.friction = 0;
        c.bounciness = 1;
    }
    for (int j = 0; j < gates; ++j) {
        Object& t = w.world.createObject("Gate");
        t.transform().setPosition({float(j % 10) * 5 - 22.5f, 0, float(j / 10) * 4 - 8});
        auto& c = t.addComponent<BoxCollider>();
        c.size = {2, 2, 2};
        c.isTrigger = true;
        w.gates.push_back(&t.addComponent<Gate>());
    }
}

glm::vec3 moverStart(int i) { return {float(i % 20) * 2.8f - 27, 0, float(i / 20) * 4 - 8}; }

// Two balls a gate without gravity or friction bounce along the lanes between the walls,
// crossing the boxes.
void triggers(Workload& w, int gates) {
    gatesAndWalls(w, gates);
    for (int i = 0; i < 2 * gates; ++i) {
        Object& o = w.world.createObject("Ball");
        o.transform().setPosition(moverStart(i));
        auto& c = o.addComponent<SphereCollider>();
        c.radius = 0.3f;
        c.friction = 0;
        c.bounciness = 1;
        auto& rb = o.addComponent<Rigidbody>();
        rb.useGravity = false;
        rb.angularDrag = 0;
        rb.setVelocity({i % 2 ? 6.0f : -6.0f, 0, 0});
    }
}

// The same gates crossed by kinematic balls shuttled at the same speed, turning round where the
// bouncing ones meet the walls.
void movers(Workload& w, int gates) {
    gatesAndWalls(w, gates);
    auto& shuttle = w.world.createObject("Shuttle").addComponent<Shuttle>();
    for (int i = 0; i < 2 * gates; ++i) {
        Object& o = w.world.createObject("Mover");
        o.transform().setPosition(moverStart(i));
        o.addComponent<SphereCollider>().radius = 0.3f;
        auto& rb = o.addComponent<Rigidbody>();
        rb.isKinematic = true;
        shuttle.movers.push_back({&rb, moverStart(i), i % 2 ? 6.0f : -6.0f});
    }
}

}  // namespace

int main(int argc, char** argv) {
    setLogToStderr(false);
    registerClass<Counter>();
    registerClass<Gate>();
    registerClass<Shuttle>();
    const std::string name = argc > 1 ? argv[1] : "";
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 600;
    const int warm = argc > 3 ? std::max(0, std::atoi(argv[3])) : 60;
    const int given = argc > 4 ? std::max(0, std::atoi(argv[4])) : 0;  // 0: the default
    auto count = [&](int byDefault) { return given ? given : byDefault; };
    Workload w;
    std::unique_ptr<RawFalling> raw;
    if (name == "ratio") {
        falling(w, count(300));
        RawFalling alone(count(300));
        double ours = 0, theirs = 0, oursCpu = 0, theirsCpu = 0;
        using Clock = std::chrono::steady_clock;
        for (int i = 0; i < warm + frames; ++i) {
            auto a = Clock::now();
            double ca = threadCpuMs();
            w.world.step(kFrame);
            auto b = Clock::now();
            double cb = threadCpuMs();
            alone.step();
            auto c = Clock::now();
            double cc = threadCpuMs();
            if (i < warm) continue;
            ours += std::chrono::duration<double, std::milli>(b - a).count();
            theirs += std::chrono::duration<double, std::milli>(c - b).count();
            oursCpu += cb - ca;
            theirsCpu += cc - cb;
        }
        std::printf("ratio bodies %d frames %d ours_ms %.4f bullet_ms %.4f ratio %.3f cpu_ratio %.3f asleep %lld "
                    "bullet_asleep %lld\n",
                    count(300), frames, ours / frames, theirs / frames, theirs > 0 ? ours / theirs : 0,
                    theirsCpu > 0 ? oursCpu / theirsCpu : 0, w.check(), alone.sleeping());
        return 0;
    }
    if (name == "bullet") raw = std::make_unique<RawFalling>(count(300));
    else if (name == "callbacks") callbacks(w, count(10000));
    else if (name == "timers") timers(w, count(10000));
    else if (name == "falling") falling(w, count(300));
    else if (name == "triggers") triggers(w, count(50));
    else if (name == "movers") movers(w, count(50));
    else {
        std::fprintf(stderr, "usage: bench_peer callbacks|timers|falling|triggers|movers|bullet|ratio [frames] [warm-up frames] [count]\n");
        return 2;
    }
    auto step = [&] { raw ? raw->step() : w.world.step(kFrame); };
    for (int i = 0; i < warm; ++i) step();
    long long before = w.check();
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        auto t = std::chrono::steady_clock::now();
        step();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
    }
    long long done = raw ? raw->sleeping() : name == "falling" ? w.check() : w.check() - before;
    double mean = 0;
    for (double v : ms) mean += v / double(ms.size());
    std::sort(ms.begin(), ms.end());
    std::printf("%s frames %d median_ms %.4f mean_ms %.4f check %lld peak_rss_mb %.1f\n", name.c_str(), frames,
                ms[ms.size() / 2], mean, done, peakResidentMb());
    return 0;
}
