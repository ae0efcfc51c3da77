// Particle emission and motion: rate, bursts, lifetime, speed, gravity, colour and size over
// life, play/stop/isPlaying, simulation space, pausing and scene fields.
#include <gtest/gtest.h>

#include "platform/particles/register.h"
#include "platform/scene/scene.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

// Sets up a system that emits nothing by itself and whose particles stand still, so each test
// switches on only what it measures. The lifetime of 10 s outlasts the runs here, so unless a test
// shortens it the particle count equals the number emitted.
class ParticleTest : public WorldTest {
protected:
    ParticleTest() {
        installParticles(world);
        emitter = &world.createObject("Emitter");
        ps = &emitter->addComponent<ParticleSystem>();
        ps->stopAndClear();
        ps->shape.shape = EmitShape::Point;
        ps->emission.rateOverTime = 0;
        ps->startLifetime = 10;
        ps->startSpeed = 0;
    }
    Object* emitter;
    ParticleSystem* ps;
};

TEST_F(ParticleTest, RateOverTimeEmitsThatManyPerSecond) {
    ps->emission.rateOverTime = 30;
    ps->play();
    runFor(1.0);
    // One particle of slack covers an emission that falls due right at the edge of the last frame.
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    runFor(1.0);
    EXPECT_NEAR(ps->particleCount(), 60, 1);
}

// Dust behind a wheel: nothing while the emitter stands, as many as the metres it travels say,
// and none for a jump across the map (placing the car elsewhere).
TEST_F(ParticleTest, RateOverDistanceEmitsPerMetreTravelledAndNotForATeleport) {
    ps->emission.rateOverDistance = 2;
    ps->play();
    runFor(1.0);
    EXPECT_EQ(ps->particleCount(), 0) << "standing still";
    // Each step moves the emitter a sixth of a metre, so 60 steps make 10 m, and at 2 per metre
    // that gives 20 particles.
    for (int i = 1; i <= 60; ++i) {  // 10 m at 10 m/s
        emitter->transform().setPosition({0, 0, float(i) / 6.0f});
        step();
    }
    EXPECT_NEAR(ps->particleCount(), 20, 1);
    // The jump from 10 to 500 is 490 m in a single step and would add 980 particles if it counted
    // as travel.
    emitter->transform().setPosition({0, 0, 500});
    step();
    EXPECT_NEAR(ps->particleCount(), 20, 1) << "a teleport is not travel";
}

TEST_F(ParticleTest, BurstsFireAtTheirTimesEachCycle) {
    // In the second row the burst repeats at 0, 0.1 and 0.2 s, so 0.25 s sees 3 times 10
    // particles. The third and fourth rows look just before and just after a burst due at 0.5 s.
    struct Case {
        int count, cycles;
        float time, interval, duration;
        bool loop;
        double runFor;
        int expected;
    } cases[] = {
        {30, 1, 0.0f, 0.01f, 1.0f, false, 0.05, 30},
        {10, 3, 0.0f, 0.1f, 1.0f, false, 0.25, 30},
        {10, 1, 0.5f, 0.01f, 1.0f, false, 0.4, 0},
        {10, 1, 0.5f, 0.01f, 1.0f, false, 0.6, 10},
        {5, 1, 0.0f, 0.01f, 1.0f, true, 2.5, 15},  // cycles at 0, 1 and 2 s
    };
    for (const Case& c : cases) {
        // Clears the particles and the clock of the row before, so a burst at time 0 can fire
        // again.
        ps->stopAndClear();
        // A burst takes its time first and then the count, unlike the rows above, which begin with
        // the count.
        ps->emission.bursts = {{c.time, c.count, c.cycles, c.interval}};
        ps->duration = c.duration;
        ps->loop = c.loop;
        ps->play();
        runFor(c.runFor);
        EXPECT_EQ(ps->particleCount(), c.expected) << c.count << "x" << c.cycles << " at " << c.time;
    }
}

TEST_F(ParticleTest, ParticlesDieAtTheirLifetimeAndAFinishedCycleStopsPlaying) {
    ps->loop = false;
    ps->duration = 0.5f;
    ps->startLifetime = 1.0f;
    ps->emission.bursts = {{0, 20, 1, 0.01f}};
    ps->play();
    // At 0.6 s the cycle of 0.5 s is over but the burst from time 0 lives until 1 s; the second
    // run reaches 1.1 s, when both have ended.
    runFor(0.6);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());  // particles still alive
    EXPECT_EQ(ps->particleCount(), 20);
    runFor(0.5);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, StopEndsEmissionAtOnceAndPlayDoesNotRestartARunningSystem) {
    ps->emission.rateOverTime = 60;
    ps->play();
    runFor(0.5);
    float t = ps->time();
    ps->play();
    EXPECT_FLOAT_EQ(ps->time(), t);
    int n = ps->particleCount();
    ps->stop();
    // After stop() the system no longer counts as playing although particles are alive, unlike a
    // cycle that runs out, which plays until its last particle dies.
    EXPECT_FALSE(ps->isPlaying());
    runFor(0.5);
    EXPECT_EQ(ps->particleCount(), n);  // the living ones play out
    ps->stopAndClear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, SpeedAndGravityMoveParticles) {
    ps->startSpeed = 10;
    ps->gravityModifier = 1;
    // emit() works on a stopped system, and the particle still moves and ages without play().
    ps->emit(1);
    runFor(0.5);
    ASSERT_EQ(ps->particleCount(), 1);
    glm::vec3 p = ps->worldPosition(ps->particles()[0]);
    // Half a second at 10 m/s along the emitter's forward axis gives 5 m, and gravity pulls the
    // particle down about 1.23 m. The tolerances allow for moving in whole frames.
    EXPECT_NEAR(p.z, 5.0f, 0.2f);
    EXPECT_NEAR(p.y, -0.5f * 9.81f * 0.25f, 0.1f);
}

