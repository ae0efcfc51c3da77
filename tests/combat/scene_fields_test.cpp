// Scene files name the game's components and their fields as the level data writes them:
// references to objects, components and templates, clips, vectors and the patrol record.
#include <gtest/gtest.h>

#include "avatars/player_controller.h"
#include "avatars/waypoints.h"
#include "combat/enemies.h"
#include "combat/walking_robot.h"
#include "objectives/objective_triggers.h"
#include "platform/scene/scene.h"
#include "tests/combat/game_fixture.h"

namespace game_test {
namespace {

// Builds a small scene from JSON text and checks that the values arrive in the fields of the
// game's components, then checks the class registry by name. Both tests rest on the fixture's
// constructor, which registers the classes before a test body runs. The scene test adds the scene
// manager itself, builds the objects, looks them up by name and compares fields with the text. The
// registry test covers the other names that are resolved from strings: component types, and the
// methods called by name after a delay.
TEST_F(GameTest, SceneFilesSetTheGameComponentsFieldsByTheirNames) {
    auto& scenes = world.addSubsystem(std::make_unique<SceneManager>(world));
    // A value starting with @ refers to another object by its id, and a path such as
    // @turret/Muzzle goes on to a child. The field's type decides what is stored: @bar ends up as
    // the Slider component on that object, while @canvas is given to a field that takes an object.
    // The patrol record nests its list one level deeper, under wP.
    const char* text = R"({ "objects": [
      { "id": "bar", "name": "Bar", "components": [ { "type": "Slider" } ] },
      { "id": "canvas", "name": "Canvas" },
      { "id": "wp", "name": "WayPoint", "tag": "Waypoints" },
      { "id": "turret", "name": "Turret", "tag": "Enemy", "components": [
          { "type": "EnemyFireGrounded", "fireRate": 0.5, "maxRange": 900, "enemyHealth": 40,
            "gunSound": "sounds/missing-gun.wav", "healthSlider": "@bar", "mainCanvas": "@canvas",
            "bulletSpawnLocation": "@turret/Muzzle", "lockToYaxis": false } ],
        "children": [ { "name": "Muzzle", "position": [0, 1, 1] } ] },
      { "id": "robot", "name": "EnemyRobot", "tag": "Enemy", "components": [
          { "type": "EnemyRobotShooter", "isWalker": true, "bulletRate": 0.2, "wayPoint": { "wP": ["@wp"] } },
          { "type": "EnemyRobotMover", "maxIdleAnim": 3 },
          { "type": "EnemyFireGroundedRobot", "enemyHealth": 30, "healthSlider": "@bar" } ] },
      { "id": "spot", "name": "Spot", "components": [ { "type": "CheckParkingSpot", "parkInDummy": true } ] },
      { "id": "van", "name": "Van", "components": [
          { "type": "WayPoints", "wayPoints": ["@wp"], "speed": 6, "currentTargetIndex": 0 } ] },
      { "id": "robo", "name": "Police_Robot", "components": [
          { "type": "PlayerController", "missileRate": 2, "uperBodyRotation": [1, 2, 3],
            "leftFootStep": "sounds/missing-step.wav", "enabled": false } ] }
    ] })";
    std::vector<Object*> built;
    // A throw while building ends the test here, because every check below reads the built
    // objects.
    ASSERT_NO_THROW(built = scenes.buildFromText(text, "fields test"));
    // The lookup returns a reference, so it has no null to give for a name that was not built; it
    // throws instead, and the test framework reports that as a failure.
    auto get = [&](const char* name) -> Object& {
        for (Object* o : built)
            if (o->name() == name) return *o;
        throw std::runtime_error(name);
    };
    auto& turret = *get("Turret").getComponent<combat::EnemyFireGrounded>();
    EXPECT_FLOAT_EQ(turret.maxRange, 900);
    EXPECT_FALSE(turret.lockToYaxis);
    // Only the presence of a clip is checked, not whether it holds any sound.
    EXPECT_TRUE(bool(turret.gunSound));
    // Comparing addresses proves that the field points at this very slider and not at a copy or
    // another one.
    EXPECT_EQ(turret.healthSlider.get(), get("Bar").getComponent<Slider>());
    EXPECT_EQ(turret.bulletSpawnLocation->name(), "Muzzle");
    auto& robot = *get("EnemyRobot").getComponent<combat::EnemyRobotShooter>();
    // The size is asserted first because the next line indexes the list, which would be undefined
    // behaviour on an empty one.
    ASSERT_EQ(robot.wayPoint.wP.size(), 1u);
    EXPECT_EQ(robot.wayPoint.wP[0].get(), &get("WayPoint"));
    EXPECT_EQ(get("EnemyRobot").getComponent<combat::EnemyRobotMover>()->maxIdleAnim, 3);
    EXPECT_TRUE(get("Spot").getComponent<objectives::CheckParkingSpot>()->parkInDummy);
    EXPECT_FLOAT_EQ(get("Van").getComponent<avatars::WayPoints>()->speed, 6);
    auto& pc = *get("Police_Robot").getComponent<avatars::PlayerController>();
    // An array of three numbers becomes a vector in x, y, z order.
    EXPECT_EQ(pc.uperBodyRotation, glm::vec3(1, 2, 3));
    // Here enabled is the component's own switch, written next to its ordinary fields.
    EXPECT_FALSE(pc.enabled());
}

