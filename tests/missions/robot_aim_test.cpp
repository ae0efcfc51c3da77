// The robot as the gameplay scene loads it, in shooting mode: the raised arm's gun, the bullet
// stream and the missiles point where the look camera (the cross-hair) points, up or down, and
// the body takes its rest pose again when the mode ends.
#include <gtest/gtest.h>

#include <cmath>

#include "avatars/cameras.h"
#include "avatars/player_controller.h"
#include "combat/projectiles.h"
#include "core/game_manager.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/widgets.h"
#include "tests/content/content_fixture.h"

namespace ir::test {
namespace {

// Degrees up of a direction, and its heading.
float pitchOf(const glm::vec3& d) { return glm::degrees(std::atan2(d.y, glm::length(glm::vec2(d.x, d.z)))); }
float yawOf(const glm::vec3& d) { return glm::degrees(std::atan2(d.x, d.z)); }
float angleBetween(const glm::vec3& a, const glm::vec3& b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

class RobotAim : public ContentTest {
protected:
    void SetUp() override {
        prefs().setInt("ShootingStatus", 1);
        prefs().setInt("OpenSelectedLevel", 8);
        ASSERT_TRUE(openScene("GamePlay"));
        gm = core::GameManager::instance.get();
        ASSERT_NE(gm, nullptr);
        pc = gm->activePlayer->getComponent<avatars::PlayerController>();
        ASSERT_NE(pc, nullptr);
        // Close the briefing as a player does: the robot camera comes on with the controls.
        closeBriefing();
        if (HasFatalFailure()) return;
        gm->GroundShootingMode();
        ASSERT_TRUE(pc->inShootingMode());
        look = pc->mainCam->getComponent<avatars::SmoothMouseLook>();
        ASSERT_NE(look, nullptr);
    }
    // Holds the look at `pitch` degrees (up positive) until the camera has eased there.
    void lookAt(float pitch) {
        for (int i = 0; i < 120; ++i) {
            look->rotationY = pitch;
            step();
        }
    }

    core::GameManager* gm = nullptr;
    avatars::PlayerController* pc = nullptr;
    avatars::SmoothMouseLook* look = nullptr;
};

TEST_F(RobotAim, TheGunAndTheShotsFollowTheCrossHairUpAndDown) {
    for (float pitch : {0.0f, 25.0f, 55.0f, -20.0f}) {
        SCOPED_TRACE("look pitch " + std::to_string(pitch));
        lookAt(pitch);
        const glm::vec3 view = pc->mainCam->transform().forward();
        ASSERT_NEAR(pitchOf(view), pitch, 1.5f);
        const Transform& gun = pc->gunMesh->transform();
        ASSERT_TRUE(pc->gunMesh->activeInHierarchy());
        ASSERT_NE(gun.parent(), nullptr);
        const Transform& arm = *gun.parent();
        // The barrel (the gun's z) lies along the raised arm (its -y) and points at the view.
        EXPECT_LT(angleBetween(gun.forward(), -arm.up()), 1.0f);
        EXPECT_LT(angleBetween(gun.forward(), view), 2.0f);
        // Bullets and missiles leave along the view too.
        EXPECT_LT(angleBetween(pc->bullets->transform().forward(), view), 2.0f);
        EXPECT_LT(angleBetween(pc->bulletSpawnPoint->transform().forward(), view), 2.0f);
        // Shots leave at the gun's muzzle, not at the chest a metre away. (The shots turn about
        // the shoulders, the body bends at the waist: the two part a little at steep angles.)
        const glm::vec3 muzzle = gun.position() + gun.forward() * 0.4f;
        EXPECT_LT(glm::distance(pc->bullets->transform().position(), muzzle), 0.6f);
        EXPECT_LT(glm::distance(pc->bulletSpawnPoint->transform().position(), muzzle), 0.75f);
    }
}

TEST_F(RobotAim, AMissileFlysWhereTheCrossHairPoints) {
    lookAt(30);
    const float heading = yawOf(pc->mainCam->transform().forward());
    input(world).setButtonDown("FireMissile");
    step();
    input(world).setButtonUp("FireMissile");
    step(3);
    auto missiles = world.findObjectsOfType<combat::MissileMover>();
    ASSERT_EQ(missiles.size(), 1u);
    const glm::vec3 v = missiles.front()->getComponent<Rigidbody>()->velocity();
    ASSERT_GT(glm::length(v), 10.0f);
    EXPECT_NEAR(pitchOf(v), 30, 2.5f);
    EXPECT_NEAR(yawOf(v), heading, 2.5f);
}

// Over the shoulder: the robot stands in the left part of the picture, and the line from the
// camera through the cross-hair (the screen centre) passes clear of it, so it never hides what
// the player aims at.
TEST_F(RobotAim, TheRobotStandsLeftOfTheCrossHairAndClearOfIt) {
    for (float pitch : {0.0f, 20.0f, -10.0f}) {
        SCOPED_TRACE("look pitch " + std::to_string(pitch));
        lookAt(pitch);
        const Camera* cam = pc->mainCam->getComponent<Camera>();
        ASSERT_NE(cam, nullptr);
        const glm::ivec2 screen{1280, 720};
        const glm::vec4 chest = cam->projectionMatrix(screen) * cam->viewMatrix() *
                                glm::vec4(gm->activePlayer->transform().position() + glm::vec3(0, 1.4f, 0), 1);
        ASSERT_GT(chest.w, 0) << "the robot is in front of the camera";
        EXPECT_LT(chest.x / chest.w, -0.2f) << "left of the centre by a tenth of the picture or more";
        const Transform& eye = pc->mainCam->transform();
        for (auto& hit : Physics::raycastAll(world, eye.position(), eye.forward(), 40.0f)) {
            Rigidbody* body = hit.rigidbody();
            EXPECT_FALSE(body && &body->object() == gm->activePlayer.get()) << "the cross-hair line passes the robot";
        }
    }
}

TEST_F(RobotAim, LeavingShootingModePutsTheBodyAndTheShotsBackAtRest) {
    lookAt(40);
    gm->GroundShootingMode();  // the toggle leaves the mode
    ASSERT_FALSE(pc->inShootingMode());
    step(10);
    const Transform& robot = gm->activePlayer->transform();
    // The upper body's parts (under its bone) face ahead again, and the gun's arm hangs.
    ASSERT_GT(pc->playerUperBody->transform().childCount(), 0u);
    const Transform& upper = pc->playerUperBody->transform().child(0);
    EXPECT_LT(angleBetween(upper.forward(), robot.forward()), 1.0f) << "the upper body stands straight";
    EXPECT_LT(angleBetween(pc->gunMesh->transform().parent()->up(), robot.up()), 1.0f) << "the arm hangs";
    // Shots out of shooting mode go straight ahead, level.
    EXPECT_NEAR(pitchOf(pc->bullets->transform().forward()), 0, 0.5f);
    EXPECT_NEAR(pitchOf(pc->bulletSpawnPoint->transform().forward()), 0, 0.5f);
}

}  // namespace
}  // namespace ir::test
