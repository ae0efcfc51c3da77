// A world with physics and small builders for bodies, colliders and a message recorder.
#pragma once
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/physics/register.h"
#include "tests/support/world_fixture.h"

namespace ir::test {

// Writes every physics message it receives as "<kind> <other object's name>".
class Recorder : public Behaviour {
    IR_COMPONENT(Recorder)
public:
    std::vector<std::string> log;
    std::vector<Collision> collisions;  // every collision message, in order
    std::function<void(const std::string& kind, Collider* other)> onMessage;

    void onCollisionEnter(const Collision& c) override { note("collisionEnter", c); }
    void onCollisionStay(const Collision& c) override { note("collisionStay", c); }
    void onCollisionExit(const Collision& c) override { note("collisionExit", c); }
    void onTriggerEnter(Collider& o) override { note("triggerEnter", o); }
    void onTriggerStay(Collider& o) override { note("triggerStay", o); }
    void onTriggerExit(Collider& o) override { note("triggerExit", o); }

    int count(const std::string& entry) const {
        int n = 0;
        for (auto& l : log) n += l == entry;
        return n;
    }
    // The log with consecutive repeats folded: "triggerStay x" once per run.
    std::vector<std::string> folded() const {
        std::vector<std::string> out;
        for (auto& l : log)
            if (out.empty() || out.back() != l) out.push_back(l);
        return out;
    }
    static void reflect(Reflector<Recorder>&) {}

private:
    void note(const std::string& kind, const Collision& c) {
        collisions.push_back(c);
        Object* o = c.object.get();
        log.push_back(kind + " " + (o ? o->name() : "?"));
        if (onMessage) onMessage(kind, c.collider.get());
    }
    void note(const std::string& kind, Collider& other) {
        log.push_back(kind + " " + other.object().name());
        if (onMessage) onMessage(kind, &other);
    }
};

class PhysicsTest : public WorldTest {
protected:
    PhysicsTest() {
        registerPhysicsClasses();
        physics = &installPhysics(world);
    }

    Object& box(const std::string& name, glm::vec3 pos, glm::vec3 size, float mass = 0) {
        Object& o = world.createObject(name);
        o.transform().setPosition(pos);
        o.addComponent<BoxCollider>().size = size;
        if (mass > 0) o.addComponent<Rigidbody>().mass = mass;
        return o;
    }
    Object& sphere(const std::string& name, glm::vec3 pos, float radius, float mass = 0) {
        Object& o = world.createObject(name);
        o.transform().setPosition(pos);
        o.addComponent<SphereCollider>().radius = radius;
        if (mass > 0) o.addComponent<Rigidbody>().mass = mass;
        return o;
    }
    // A 40 x 1 x 40 static slab whose top is at y = 0.
    Object& ground() { return box("Ground", {0, -0.5f, 0}, {40, 1, 40}); }
    Object& trigger(const std::string& name, glm::vec3 pos, glm::vec3 size) {
        Object& o = box(name, pos, size);
        o.getComponent<BoxCollider>()->isTrigger = true;
        return o;
    }
    // Steps whole physics steps (0.02 s frames keep one step per frame).
    void physicsSteps(int n) { world.runFrames(n, 0.02); }

    PhysicsSystem* physics = nullptr;
};

}  // namespace ir::test