TEST_F(ParticleTest, ColourAndSizeFollowTheirCurvesOverLife) {
    ps->startLifetime = 2;
    ps->startColor = {1, 0.5f, 0, 1};
    ps->startSize = 2;
    ps->colorOverLifetime = {{1, {1, 1, 1, 0}}, {0, {1, 1, 1, 1}}};  // unsorted on purpose
    ps->sizeOverLifetime = {{0, 1}, {1, 0}};
    emitter->setActive(false);  // re-enable sorts the keys
    emitter->setActive(true);
    ps->stopAndClear();
    ps->emit(1);
    // One second is half the lifetime: alpha is halfway from 1 to 0, green keeps its start value
    // of 0.5 because the keys hold 1, and size is 2 times 0.5.
    runFor(1.0);
    const Particle& p = ps->particles().at(0);
    Color c = ps->currentColor(p);
    EXPECT_NEAR(c.a, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_NEAR(ps->currentSize(p), 1.0f, 0.02f);
}

TEST_F(ParticleTest, LocalSpaceFollowsTheEmitterWorldSpaceStaysBehind) {
    for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
        emitter->transform().setPosition({0, 0, 0});
        ps->stopAndClear();
        ps->simulationSpace = space;
        ps->emit(1);
        // The particle has to be simulated once at the origin before the emitter moves. With a
        // start speed of 0, any later offset in x comes from the emitter alone.
        step();
        emitter->transform().setPosition({5, 0, 0});
        step();
        float x = ps->worldPosition(ps->particles().at(0)).x;
        EXPECT_FLOAT_EQ(x, space == SimulationSpace::Local ? 5.0f : 0.0f);
    }
}

TEST_F(ParticleTest, PausedGameFreezesParticles) {
    ps->startSpeed = 10;
    ps->emit(1);
    step();
    world.setTimeScale(0);
    glm::vec3 before = ps->worldPosition(ps->particles()[0]);
    world.runFrames(30, kFrame);
    // Compared exactly, since with a time scale of 0 even a tiny drift would be wrong.
    EXPECT_EQ(ps->worldPosition(ps->particles()[0]), before);
}

TEST_F(ParticleTest, ConeEmitsWithinItsAngleAndTheSameSeedRepeats) {
    ps->shape.shape = EmitShape::Cone;
    ps->shape.angle = 10;
    ps->shape.radius = 0;
    ps->startSpeed = 1;
    ps->randomSeed = 42;
    ps->stopAndClear();
    ps->emit(200);
    std::vector<glm::vec3> first;
    for (auto& p : ps->particles()) {
        // The angle is measured from the forward axis. The clamp keeps rounding just above 1 from
        // turning acos into NaN, and the limit leaves a hundredth of a degree for float error.
        float angle = glm::degrees(std::acos(glm::clamp(glm::normalize(p.velocity).z, -1.0f, 1.0f)));
        EXPECT_LE(angle, 10.01f);
        first.push_back(p.velocity);
    }
    auto& other = world.createObject("Twin").addComponent<ParticleSystem>();
    other.stopAndClear();
    other.shape = ps->shape;
    other.startSpeed = 1;
    other.randomSeed = 42;
    other.emit(200);
    // Equal seeds must give equal velocities in the same order, so a change in how many random
    // numbers a particle draws has to affect both systems alike.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(other.particles()[i].velocity, first[i]);
}

TEST_F(ParticleTest, MaxParticlesCapsEmission) {
    ps->maxParticles = 50;
    // A single call asking for more than the cap fills the system to 50 and drops the other 30.
    ps->emit(80);
    EXPECT_EQ(ps->particleCount(), 50);
}

TEST_F(ParticleTest, SceneFieldsFillTheModules) {
    // The scene text writes the simulation space as a number, where 1 means World. With the rate
    // at 0 the burst is the only source, so the count after one step is exactly 12.
    auto& mgr = world.addSubsystem(std::make_unique<SceneManager>(world));
    auto roots = mgr.buildFromText(R"({ "objects": [ { "name": "Muzzle", "components": [
        { "type": "ParticleSystem", "loop": false, "duration": 1, "startLifetime": 0.5,
          "simulationSpace": 1, "emission": { "rateOverTime": 0, "bursts": [ { "time": 0, "count": 12 } ] },
          "colorOverLifetime": [ { "time": 0, "color": [1, 1, 0, 1] } ],
          "collision": { "enabled": true, "lifetimeLoss": 1 } } ] } ] })",
                                   "muzzle.json");
    auto* sys = roots.at(0)->getComponent<ParticleSystem>();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->simulationSpace, SimulationSpace::World);
    EXPECT_TRUE(sys->collision.enabled);
    EXPECT_FLOAT_EQ(sys->collision.lifetimeLoss, 1.0f);
    ASSERT_EQ(sys->emission.bursts.size(), 1u);
    step();
    EXPECT_EQ(sys->particleCount(), 12);  // played on awake
}

}  // namespace
}  // namespace ir::test
