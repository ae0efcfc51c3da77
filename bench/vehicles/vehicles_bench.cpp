// Physics-step cost of 10 driven cars and 2 flying aeroplanes on flat ground: the fixed step's
// controllers plus the simulation, per step. Run: build/<dir>/bench/vehicles/bench_vehicles
#include <benchmark/benchmark.h>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/register.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/register.h"
#include "platform/vehicles/vehicle_input.h"

namespace {

using namespace ir;

void buildScene(World& world) {
    auto& g = world.createObject("Ground");
    g.transform().setLocalScale({400, 1, 400});
    g.addComponent<MeshCollider>().shape = "plane";
    for (int i = 0; i < 10; ++i) {
        auto& c = world.createDormantObject("Car" + std::to_string(i));
        c.transform().setPosition({i * 8.0f, 0.05f, 0});
        c.addComponent<Rigidbody>().mass = 1200;
        auto& box = c.addComponent<BoxCollider>();
        box.size = {1.8f, 0.7f, 4.2f};
        box.center = {0, 0.75f, 0};
        auto& ctl = c.addComponent<CarController>();
        ctl.controlEnabled = true;
        const glm::vec3 hubs[4] = {{-0.8f, 0.36f, 1.35f}, {0.8f, 0.36f, 1.35f},
                                   {-0.8f, 0.36f, -1.35f}, {0.8f, 0.36f, -1.35f}};
        for (auto& h : hubs) {
            auto& w = world.createDormantObject("Wheel", &c.transform());
            w.transform().setLocalPosition(h);
            ctl.wheels.push_back(&w);
        }
        world.bringToLife(c);
    }
    for (int i = 0; i < 2; ++i) {
        auto& p = world.createDormantObject("Plane" + std::to_string(i));
        p.transform().setPosition({i * 30.0f, 200, 100});
        p.addComponent<Rigidbody>().mass = 1500;
        auto& f = p.addComponent<BoxCollider>();
        f.size = {1.4f, 1.2f, 8};
        f.center = {0, 1.5f, 0};
        auto& ctl = p.addComponent<AeroplaneController>();
        for (auto& h : {glm::vec3(0, 0.35f, 2.8f), glm::vec3(-1.4f, 0.35f, -0.4f), glm::vec3(1.4f, 0.35f, -0.4f)}) {
            auto& w = world.createDormantObject("Gear", &p.transform());
            w.transform().setLocalPosition(h);
            ctl.wheels.push_back(&w);
        }
        world.bringToLife(p);
        ctl.SetThrottle(0.8f);
        p.getComponent<Rigidbody>()->setVelocity({0, 0, 50});
    }
}

void BM_TenCarsTwoAeroplanesPhysicsStep(benchmark::State& state) {
    setLogToStderr(false);
    registerPhysicsClasses();
    registerVehiclesClasses();
    World world;
    installPhysics(world);
    buildScene(world);
    // Frames of exactly one physics step each, the cars at full throttle on a slow circle.
    const double dt = world.time().fixedDeltaTime;
    input(world).setButtonDown(vehicle_input::kAccelerate);
    input(world).setAxis(vehicle_input::kSteer, 0.3f);
    for (int i = 0; i < 100; ++i) world.step(dt);
    // Time per iteration is the cost of one physics step with its fixed-step callbacks (plus
    // the frame's small remainder).
    for (auto _ : state) world.step(dt);
}
BENCHMARK(BM_TenCarsTwoAeroplanesPhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
