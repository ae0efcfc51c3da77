// What the player sees while each mission is played: the camera that fills the screen (the
// introduction camera, then the avatars' own) is never inside level geometry, starts with a
// clear view of the avatar and never sits for long behind a wall, a hill or a building.
#include <gtest/gtest.h>

#include <string>

#include "core/game_manager.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "tests/reliability/mission_runner.h"

namespace ir::test {
namespace {

// The first piece of static level geometry between the camera and a point, or nullptr.
// Bodies (the avatars, traffic, enemies, a parked car) move and are not level geometry.
Collider* staticBlocker(World& world, const glm::vec3& from, const glm::vec3& to) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    if (length < 0.01f) return nullptr;
    for (auto& hit : Physics::raycastAll(world, from, d, length)) {
        Collider* c = hit.collider.get();
        if (c && !c->attachedRigidbody()) return c;
    }
    return nullptr;
}

// Static geometry the camera itself stands in (a ray from inside a box does not hit it).
Collider* staticAround(World& world, const glm::vec3& at) {
    for (Collider* c : Physics::overlapSphere(world, at, 0.15f))
        if (!c->attachedRigidbody()) return c;
    return nullptr;
}

TEST(CameraView, TheCameraShowsTheAvatarFromInsideTheLevelInEveryMission) {
    constexpr double kFrame = 1.0 / 60;
    constexpr double kLongestHidden = 1.0;  // seconds a passing wall or hill may cover the avatar
    for (int level = 0; level < 12; ++level) {
        SCOPED_TRACE("mission " + std::to_string(level));
        reliability::MissionRunner run(true);
        ASSERT_TRUE(run.start(level));
        World& world = run.world;
        double hiddenSince = -1, longestHidden = 0, firstView = -1;
        std::string worst, inside;
        for (int frame = 0; frame < 60 * 400 && run.outcome.empty(); ++frame) {
            world.step(kFrame);
            auto* gm = core::GameManager::instance.get();
            Camera* cam = renderer(world) ? renderer(world)->mainCamera() : nullptr;
            Object* avatar = gm ? gm->activePlayer.get() : nullptr;
            // A camera that draws no objects shows the sky alone: nothing to be behind.
            if (!cam || cam->cullingMask == 0 || !avatar || !avatar->activeInHierarchy()) continue;
            const double now = world.time().time;
            if (firstView < 0) firstView = now;
            const glm::vec3 eye = cam->transform().position();
            if (Collider* c = staticAround(world, eye); c && inside.empty())
                inside = reliability::pathOf(cam->object()) + " in " + reliability::pathOf(c->object()) + " at " +
                         std::to_string(now) + " s, height " + std::to_string(eye.y);
            Collider* blocker = staticBlocker(world, eye, avatar->transform().position() + glm::vec3(0, 1, 0));
            if (!blocker) {
                hiddenSince = -1;
                continue;
            }
            if (hiddenSince < 0) hiddenSince = now;
            if (now - firstView < 0.1) ADD_FAILURE() << "the first view (" << reliability::pathOf(cam->object()) << ") is behind "
                                            << reliability::pathOf(blocker->object());
            if (now - hiddenSince > longestHidden) {
                longestHidden = now - hiddenSince;
                worst = reliability::pathOf(blocker->object()) + " from " + std::to_string(hiddenSince) + " s (camera " +
                        reliability::pathOf(cam->object()) + ")";
            }
        }
        EXPECT_EQ(run.outcome, "win");
        EXPECT_GE(firstView, 0) << "a camera showed the avatar";
        EXPECT_EQ(inside, "") << "the camera stood inside level geometry";
        EXPECT_LE(longestHidden, kLongestHidden) << "the avatar was hidden behind " << worst;
    }
}

}  // namespace
}  // namespace ir::test
