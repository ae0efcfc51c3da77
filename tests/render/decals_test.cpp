// Decal pools: a full pool reuses its oldest mark, marks hold their opacity and then fade out
// and stop drawing, a mark lies on its surface, all marks of a texture draw as one call, and a
// scene change clears them. Marks on a body ride on the part they were laid on, hide with it
// and go when it is destroyed.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/render/decals.h"
#include "platform/render/mesh_raycast.h"
#include "platform/render/register.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "tests/support/world_fixture.h"

namespace ir {
namespace {

class DecalsTest : public test::WorldTest {
protected:
    void SetUp() override {
        installRender(world, true);
        pools = decals(world);
        ASSERT_NE(pools, nullptr);
        Object& cam = world.createObject("Camera");
        cam.transform().setPosition({0, 30, 0});
        cam.transform().setEulerAngles({90, 0, 0});  // looking straight down
        cam.addComponent<Camera>();
        renderer(world)->recordDrawList(true);
    }
    void mark(glm::vec3 at, glm::vec3 normal = {0, 1, 0}, glm::vec3 along = {0, 0, 1}) {
        pools->place(style, at, normal, along, {2, 3});
    }
    std::vector<Object*> drawnDecals() {
        step();
        renderer(world)->lastFrameStats();
        std::vector<Object*> out;
        for (auto& h : renderer(world)->mainViewObjects())
            if (h.get() && h->name() == "Decal") out.push_back(h.get());
        return out;
    }
    Decals* pools = nullptr;
    DecalStyle style{"textures/scorch.png", {0.1f, 0.1f, 0.1f, 0.8f}, 3, 10, 4};
};

TEST_F(DecalsTest, AFullPoolMovesItsOldestMarkAndAllDrawAsOneCall) {
    const int before = (step(), renderer(world)->lastFrameStats().drawCalls);
    for (int i = 0; i < 5; ++i) {
        mark({float(i) * 4, 0, 0});
        step();
    }
    EXPECT_EQ(pools->liveCount(style.texture), 3);
    std::vector<float> xs;
    for (Object* o : drawnDecals()) xs.push_back(o->transform().position().x);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{8, 12, 16}));  // the first two were moved
    EXPECT_EQ(renderer(world)->lastFrameStats().drawCalls, before + 1);
}

TEST_F(DecalsTest, MarksHoldThenFadeOutAndStopDrawing) {
    mark({0, 0, 0});
    runFor(5);
    ASSERT_EQ(pools->opacities(style.texture).size(), 1u);
    EXPECT_NEAR(pools->opacities(style.texture)[0], 0.8f, 1e-3f);
    runFor(3);  // 8 s: half way through the last 4 s
    EXPECT_NEAR(pools->opacities(style.texture)[0], 0.4f, 0.02f);
    EXPECT_EQ(drawnDecals().size(), 1u);
    runFor(2.1);
    EXPECT_EQ(pools->liveCount(style.texture), 0);
    EXPECT_TRUE(drawnDecals().empty());
    mark({1, 0, 1});  // the slot is used again
    EXPECT_EQ(drawnDecals().size(), 1u);
}

TEST_F(DecalsTest, AMarkLiesOnItsSurfaceAlongItsDirection) {
    const glm::vec3 normal = glm::normalize(glm::vec3(1, 1, 0));  // a 45° slope
    mark({0, 0, 0}, normal, {1, 0, 1});
    std::vector<Object*> drawn = drawnDecals();
    ASSERT_EQ(drawn.size(), 1u);
    const Transform& t = drawn[0]->transform();
    EXPECT_NEAR(glm::dot(t.up(), normal), 1, 1e-4f);
    EXPECT_NEAR(glm::dot(t.forward(), normal), 0, 1e-4f);
    EXPECT_GT(glm::dot(t.forward(), glm::vec3(0, 0, 1)), 0.5f);  // as much along z as the slope allows
    EXPECT_NEAR(glm::length(t.position() - normal * Decals::kLift), 0, 1e-4f);
    EXPECT_NEAR(t.localScale().x, 2, 1e-5f);
    EXPECT_NEAR(t.localScale().z, 3, 1e-5f);
}

