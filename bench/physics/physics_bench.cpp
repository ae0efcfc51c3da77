// Physics step cost of 300 dynamic bodies with 50 trigger volumes, next to the same world
// built and stepped with Bullet directly in the same run (the ratio is the wrapper's cost:
// flush, transform write-back, pair tracking and message delivery); and the update cost of
// 50 crowd agents walking across an arena.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/log/log.h"
#include "platform/nav/nav.h"
#include "platform/nav/register.h"
#include "platform/physics/physics.h"
#include "platform/physics/register.h"

namespace {
using namespace ir;

constexpr int kBodies = 300;
constexpr int kTriggers = 50;
// Seconds per step, shared by both worlds, so 500 iterations cover the same 10 s of simulated time
// on each side.
constexpr float kDt = 0.02f;

// Body i: a box or a sphere in a loose 10 x 10 x 3 lattice over the floor, turning a little
// so the pile keeps moving; trigger j: a 3 m box around part of the lattice.
glm::vec3 bodyPos(int i) { return {float(i % 10) * 1.3f - 6, 1 + float(i / 100) * 1.4f + float(i % 7) * 0.05f, float((i / 10) % 10) * 1.3f - 6}; }
// Sideways drift from -2 to 2 m/s in x and -1 to 1 in z, with no vertical part. Body 9 gets (2, 0,
// -1); body 7 gets zero and falls straight down.
glm::vec3 bodyVel(int i) { return {float(i % 5) - 2, 0, float(i % 3) - 1}; }
// Centres are 1.3 m apart in x and 2.6 m in z, less than the 3 m box, so neighbouring volumes
// overlap and one body can be in several at once. Each spans y 0 to 3, while the top layer of
// bodies starts above that and falls in.
glm::vec3 triggerPos(int j) { return {float(j % 10) * 1.3f - 6, 1.5f, float(j / 10) * 2.6f - 6}; }

// The scene built through the engine's objects and components. step() drives the physics system
// alone, not a whole world frame, so it can be set against RawWorld::step().
struct OurWorld {
    std::unique_ptr<World> world;
    PhysicsSystem* physics = nullptr;
    OurWorld() {
        setLogToStderr(false);
        world = std::make_unique<World>();
        physics = &installPhysics(*world);
        Object& floor = world->createObject("Floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<BoxCollider>().size = {60, 1, 60};
        for (int j = 0; j < kTriggers; ++j) {
            Object& t = world->createObject("Zone");
            t.transform().setPosition(triggerPos(j));
            auto& c = t.addComponent<BoxCollider>();
            c.size = {3, 3, 3};
            c.isTrigger = true;
        }
        for (int i = 0; i < kBodies; ++i) {
            Object& o = world->createObject("Body");
            o.transform().setPosition(bodyPos(i));
            if (i % 2)
                o.addComponent<BoxCollider>().size = {0.8f, 0.8f, 0.8f};
            else
                o.addComponent<SphereCollider>().radius = 0.4f;
            // No drag, friction or sleep threshold is set here, so the layer's defaults apply.
            // RawWorld writes its figures out and has to follow any change of those defaults for
            // the comparison to hold.
            auto& rb = o.addComponent<Rigidbody>();
            rb.setVelocity(bodyVel(i));
        }
        // Done in the constructor so that taking in the new objects is not charged to the first
        // step; the ratio benchmark times from its very first one.
        physics->flush();
    }
    void step() { physics->fixedStep(kDt); }
};

// The same scene made from the same position and velocity functions, with Bullet called directly.
// Any change to shapes, counts or materials in OurWorld must be repeated here, or the ratio
// compares different work.
struct RawWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Members are constructed in declaration order, so the four objects passed in here must stay
    // declared above the world.
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    // Bullet boxes take half extents: 30 x 0.5 x 30 is the 60 x 1 x 60 floor, and likewise 1.5
    // stands for the 3 m trigger and 0.4 for the 0.8 m box.
    btBoxShape floorShape{btVector3(30, 0.5f, 30)};
    btBoxShape triggerShape{btVector3(1.5f, 1.5f, 1.5f)};
    btBoxShape boxShape{btVector3(0.4f, 0.4f, 0.4f)};
    btSphereShape sphereShape{0.4f};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btTransform> poses;  // what a game reads back each step
    size_t touching = 0;

