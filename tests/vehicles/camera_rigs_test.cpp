// Camera rigs: the car camera rig behind a turning car, its re-target and enabled flag; the
// follow camera behind its target; the auto camera rig swinging round to its target's heading.
#include <gtest/gtest.h>

#include "platform/vehicles/cameras.h"
#include "platform/vehicles/car_camera_rig.h"
#include "platform/vehicles/vehicle_util.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace ir::test {
namespace {

using vehicle_detail::flat;

// Angle in degrees between where the camera is seen from the car and straight behind the car.
float angleOffBehind(const Object& car, const Object& cam) {
    glm::vec3 toCam = flat(cam.transform().position() - car.transform().position());
    glm::vec3 behind = -flat(car.transform().forward());
    return glm::degrees(std::acos(std::clamp(glm::dot(toCam, behind), -1.0f, 1.0f)));
}

class CarCameraRigTest : public VehicleTest {
protected:
    CarCameraRigTest() { ground(); }
    CarCameraRig& rig() {
        auto& o = world.createObject("car_cam");
        return o.addComponent<CarCameraRig>();
    }
};

TEST_F(CarCameraRigTest, StaysBehindATurningCar) {
    auto& c = car();
    auto& r = rig();
    r.SetTarget(&c.object());
    float worst = 0;
    for (int i = 0; i < 600; ++i) {
        c.Move(i > 120 ? 0.6f : 0, 0.6f, 0, false);
        step();
        if (i > 180) worst = std::max(worst, angleOffBehind(c.object(), r.object()));
    }
    EXPECT_GT(std::abs(yaw(c.object())), 1) << "the car did turn";
    EXPECT_LT(worst, 40);
    glm::vec3 rel = r.transform().position() - c.transform().position();
    EXPECT_NEAR(glm::length(glm::vec2(rel.x, rel.z)), r.distance, 3.0f);
    EXPECT_NEAR(rel.y, r.height, 1.0f);
    // It looks at the car: the car is ahead of the camera.
    EXPECT_GT(glm::dot(r.transform().forward(), glm::normalize(-rel)), 0.9f);
}

TEST_F(CarCameraRigTest, HoldsSteadyBehindACarAtSpeedDespiteThePhysicsRate) {
    // Frames at 60 Hz, physics at 50 Hz: the car moves on some frames and not others; the
    // camera must move with it exactly, or the car judders on screen.
    auto& c = car();
    auto& r = rig();
    r.SetTarget(&c.object());
    auto& f = world.createObject("follow").addComponent<FollowCamera>();
    f.SetTarget(&c.object());
    input(world).setButtonDown(vehicle_input::kAccelerate);
    runFor(8);
    ASSERT_GT(c.currentSpeed(), 100);
    for (Behaviour* cam : {static_cast<Behaviour*>(&r), static_cast<Behaviour*>(&f)}) {
        glm::vec3 prev = cam->transform().position() - c.transform().position();
        float worst = 0;
        for (int i = 0; i < 60; ++i) {
            step();
            glm::vec3 rel = cam->transform().position() - c.transform().position();
            worst = std::max(worst, glm::length(rel - prev));
            prev = rel;
        }
        EXPECT_LT(worst, 0.02f) << cam->className();
    }
}

TEST_F(CarCameraRigTest, PullsInFrontOfAWallBehindTheCarButNotOfAnotherCar) {
    auto& c = car();
    auto& wall = world.createObject("Wall");
    wall.transform().setPosition({0, 2, -4});
    wall.addComponent<BoxCollider>().size = {20, 4, 0.5f};
    auto& r = rig();
    r.SetTarget(&c.object());
    step(2);
    EXPECT_GT(r.transform().position().z, -3.75f) << "in front of the wall";
    EXPECT_LT(r.transform().position().z, c.transform().position().z);
    world.destroy(wall);
    car({0, 0, -5});  // a car parked behind: moving bodies never push the camera in
    step(2);
    EXPECT_NEAR(r.transform().position().z, -r.distance, 0.3);
}

TEST_F(CarCameraRigTest, DisabledRigStaysWhereItIs) {
    auto& c = car();
    auto& r = rig();
    r.SetTarget(&c.object());
    step(5);
    r.setEnabled(false);
    glm::vec3 p = r.transform().position();
    glm::quat q = r.transform().rotation();
    input(world).setButtonDown(vehicle_input::kAccelerate);
    runFor(2);
    EXPECT_EQ(r.transform().position(), p);
    EXPECT_EQ(r.transform().rotation(), q);
    r.setEnabled(true);
    runFor(2);
    EXPECT_NEAR(angleOffBehind(c.object(), r.object()), 0, 10) << "follows again once enabled";
}

TEST_F(CarCameraRigTest, RetargetFollowsTheActiveVehicle) {
    auto& a = car({0, 0, 0});
    auto& b = car({30, 0, 0});
    auto& r = rig();
    Object* active = &b.object();
    setActiveVehicleSource([&] { return active; });
    r.Retarget();
    EXPECT_EQ(r.target.get(), &b.object());
    step();
    EXPECT_NEAR(r.transform().position().x, 30, 0.5);
    active = &a.object();
    r.object().sendMessage("Retarget");
    EXPECT_EQ(r.target.get(), &a.object());
}

TEST_F(CarCameraRigTest, RetargetWithoutASourceTakesTheCarUnderControl) {
    auto& a = car({0, 0, 0});
    auto& b = car({30, 0, 0});
    a.controlEnabled = false;
    auto& r = rig();
    r.Retarget();
    EXPECT_EQ(r.target.get(), &b.object());
}

class FollowAndAutoCameras : public VehicleTest {};

TEST_F(FollowAndAutoCameras, FollowCameraSettlesBehindAndAboveItsTarget) {
    auto& t = world.createObject("target");
    t.transform().setEulerAngles({0, 90, 0});  // facing +x
    auto& cam = world.createObject("robot_cam").addComponent<FollowCamera>();
    cam.target = &t;
    runFor(3);
    glm::vec3 rel = cam.transform().position() - t.transform().position();
    EXPECT_NEAR(rel.x, -cam.distance, 0.1);
    EXPECT_NEAR(rel.z, 0, 0.1);
    EXPECT_NEAR(rel.y, cam.height, 0.1);
    // Re-aimed at a new target, it moves over there.
    auto& t2 = world.createObject("target2");
    t2.transform().setPosition({0, 0, 50});
    cam.SetTarget(&t2);
    runFor(4);
    EXPECT_NEAR(cam.transform().position().z, 50 - cam.distance, 0.5);
}

TEST_F(FollowAndAutoCameras, AShakeOfTheFollowCameraEasesOutInsteadOfVanishing) {
    auto& t = world.createObject("target");
    auto& cam = world.createObject("robot_cam").addComponent<FollowCamera>();
    cam.target = &t;
    runFor(1);
    glm::vec3 rest = cam.transform().position();
    cam.transform().setPosition(rest + glm::vec3(0.5f, 0.3f, 0));  // a camera shake's nudge
    step();
    float after1 = glm::distance(cam.transform().position(), rest);
    EXPECT_GT(after1, 0.3f) << "still visible the next frame";
    EXPECT_LT(after1, glm::length(glm::vec2(0.5f, 0.3f)));
    runFor(2);
    EXPECT_LT(glm::distance(cam.transform().position(), rest), 0.01f);
}

TEST_F(FollowAndAutoCameras, AutoCameraRigSwingsRoundToTheTargetsHeading) {
    auto& t = world.createObject("plane");
    auto& rigObj = world.createObject("plane_cam");
    auto& r = rigObj.addComponent<AutoCameraRig>();
    r.SetTarget(&t);
    step();
    EXPECT_LT(angleOffBehind(t, rigObj), 1);
    t.transform().setEulerAngles({0, 90, 0});
    step();
    EXPECT_GT(angleOffBehind(t, rigObj), 60) << "eases round, not snapping";
    runFor(5);
    EXPECT_LT(angleOffBehind(t, rigObj), 5);
    // Moving target: the rig keeps its offset however fast the target goes.
    for (int i = 0; i < 120; ++i) {
        t.transform().translate({0, 0, 70.0f / 60.0f});
        step();
    }
    EXPECT_NEAR(glm::length(rigObj.transform().position() - t.transform().position()),
                glm::length(r.offset), 0.5);
    // Through a loop: nose straight up, then over the top; the camera stays a number.
    for (float pitch : {-45.0f, -90.0f, -135.0f, -180.0f}) {
        t.transform().setEulerAngles({pitch, 90, 0});
        step(10);
        glm::vec3 p = rigObj.transform().position();
        glm::quat q = rigObj.transform().rotation();
        ASSERT_TRUE(std::isfinite(p.x + p.y + p.z) && std::isfinite(q.w + q.x + q.y + q.z)) << pitch;
    }
}

TEST_F(FollowAndAutoCameras, AutoCameraRigSwitchedOnWithATargetIsInPlaceBeforeItsFirstStep) {
    // A hand-over aims the plane camera at the plane, then switches it on; the frame it is
    // first drawn in must not show wherever the scene left it.
    auto& t = world.createObject("plane");
    t.transform().setPosition({30, 5, 40});
    auto& rigObj = world.createObject("plane_cam");
    rigObj.setActive(false);
    auto& r = rigObj.addComponent<AutoCameraRig>();
    r.SetTarget(&t);
    rigObj.setActive(true);
    EXPECT_NEAR(glm::distance(rigObj.transform().position(), t.transform().position() + r.offset), 0, 1e-3);
}

}  // namespace
}  // namespace ir::test