TEST_F(GameTest, EveryGameComponentIsRegisteredUnderItsName) {
    // A class missing from the registry yields null, and the loop goes on so that a single run
    // lists all the missing names.
    for (const char* name :
         {"PlayerController", "ShakeObject", "SmoothMouseLook", "OrbitCam_Simple", "RotatingCamScript", "StopCam",
          "ArrowLookAt", "ShipMovement", "C17Controller", "ActivateLanding", "VehicleSoundController", "WayPoints",
          "WaterScript", "Destroy", "EnterCar", "CheckParkingSpot", "RefeulingAnim", "DestroyRingsChallenge",
          "TriggerDetector", "BulletScript", "MissileMover", "MoverBullet", "EnemyBulletMover", "EnemyMissileMover",
          "EnemyDamage", "EnemyFireGrounded", "EnemyHeliShooter", "EnemyRobotShooter", "EnemyRobotMover",
          "EnemyFireGroundedRobot"})
        EXPECT_NE(findClass(name), nullptr) << name;
    // Every delayed call the game schedules by name is declared on its component.
    const std::pair<const char*, const char*> calls[] = {
        {"CheckParkingSpot", "Park"}, {"CheckParkingSpot", "NewObjective"}, {"RefeulingAnim", "CheckRefeul"},
        {"RefeulingAnim", "NewObjective"}, {"EnterCar", "CallUpdate"}, {"WaterScript", "DestroyBlast"},
        {"ActivateLanding", "playLandingSound"}, {"ActivateLanding", "Landed"},
        {"ActivateLanding", "DecreasePlaneMusic"}, {"PlayerController", "HandSwipe"},
        {"SmoothMouseLook", "EnableTouch"}, {"WayPoints", "DelayInClearList"},
        {"TriggerDetector", "CheckDestinationDistance"}, {"TriggerDetector", "CallGameOver"},
        {"EnemyFireGroundedRobot", "DisableComplete"}, {"EnemyRobotShooter", "WalkingWayPoints"},
        {"EnemyRobotShooter", "DelayForReload"}, {"EnemyRobotShooter", "CheckIfTargetChanged"},
        {"EnemyRobotShooter", "Reload"}, {"EnemyRobotShooter", "ResetReloading"},
        {"PlayerController", "ActivateShootingMode"}, {"PlayerController", "RightFoot"},
        {"PlayerController", "LeftFoot"}, {"EnemyRobotShooter", "DisableThings"},
        {"EnemyRobotMover", "DisableThings"}, {"EnemyFireGroundedRobot", "Disable"}};
    // A method name in a string is not checked by the compiler, so renaming a method without its
    // registration would show up only here or at run time. When a delayed call is added to a
    // component, its pair belongs in the table above.
    for (auto [cls, method] : calls) {
        const ClassInfo* info = findClass(cls);
        // This has to stop the test, since the next line dereferences info; a missing method, in
        // contrast, is only recorded and the loop goes on.
        ASSERT_NE(info, nullptr) << cls;
        EXPECT_NE(info->findMethod(method), nullptr) << cls << "." << method;
    }
}

}  // namespace
}  // namespace game_test
