// Decal pools: a full pool reuses its oldest mark, marks hold their opacity and then fade out
// and stop drawing, a mark lies on its surface, all marks of a texture draw as one call, and a
// scene change clears them.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/render/decals.h"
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

TEST_F(DecalsTest, ASceneChangeClearsTheMarks) {
    mark({0, 0, 0});
    mark({4, 0, 0});
    pools->sceneChanged();
    EXPECT_EQ(pools->liveCount(style.texture), 0);
    EXPECT_TRUE(drawnDecals().empty());
}

}  // namespace
}  // namespace ir
