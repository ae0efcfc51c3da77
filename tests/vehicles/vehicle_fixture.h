// A world with physics and flat ground, and builders for the ready-made vehicles as the scenes
// set them up: a car on four wheel objects, an aeroplane on tricycle gear, a capsule character.
#pragma once
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/physics/register.h"
#include "platform/scene/scene.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/register.h"
#include "platform/vehicles/third_person.h"
#include "platform/vehicles/vehicle_input.h"
#include "tests/support/world_fixture.h"

namespace ir::test {

class VehicleTest : public WorldTest {
protected:
    VehicleTest() {
        registerPhysicsClasses();
        registerVehiclesClasses();
        installPhysics(world);
        setActiveVehicleSource(nullptr);
        // Keys reach the vehicles through the shipped binding table, as in the game.
        input(world).loadBindings(contentRoot() / "input" / "bindings.json");
    }
    ~VehicleTest() override { setActiveVehicleSource(nullptr); }

    // Runs up to `seconds`, stopping early once `done` holds; returns the seconds it took.
    template <class F>
    double runUntil(double seconds, F done) {
        double t = 0;
        while (t < seconds && !done()) {
            step();
            t += kFrame;
        }
        return t;
    }

    // Flat ground at y = 0: a static triangle mesh, as level geometry is.
    Object& ground(float size = 2000) {
        auto& g = world.createDormantObject("Ground");
        g.transform().setLocalScale({size / 10, 1, size / 10});
        g.addComponent<MeshCollider>().shape = "plane";
        world.bringToLife(g);
        return g;
    }

    // A 1200 kg car resting with its origin on the ground at `at`, facing +z.
    CarController& car(glm::vec3 at = {0, 0, 0}, int wheelCount = 4, float mass = 1200,
                       bool withBody = true) {
        auto& c = world.createDormantObject("Car");
        c.setTag("Player");
        c.transform().setPosition(at + glm::vec3(0, 0.05f, 0));
        if (withBody) c.addComponent<Rigidbody>().mass = mass;
        auto& box = c.addComponent<BoxCollider>();
        box.size = {1.8f, 0.7f, 4.2f};
        box.center = {0, 0.75f, 0};
        auto& ctl = c.addComponent<CarController>();
        ctl.controlEnabled = true;
        const glm::vec3 hubs[4] = {{-0.8f, 0.36f, 1.35f}, {0.8f, 0.36f, 1.35f},
                                   {-0.8f, 0.36f, -1.35f}, {0.8f, 0.36f, -1.35f}};
        for (int i = 0; i < wheelCount; ++i) {
            auto& w = world.createDormantObject("Wheel" + std::to_string(i), &c.transform());
            w.transform().setLocalPosition(hubs[i]);
            ctl.wheels.push_back(&w);
        }
        world.bringToLife(c);
        return ctl;
    }

    // A 1500 kg aeroplane on a nose wheel and two main wheels, facing +z on the ground.
    AeroplaneController& aeroplane(glm::vec3 at = {0, 0, 0}, bool withBody = true) {
        auto& p = world.createDormantObject("Plane");
        p.setTag("Player");
        p.transform().setPosition(at + glm::vec3(0, 0.1f, 0));
        if (withBody) p.addComponent<Rigidbody>().mass = 1500;
        auto& fuselage = p.addComponent<BoxCollider>();
        fuselage.size = {1.4f, 1.2f, 8};
        fuselage.center = {0, 1.5f, 0};
        auto& wing = world.createDormantObject("Wing", &p.transform());
        wing.transform().setLocalPosition({0, 1.6f, 0.5f});
        wing.addComponent<BoxCollider>().size = {10, 0.2f, 1.6f};
        auto& ctl = p.addComponent<AeroplaneController>();
        p.addComponent<AeroplaneUserControl>();
        const glm::vec3 hubs[3] = {{0, 0.35f, 2.8f}, {-1.4f, 0.35f, -0.4f}, {1.4f, 0.35f, -0.4f}};
        for (int i = 0; i < 3; ++i) {
            auto& w = world.createDormantObject("Gear" + std::to_string(i), &p.transform());
            w.transform().setLocalPosition(hubs[i]);
            ctl.wheels.push_back(&w);
        }
        world.bringToLife(p);
        return ctl;
    }

    // An 80 kg, 1.8 m capsule standing on the ground at `at`.
    ThirdPersonCharacter& character(glm::vec3 at = {0, 0, 0}) {
        auto& o = world.createDormantObject("Robot");
        o.transform().setPosition(at + glm::vec3(0, 0.02f, 0));
        o.addComponent<Rigidbody>().mass = 80;
        auto& cap = o.addComponent<CapsuleCollider>();
        cap.radius = 0.4f;
        cap.height = 1.8f;
        cap.center = {0, 0.9f, 0};
        auto& ch = o.addComponent<ThirdPersonCharacter>();
        o.addComponent<ThirdPersonUserControl>();
        world.bringToLife(o);
        return ch;
    }

    // Yaw of an object's heading in degrees, 0 along +z, positive to the right.
    static float yaw(const Object& o) {
        glm::vec3 f = o.transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    static float uprightness(const Object& o) { return o.transform().up().y; }
};

}  // namespace ir::test