TEST_F(DecalsTest, HitsOnOneSpotRenewItsMarkInsteadOfStacking) {
    mark({0, 0, 0});
    runFor(7);
    mark({0.1f, 0, 0});  // within a quarter of its size: the same mark, fresh again
    EXPECT_EQ(pools->liveCount(style.texture), 1);
    runFor(5);
    EXPECT_EQ(pools->liveCount(style.texture), 1);  // 12 s after the first, alive by the renewal
    mark({1.5f, 0, 0});  // beside it: a second mark
    EXPECT_EQ(pools->liveCount(style.texture), 2);
}

// A body: a root that moves, turns and is stretched, and a part under it the mark is laid on.
struct Body {
    Object* root;
    Object* part;
};
Body body(World& world) {
    Object& root = world.createObject("Car");
    Object& part = world.createObject("Door", &root.transform());
    part.transform().setLocalPosition({0, 1, 0});
    part.transform().setLocalScale({2, 1, 1});
    return {&root, &part};
}

TEST_F(DecalsTest, AMarkOnABodyRidesOnItsPartHidesWithItAndGoesWithIt) {
    Body car = body(world);
    // On the part's face at x = +0.5 of its own space, one metre out in the world.
    const glm::vec3 local{0.5f, 0.2f, 0};
    pools->placeOn(style, *car.part, car.part->transform().transformPoint(local), {1, 0, 0}, {0, 0, 1}, {0.4f, 0.4f});
    car.root->transform().setPosition({6, 0, -3});
    car.root->transform().setEulerAngles({0, 70, 25});
    std::vector<Object*> drawn = drawnDecals();
    ASSERT_EQ(drawn.size(), 1u);
    const Transform& t = drawn[0]->transform();
    const glm::vec3 faceNormal = car.part->transform().transformDirection({1, 0, 0});  // stretching keeps this face's normal
    EXPECT_NEAR(glm::dot(t.up(), faceNormal), 1, 1e-4f);
    EXPECT_NEAR(glm::distance(t.position(), car.part->transform().transformPoint(local) + faceNormal * Decals::kLift), 0,
                1e-4f);
    EXPECT_NEAR(t.localScale().x, 0.4f, 1e-5f);  // the part's stretch does not stretch the mark

    car.part->setActive(false);
    EXPECT_TRUE(drawnDecals().empty());
    EXPECT_EQ(pools->liveCount(style.texture), 1);
    car.part->setActive(true);
    EXPECT_EQ(drawnDecals().size(), 1u);

    world.destroyImmediate(*car.root);
    EXPECT_TRUE(drawnDecals().empty());
    EXPECT_EQ(pools->liveCount(style.texture), 0);
    mark({0, 0, 0});  // its slot serves the ground again
    EXPECT_EQ(drawnDecals().size(), 1u);
}

TEST_F(DecalsTest, MarksOnABodyShareThePoolAndRenewOnTheirPart) {
    Body car = body(world);
    const glm::vec3 side = car.part->transform().transformPoint({0.5f, 0, 0});
    pools->placeOn(style, *car.part, side, {1, 0, 0}, {0, 0, 1}, {0.4f, 0.4f});
    car.root->transform().setPosition({3, 0, 0});
    step();
    // The same spot of the part, now somewhere else in the world: the same mark.
    pools->placeOn(style, *car.part, car.part->transform().transformPoint({0.5f, 0.02f, 0}), {1, 0, 0}, {0, 0, 1},
                   {0.4f, 0.4f});
    EXPECT_EQ(pools->liveCount(style.texture), 1);
    step();
    // Where the mark was laid in the world, but the part has moved on: a new one.
    pools->placeOn(style, *car.part, side, {1, 0, 0}, {0, 0, 1}, {0.4f, 0.4f});
    EXPECT_EQ(pools->liveCount(style.texture), 2);
    // A full pool (three) takes its oldest mark for the next, wherever it goes.
    mark({8, 0, 0});
    step();
    mark({12, 0, 0});
    EXPECT_EQ(pools->liveCount(style.texture), 3);
    car.root->transform().setPosition({-3, 0, 0});
    std::vector<Object*> drawn = drawnDecals();
    ASSERT_EQ(drawn.size(), 3u);
    int onTheCar = 0;
    for (Object* o : drawn) onTheCar += glm::distance(o->transform().position(), car.part->transform().position()) < 2;
    EXPECT_EQ(onTheCar, 1);
}

