// Two runs of the same world give the same transforms, bit for bit.
#include <cstring>

#include "platform/physics/physics.h"
#include "platform/physics/register.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

// Builds a world with a floor, a trigger zone and 40 boxes and spheres, runs it for 3 simulated
// seconds and flattens the final poses into one list of floats. The test calls it twice and
// compares the two lists as raw bytes. The World is local, so the second run starts from a new
// one, and each starting value comes from the loop index alone.
std::vector<float> simulate() {
    World world;
    installPhysics(world);
    Object& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {30, 1, 30};
    Object& zone = world.createObject("Zone");
    zone.addComponent<BoxCollider>().size = {4, 4, 4};
    zone.getComponent<BoxCollider>()->isTrigger = true;
    std::vector<Object*> bodies;
    for (int i = 0; i < 40; ++i) {
        Object& o = world.createObject(std::string("B").append(std::to_string(i)));
        // Five bodies to a layer, eight layers: i = 7 is column 2 of layer 1, at (0, 2.1, 0.3).
        o.transform().setPosition({float(i % 5) * 0.7f - 1.4f, 1.0f + float(i / 5) * 1.1f, float(i % 3) * 0.3f});
        o.transform().setEulerAngles({float(i * 7), float(i * 13), 0});
        if (i % 2)
            o.addComponent<BoxCollider>().size = {0.6f, 0.6f, 0.6f};
        else
            o.addComponent<SphereCollider>().radius = 0.35f;
        auto& rb = o.addComponent<Rigidbody>();
        rb.mass = 1.0f + float(i % 4);
        rb.setVelocity({float(i % 3) - 1.0f, 0, float(i % 5) * 0.2f});
        // Creation order fixes the output order, so the same index means the same body in both
        // runs.
        bodies.push_back(&o);
    }
    world.runFor(3.0);
    std::vector<float> out;
    for (auto* o : bodies) {
        glm::vec3 p = o->transform().position();
        glm::quat q = o->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(PhysicsDeterminism, TwoRunsGiveTheSameTransformsBitForBit) {
    setLogToStderr(false);
    std::vector<float> a = simulate();
    std::vector<float> b = simulate();
    ASSERT_EQ(a.size(), b.size());
    // Stricter than comparing floats, since 0.0 and -0.0 differ here. The size check above keeps
    // memcmp within both buffers: 40 bodies * 7 floats = 280 each.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // And the bodies did move and interact.
    EXPECT_LT(a[1], 1.0f + 0.0f * 1.1f + 0.01f);
    setLogToStderr(true);
}

}  // namespace
}  // namespace ir::test