    RawWorld() {
        dynamics.setGravity(btVector3(0, -9.81f, 0));
        auto addStatic = [&](btCollisionShape* s, const btVector3& p, bool trigger) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(s);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), p));
            o->setFriction(0.6f);  // the colliders' default
            // A trigger still gets contact points, so it counts in `touching`, but the solver does
            // not push bodies out of it.
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
            // The mask is every group except static, so the floor and the overlapping triggers
            // form no pairs among themselves, only with the bodies.
            dynamics.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            // Bullet keeps the raw pointer given above; moving the unique_ptr, or growing the
            // vector, leaves the object itself at the same address.
            statics.push_back(std::move(o));
        };
        addStatic(&floorShape, btVector3(0, -0.5f, 0), false);
        for (int j = 0; j < kTriggers; ++j) {
            glm::vec3 p = triggerPos(j);
            addStatic(&triggerShape, btVector3(p.x, p.y, p.z), true);
        }
        for (int i = 0; i < kBodies; ++i) {
            // Odd bodies are boxes and even ones spheres, as in OurWorld. The shapes are shared by
            // all bodies of a kind.
            btCollisionShape* s = i % 2 ? static_cast<btCollisionShape*>(&boxShape) : &sphereShape;
            btVector3 inertia;
            s->calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, s, inertia);
            auto b = std::make_unique<btRigidBody>(info);
            glm::vec3 p = bodyPos(i), v = bodyVel(i);
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            b->setLinearVelocity(btVector3(v.x, v.y, v.z));
            // Bullet scales spin by (1 - damping)^dt each step, so this value makes the factor 1 /
            // (1 + 0.05 * dt). At 0.02 s that is 1 / 1.001 a step, from a damping of about 0.049.
            // Linear damping stays 0.
            b->setDamping(0, 1 - std::pow(1 + 0.05f * kDt, -1 / kDt));
            b->setSleepingThresholds(0.05f, 0.05f);
            b->setFriction(0.6f);
            dynamics.addRigidBody(b.get());
            bodies.push_back(std::move(b));
        }
        poses.resize(bodies.size());
    }
    void step() {
        // With 0 substeps Bullet advances once by exactly kDt, with no time accumulator or
        // interpolation between steps.
        dynamics.stepSimulation(kDt, 0, kDt);
        for (size_t i = 0; i < bodies.size(); ++i) poses[i] = bodies[i]->getWorldTransform();
        touching = 0;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
            touching += dispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0;
        benchmark::DoNotOptimize(touching);
    }
};

void BM_StepIronshift(benchmark::State& state) {
    OurWorld w;
    for (int i = 0; i < 10; ++i) w.step();
    for (auto _ : state) w.step();
}
// The iteration count is fixed because a step's cost changes as the pile settles; both step
// benchmarks thus time steps 11 to 510.
BENCHMARK(BM_StepIronshift)->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_StepRawBullet(benchmark::State& state) {
    RawWorld w;
    for (int i = 0; i < 10; ++i) w.step();
    for (auto _ : state) w.step();
}
BENCHMARK(BM_StepRawBullet)->Unit(benchmark::kMicrosecond)->Iterations(500);

// Both worlds in lockstep, each step timed on its own: the ratio of the sums.
void BM_StepRatioToRawBullet(benchmark::State& state) {
    OurWorld ours;
    RawWorld raw;
    double tOurs = 0, tRaw = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // The middle reading ends one step and starts the other, so nothing falls between them.
        // Alternating the worlds keeps both at the same simulated moment and spreads machine noise
        // over both sums.
        auto a = Clock::now();
        ours.step();
        auto b = Clock::now();
        raw.step();
        auto c = Clock::now();
        tOurs += std::chrono::duration<double>(b - a).count();
        tRaw += std::chrono::duration<double>(c - b).count();
    }
    double n = double(state.iterations());
    // Seconds summed over n steps, to microseconds a step: 0.05 s over 500 steps gives 100.
    state.counters["ours_us"] = tOurs / n * 1e6;
    state.counters["raw_us"] = tRaw / n * 1e6;
    state.counters["ratio"] = tRaw > 0 ? tOurs / tRaw : 0;
}
BENCHMARK(BM_StepRatioToRawBullet)->Unit(benchmark::kMicrosecond)->Iterations(500);

