// Interpolated bodies: drawn smoothly between 50 Hz steps at a 144 Hz frame rate, while what
// the game computes (Update, messages, ray casts) keeps the simulated poses.
#include <algorithm>
#include <cstring>

#include "tests/physics/physics_fixture.h"

namespace ir::test {
namespace {

constexpr double k144 = 1.0 / 144.0;

// Notes where its object is in Update and in LateUpdate (where cameras read it), and can move
// it there like game code; optionally casts a ray in LateUpdate, as a camera avoiding walls does.
class Probe : public Behaviour {
    IR_COMPONENT(Probe)
public:
    std::vector<glm::vec3> inUpdate, inLateUpdate;
    std::vector<float> rayDistances;
    int frame = 0;
    int moveInUpdateAt = -1, moveInLateUpdateAt = -1;
    glm::vec3 moveTo{0};
    bool castRays = false;

    void update() override {
        if (frame == moveInUpdateAt) transform().setPosition(moveTo);
        inUpdate.push_back(transform().position());
    }
    void lateUpdate() override {
        inLateUpdate.push_back(transform().position());
        if (castRays) {
            RaycastHit hit;
            // From above the simulated body (the drawn one lags behind it).
            glm::vec3 from = object().getComponent<Rigidbody>()->position() + glm::vec3(0, 5, 0);
            rayDistances.push_back(Physics::raycast(world(), from, {0, -1, 0}, hit) ? hit.distance
                                                                                    : -1);
        }
        if (frame == moveInLateUpdateAt) transform().setPosition(moveTo);
        ++frame;
    }
    static void reflect(Reflector<Probe>&) {}
};

class InterpolationTest : public PhysicsTest {
protected:
    // A ball gliding along +x at 1 m/s without gravity or drag.
    Probe& glider(const std::string& name, bool interpolate, float z = 0) {
        Object& o = sphere(name, {0, 0, z}, 0.25f, 1);
        auto* rb = o.getComponent<Rigidbody>();
        rb->interpolate = interpolate;
        rb->angularDrag = 0;
        rb->setVelocity({1, 0, 0});
        return o.addComponent<Probe>();
    }
    void frames(int n) { world.runFrames(n, k144); }
};

TEST_F(InterpolationTest, DrawnPoseMovesEvenlyBetweenStepsAtADisplayRateOf144Hz) {
    Physics::setGravity(world, {0, 0, 0});
    Probe& smooth = glider("Smooth", true);
    Probe& stepped = glider("Stepped", false, 3);
    frames(144);
    const float perFrame = float(k144);  // 1 m/s
    int repeatsStepped = 0;
    for (size_t i = 10; i < smooth.inLateUpdate.size(); ++i) {
        float d = smooth.inLateUpdate[i].x - smooth.inLateUpdate[i - 1].x;
        EXPECT_GT(d, 0) << "frame " << i;  // moves every frame, never back
        EXPECT_NEAR(d, perFrame, perFrame * 0.02f) << "frame " << i;
        repeatsStepped += stepped.inLateUpdate[i].x == stepped.inLateUpdate[i - 1].x;
    }
    // Without interpolation the same motion stands still for most frames: the judder.
    EXPECT_GT(repeatsStepped, 60);
    // Drawn one step late, between the last two simulated poses.
    for (size_t i = 10; i < smooth.inLateUpdate.size(); ++i) {
        float simulated = smooth.inUpdate[i].x;
        EXPECT_LE(smooth.inLateUpdate[i].x, simulated + 1e-6f) << "frame " << i;
        EXPECT_GE(smooth.inLateUpdate[i].x, simulated - 0.02f - 1e-5f) << "frame " << i;
    }
    // Update reads the simulated pose, the same as the body without interpolation.
    for (size_t i = 0; i < smooth.inUpdate.size(); ++i)
        ASSERT_EQ(smooth.inUpdate[i].x, stepped.inUpdate[i].x) << "frame " << i;
    EXPECT_EQ(smooth.getComponent<Rigidbody>()->position().x, stepped.inUpdate.back().x);
}

TEST_F(InterpolationTest, GameCodeThatPlacesABodyStillTeleportsIt) {
    Physics::setGravity(world, {0, 0, 0});
    const glm::vec3 there{50, 0, 0};
    struct Case {
        const char* where;
        bool inUpdate;
    } cases[] = {{"Update", true}, {"LateUpdate", false}};
    for (const Case& c : cases) {
        Probe& p = glider(std::string("Ball ") + c.where, true, c.inUpdate ? 0.0f : 6.0f);
        p.moveTo = there + glm::vec3(0, 0, p.transform().position().z);
        (c.inUpdate ? p.moveInUpdateAt : p.moveInLateUpdateAt) = 40;
        frames(80);
        auto* rb = p.getComponent<Rigidbody>();
        if (c.inUpdate) {
            EXPECT_EQ(p.inLateUpdate[40].x, there.x) << c.where << ": drawn where it was put";
        }
        // From then on it is simulated and drawn from the new place, never blended in from the
        // old one (which was about 0.3 m along x).
        for (size_t i = 41; i < p.inLateUpdate.size(); ++i) {
            EXPECT_GE(p.inLateUpdate[i].x, there.x - 1e-4f) << c.where << " frame " << i;
            EXPECT_GE(p.inUpdate[i].x, there.x - 1e-4f) << c.where << " frame " << i;
        }
        // Moving on at 1 m/s from there: 39 or 40 frames of 1/144 s after the move.
        EXPECT_NEAR(rb->position().x, there.x + 40 * float(k144), 0.03f) << c.where;
        EXPECT_NEAR(rb->velocity().x, 1, 1e-4f) << c.where;
    }
}

// The same scene run twice, interpolation on and off: every physics message, every simulated
// pose and every ray cast comes out the same, bit for bit.
struct SceneRun {
    std::vector<std::string> messages;
    std::vector<float> poses;
    std::vector<float> rays;
};

SceneRun fallThroughAZone(bool interpolate) {
    World world;
    installPhysics(world);
    Object& ground = world.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {20, 1, 20};
    Object& zone = world.createObject("Zone");
    zone.transform().setPosition({0, 2, 0});
    auto& zc = zone.addComponent<BoxCollider>();
    zc.size = {4, 1, 4};
    zc.isTrigger = true;
    SceneRun run;
    std::vector<Object*> balls;
    for (int i = 0; i < 4; ++i) {
        Object& b = world.createObject("Ball" + std::to_string(i));
        b.transform().setPosition({float(i) * 0.6f - 0.9f, 4.0f + float(i) * 0.5f, 0.1f * float(i)});
        b.addComponent<SphereCollider>().radius = 0.25f;
        b.getComponent<SphereCollider>()->bounciness = 0.4f;
        auto& rb = b.addComponent<Rigidbody>();
        rb.interpolate = interpolate;
        rb.setVelocity({0.5f, 0, float(i % 2) - 0.5f});
        // A child trigger follows the body (a pickup sensor on a vehicle).
        Object& sensor = world.createObject("Sensor" + std::to_string(i), &b.transform());
        sensor.transform().setLocalPosition({0, 0.5f, 0});
        auto& sc = sensor.addComponent<SphereCollider>();
        sc.radius = 0.3f;
        sc.isTrigger = true;
        auto& rec = b.addComponent<Recorder>();
        rec.onMessage = [&run, &world, i](const std::string& kind, Collider* other) {
            run.messages.push_back(std::to_string(world.time().frameCount) + " Ball" + std::to_string(i) + " " +
                                   kind + " " + (other ? other->object().name() : "?"));
        };
        b.addComponent<Probe>().castRays = true;
        balls.push_back(&b);
    }
    for (int f = 0; f < 144 * 3; ++f) {
        world.step(k144);
        for (auto* b : balls) {
            glm::vec3 p = b->getComponent<Rigidbody>()->position();
            glm::quat q = b->getComponent<Rigidbody>()->rotation();
            run.poses.insert(run.poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
    }
    for (auto* b : balls) {
        auto& r = b->getComponent<Probe>()->rayDistances;
        run.rays.insert(run.rays.end(), r.begin(), r.end());
        // Update saw the simulated poses too.
        auto& u = b->getComponent<Probe>()->inUpdate;
        for (auto& p : u) run.poses.insert(run.poses.end(), {p.x, p.y, p.z});
    }
    return run;
}

TEST(PhysicsInterpolation, MessagesPosesAndRayCastsAreTheSameWithAndWithoutIt) {
    setLogToStderr(false);
    SceneRun off = fallThroughAZone(false);
    SceneRun on = fallThroughAZone(true);
    setLogToStderr(true);
    EXPECT_EQ(on.messages, off.messages);
    ASSERT_EQ(on.poses.size(), off.poses.size());
    EXPECT_EQ(std::memcmp(on.poses.data(), off.poses.data(), on.poses.size() * sizeof(float)), 0);
    // Cast in LateUpdate while the drawn poses stand in the transforms: they hit the
    // simulated balls, exactly where they are without interpolation.
    EXPECT_EQ(on.rays, off.rays);
    EXPECT_EQ(std::count(on.rays.begin(), on.rays.end(), -1.0f), 0);
    // The scene did what it should: through the zone, onto the ground.
    auto has = [&](const std::string& what) {
        for (auto& m : off.messages)
            if (m.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("Ball0 triggerEnter Zone"));
    EXPECT_TRUE(has("Ball0 collisionEnter Ground"));
    EXPECT_TRUE(has("Ball3 triggerExit Zone"));
}

}  // namespace
}  // namespace ir::test