// Rays find the drawn surface of a body's parts: the nearest front face, in each part's own
// space (its stretch included), none on hidden or undrawn parts, none behind or beyond reach.
TEST_F(DecalsTest, RaysMeetTheNearestDrawnFaceOfABodysParts) {
    Object& root = world.createObject("Walker");
    auto part = [&](const char* name, glm::vec3 at, glm::vec3 scale) -> Object& {
        Object& o = world.createObject(name, &root.transform());
        o.transform().setLocalPosition(at);
        o.transform().setLocalScale(scale);
        o.addComponent<MeshFilter>().mesh = "box";
        o.addComponent<MeshRenderer>();
        return o;
    };
    Object& body = part("Body", {0, 0, 0}, {2, 1, 1});      // x from -1 to 1
    Object& shield = part("Shield", {0, 0, -2}, {1, 1, 0.2f});  // in front of it along -z
    Object& bare = world.createObject("Bare", &root.transform());  // a mesh that is not drawn
    bare.transform().setLocalPosition({0, 0, 2});
    bare.addComponent<MeshFilter>().mesh = "box";
    struct Case {
        const char* what;
        glm::vec3 from, dir;
        float reach;
        Object* part;  // nullptr: no hit
        glm::vec3 point, normal;
    } cases[] = {
        {"the stretched side", {-5, 0, 0}, {1, 0, 0}, 10, &body, {-1, 0, 0}, {-1, 0, 0}},
        {"the nearer part", {0, 0, -5}, {0, 0, 1}, 10, &shield, {0, 0, -2.1f}, {0, 0, -1}},
        {"past the shield's edge", {0.8f, 0, -5}, {0, 0, 1}, 10, &body, {0.8f, 0, -0.5f}, {0, 0, -1}},
        {"out of reach", {-5, 0, 0}, {1, 0, 0}, 3.5f, nullptr, {}, {}},
        {"from inside (back faces only)", {0, 0, 0}, {1, 0, 0}, 10, nullptr, {}, {}},
        {"an undrawn mesh", {0, 0, 5}, {0, 0, -1}, 2.6f, nullptr, {}, {}},
        {"a slanted shot", {-5, 0, 1}, {1, 0, -0.2f}, 10, &body, {-1, 0, 0.2f}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        MeshRayHit hit;
        const bool found = raycastMeshes(root, c.from, c.dir, c.reach, hit);
        EXPECT_EQ(found, c.part != nullptr) << c.what;
        if (!found || !c.part) continue;
        EXPECT_EQ(hit.part, c.part) << c.what;
        EXPECT_NEAR(glm::distance(hit.point, c.point), 0, 1e-4f) << c.what;
        EXPECT_NEAR(glm::dot(hit.normal, c.normal), 1, 1e-4f) << c.what;
    }
    shield.setActive(false);  // hidden: the ray goes on to the body
    MeshRayHit hit;
    ASSERT_TRUE(raycastMeshes(root, {0, 0, -5}, {0, 0, 1}, 10, hit));
    EXPECT_EQ(hit.part, &body);
}

TEST_F(DecalsTest, ASceneChangeClearsTheMarks) {
    mark({0, 0, 0});
    mark({4, 0, 0});
    Body car = body(world);
    pools->placeOn(style, *car.part, car.part->transform().position(), {0, 1, 0}, {0, 0, 1}, {0.4f, 0.4f});
    pools->sceneChanged();
    EXPECT_EQ(pools->liveCount(style.texture), 0);
    EXPECT_TRUE(drawnDecals().empty());
}

}  // namespace
}  // namespace ir