// A ray down through the settled pile, as the particles' swept points and the game's aim
// checks do many times a frame: the cost of one query with the world kept in sync.
void BM_RaycastInPile(benchmark::State& state) {
    OurWorld w;
    for (int i = 0; i < 100; ++i) w.step();
    int k = 0;
    for (auto _ : state) {
        // Rays start 5 m above the bodies' starting places, not their present ones, at heights
        // from 6 to 9.1 m. The 20 m length therefore reaches past the floor at y = 0.
        glm::vec3 p = bodyPos(k++ % kBodies);
        benchmark::DoNotOptimize(
            Physics::raycast(*w.world, p + glm::vec3(0, 5, 0), {0, -1, 0}, 20.0f));
    }
}
BENCHMARK(BM_RaycastInPile)->Unit(benchmark::kMicrosecond);

void BM_Crowd50Agents(benchmark::State& state) {
    setLogToStderr(false);
    World world;
    registerNavClasses();
    NavSystem& nav = installNav(world);
    Object& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {60, 1, 60};
    for (int k = 0; k < 6; ++k) {
        Object& wall = world.createObject("Wall");
        // Two rows of three walls, at z -10 and 10, with 8 m gaps between them. The agents start
        // in five rows from z -25 to -13, all on one side.
        wall.transform().setPosition({float(k % 3) * 16 - 16, 1, float(k / 3) * 20 - 10});
        wall.addComponent<BoxCollider>().size = {8, 2, 1};
    }
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 50; ++i) {
        Object& o = world.createObject("Agent");
        o.transform().setPosition({float(i % 10) * 4 - 18, 0, float(i / 10) * 3 - 25});
        auto& a = o.addComponent<NavMeshAgent>();
        a.speed = 4;
        agents.push_back(&a);
    }
    // Baked before the loop so the timings hold only the crowd's update.
    nav.ensureNavMesh();
    auto retarget = [&](int i, int round) {
        // Odd rounds aim at z -25, even ones at 25. Agent 3 in round 2 gets (21 + 26) % 10 = 7, so
        // x 10 and z 25. Agents whose numbers share a last digit share a goal, which makes them
        // crowd together.
        agents[size_t(i)]->setDestination({float((i * 7 + round * 13) % 10) * 4 - 18, 0, round % 2 ? -25.0f : 25.0f});
    };
    for (int i = 0; i < 50; ++i) retarget(i, 1);
    int frame = 0;
    for (auto _ : state) {
        nav.animate(1.0f / 60);
        // Every 120 frames, 2 s of game time, agents within 1 m of their goal get a new one; the
        // others keep walking. The new path requests are part of the timed work.
        if (++frame % 120 == 0)
            for (int i = 0; i < 50; ++i)
                if (agents[size_t(i)]->remainingDistance() < 1) retarget(i, frame / 120);
    }
    state.counters["on_mesh"] = double(nav.agentCount());
}
BENCHMARK(BM_Crowd50Agents)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// Baking the mesh of a 200 m square level with 60 buildings (cache cleared each time): the
// pause when a level's static set changes for the first time.
void BM_BakeLevel(benchmark::State& state) {
    setLogToStderr(false);
    World world;
    NavSystem& nav = installNav(world);
    Object& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {200, 1, 200};
    for (int k = 0; k < 60; ++k) {
        Object& b = world.createObject("Building");
        // A grid of 22 m spacing, the last row holding four. The footprint's diagonal is 10 m, so
        // no turn can make two buildings touch, and the varied angles give the bake walls off the
        // axes.
        b.transform().setPosition({float(k % 8) * 22 - 77, 4, float(k / 8) * 22 - 77});
        b.transform().setEulerAngles({0, float(k * 17), 0});
        b.addComponent<BoxCollider>().size = {8, 8, 6};
    }
    for (auto _ : state) {
        nav.invalidate();
        benchmark::DoNotOptimize(nav.ensureNavMesh());
    }
    state.counters["polygons"] = double(nav.polygonCount());
}
BENCHMARK(BM_BakeLevel)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
