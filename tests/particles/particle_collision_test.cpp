// Particle collisions with physics colliders: one message per hit object and step to the
// system's behaviours and to the hit object's, with the hit points readable as a list, and the
// particles' response (bounce, lifetime loss).
#include <gtest/gtest.h>

#include "platform/particles/register.h"
#include "platform/physics/physics.h"
#include "platform/physics/register.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

class HitProbe : public Behaviour {
    IR_COMPONENT(HitProbe)
public:
    struct Call {
        std::string other;
        int events;
        glm::vec3 firstPoint;
        uint64_t frame;
    };
    std::vector<Call> calls;
    ParticleSystem* system = nullptr;  // set on the system's object: the list is read there
    std::vector<std::string>* journal = nullptr;  // outlives the probe: "<receiver> <- <other>"

    void onParticleCollision(Object& other) override {
        std::vector<ParticleCollisionEvent> events;
        ParticleSystem* ps = system ? system : other.getComponent<ParticleSystem>();
        int n = ps ? ps->getCollisionEvents(other, events) : 0;
        calls.push_back({other.name(), n, n ? events[0].intersection : glm::vec3(0),
                         world().time().frameCount});
        if (journal) journal->push_back(object().name() + " <- " + other.name());
    }
    static void reflect(Reflector<HitProbe>&) {}
};

class Destroyer : public Behaviour {
    IR_COMPONENT(Destroyer)
public:
    void onParticleCollision(Object& other) override { Destroy(other); }
    static void reflect(Reflector<Destroyer>&) {}
};

class ParticleCollisionTest : public WorldTest {
protected:
    ParticleCollisionTest() {
        installPhysics(world);
        installParticles(world);
        gun = &world.createObject("Gun");
        ps = &gun->addComponent<ParticleSystem>();
        ps->stopAndClear();
        ps->shape.shape = EmitShape::Point;
        ps->emission.rateOverTime = 0;
        ps->startSpeed = 30;
        ps->startLifetime = 2;
        ps->collision.enabled = true;
        ps->collision.lifetimeLoss = 1;
        gunProbe = &gun->addComponent<HitProbe>();
        gunProbe->system = ps;
    }
    Object& wall(const char* name, glm::vec3 at) {
        Object& w = world.createObject(name);
        w.transform().setPosition(at);
        w.addComponent<BoxCollider>().size = {4, 4, 0.5f};
        return w;
    }
    Object* gun;
    ParticleSystem* ps;
    HitProbe* gunProbe;
};

TEST_F(ParticleCollisionTest, OneMessagePerHitObjectPerStepWithEveryHitPoint) {
    Object& target = wall("Target", {0, 0, 5});
    auto& targetProbe = target.addComponent<HitProbe>();
    ps->emit(5);  // five particles on the same path hit in the same step
    runFor(0.5);
    ASSERT_EQ(gunProbe->calls.size(), 1u);
    EXPECT_EQ(gunProbe->calls[0].other, "Target");
    EXPECT_EQ(gunProbe->calls[0].events, 5);
    EXPECT_NEAR(gunProbe->calls[0].firstPoint.z, 4.75f, 1e-3f);
    ASSERT_EQ(targetProbe.calls.size(), 1u);
    EXPECT_EQ(targetProbe.calls[0].other, "Gun");
    EXPECT_EQ(targetProbe.calls[0].events, 5);  // read from the system it was given
    EXPECT_EQ(ps->particleCount(), 0);          // lifetime loss 1 kills on impact
}

TEST_F(ParticleCollisionTest, TwoObjectsHitInOneStepGetOneMessageEach) {
    wall("Left", {-2.5f, 0, 3});
    wall("Right", {2.5f, 0, 3});
    ps->simulationSpace = SimulationSpace::World;
    gun->transform().setEulerAngles({0, -45, 0});
    ps->emit(2);
    gun->transform().setEulerAngles({0, 45, 0});
    ps->emit(3);
    step(20);
    ASSERT_EQ(gunProbe->calls.size(), 2u);
    std::vector<std::string> hit = {gunProbe->calls[0].other, gunProbe->calls[1].other};
    std::sort(hit.begin(), hit.end());
    EXPECT_EQ(hit, (std::vector<std::string>{"Left", "Right"}));
    EXPECT_EQ(gunProbe->calls[0].frame, gunProbe->calls[1].frame);
    EXPECT_EQ(gunProbe->calls[0].events + gunProbe->calls[1].events, 5);
}

TEST_F(ParticleCollisionTest, BounceReflectsAndLayerMaskFilters) {
    Object& w = wall("Wall", {0, 0, 5});
    ps->collision.lifetimeLoss = 0;
    ps->collision.bounce = 1;
    ps->emit(1);
    runFor(0.4);
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_LT(ps->particles()[0].velocity.z, -29.0f);  // came back
    EXPECT_LT(ps->worldPosition(ps->particles()[0]).z, 4.75f);

    ps->stopAndClear();
    gunProbe->calls.clear();
    w.setLayer(3);
    ps->collision.collidesWith = ~(1 << 3);
    ps->emit(1);
    runFor(0.5);
    EXPECT_TRUE(gunProbe->calls.empty());
    EXPECT_GT(ps->worldPosition(ps->particles()[0]).z, 10.0f);  // flew through
}

TEST_F(ParticleCollisionTest, TriggersAndDisabledMessagesAreNotReported) {
    Object& t = wall("Volume", {0, 0, 5});
    t.getComponent<BoxCollider>()->isTrigger = true;
    ps->emit(1);
    runFor(0.5);
    EXPECT_TRUE(gunProbe->calls.empty());

    Object& w = wall("Wall", {0, 0, 20});
    (void)w;
    ps->collision.sendCollisionMessages = false;
    ps->emit(1);
    runFor(1.0);
    EXPECT_TRUE(gunProbe->calls.empty());
    EXPECT_EQ(ps->particleCount(), 0);  // it still hit and died
}

TEST_F(ParticleCollisionTest, HitObjectDestroyedByTheSystemsMessageIsGoneNextStep) {
    gun->addComponent<Destroyer>();
    std::vector<std::string> journal;
    Object& target = wall("Target", {0, 0, 5});
    target.addComponent<HitProbe>().journal = &journal;
    Handle<Object> targetHandle(&target);
    ps->emit(3);
    runFor(0.2);
    EXPECT_FALSE(targetHandle);
    EXPECT_EQ(gunProbe->calls.size(), 1u);
    // Destruction waits for the frame's end, so the target still heard of its hit.
    EXPECT_EQ(journal, std::vector<std::string>{"Target <- Gun"});
    ps->emit(3);
    runFor(0.5);
    EXPECT_EQ(gunProbe->calls.size(), 1u);  // the wall is gone: the new particles fly on
    EXPECT_EQ(ps->particleCount(), 3);
    EXPECT_EQ(logs.count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace ir::test
