// The robot/car transformation: the model plays in place of the avatar, its end-of-clip event
// comes from the model's animation, and the hand-over places the other avatar where it stood.
#include "tests/core/mission_fixture.h"

#include "core/transformation_script.h"
#include "platform/anim/anim.h"
#include "platform/vehicles/car_controller.h"

using namespace mission_test;

TEST_F(MissionTest, RobotToCarHandsOverHalfASecondAfterTheClipEnds) {
    openLevel(1);
    startPlay();
    ir::Object& robot = levelChild(1, "Police_Robot");
    ir::Object& car = levelChild(1, "Ford_Mustang");
    robot.transform().setPositionAndRotation({3, 0, 8}, ir::quatFromEuler({0, 45, 0}));
    named("robToFordBtn").setActive(true);  // the detector shows it in the spot
    gm().ReverseTransform(0);
    ir::Object& model = named("modelRobToFord");
    EXPECT_EQ(activeCameras(), 0);
    EXPECT_TRUE(model.activeSelf());
    EXPECT_NEAR(glm::distance(model.transform().position(), glm::vec3(3, 0, 8)), 0.0f, 1e-4f);
    EXPECT_FALSE(robot.getComponent<stand_ins::PlayerController>()->enabled());
    EXPECT_FALSE(robot.activeSelf());
    EXPECT_EQ(gm().activePlayer.get(), &robot);
    step();
    EXPECT_TRUE(model.getComponent<ir::Animator>()->isInState("Transform"));
    runFor(0.9 + 0.45);  // the clip's end event at 0.9 s, then a 0.5 s hold
    EXPECT_EQ(gm().objCount, 0);
    runFor(0.1);
    EXPECT_EQ(gm().objCount, 1);
    EXPECT_FALSE(model.activeSelf());
    EXPECT_EQ(gm().activePlayer.get(), &car);
    EXPECT_NEAR(glm::distance(car.transform().position(), glm::vec3(3, 0, 8)), 0.0f, 1e-4f);
    EXPECT_TRUE(car.getComponent<ir::CarController>()->controlEnabled);
    EXPECT_FALSE(robot.activeSelf());
    EXPECT_FALSE(named("robToFordBtn").activeSelf());
    step();
    EXPECT_TRUE(named("carCam").activeSelf());
    EXPECT_EQ(activeCameras(), 1);
}

TEST_F(MissionTest, CarToRobotHandsOverFourSecondsAfterTheClipEnds) {
    openLevel(1);
    startPlay();
    report();  // the level's first objective, done some other way
    step();
    ir::Object& car = levelChild(1, "Ford_Mustang");
    gm().ReverseTransform(1);
    EXPECT_FALSE(car.getComponent<ir::CarController>()->controlEnabled);
    EXPECT_FALSE(car.activeSelf());
    runFor(0.9 + 3.9);
    EXPECT_EQ(gm().objCount, 1);
    runFor(0.2);
    EXPECT_EQ(gm().objCount, 2);
    EXPECT_EQ(gm().activePlayer.get(), &levelChild(1, "Police_Robot"));
    EXPECT_TRUE(levelChild(1, "Police_Robot").activeSelf());
}

TEST_F(MissionTest, TransformationModelsInTheMenuTouchNoMission) {
    ASSERT_TRUE(sceneManager->loadSceneNow("MainMenu"));
    step();
    EXPECT_FALSE(core::GameManager::instance);
    ir::Object& model = named("menuModel");
    auto* script = model.getComponent<core::TransformationScript>();
    model.getComponent<ir::Animator>()->setTrigger("FordToRob");
    script->StopCarTransformation();
    runFor(6);
    EXPECT_EQ(logs.count(ir::LogLevel::Error), 0);
    EXPECT_TRUE(model.activeSelf());
}

TEST_F(MissionTest, AnUnknownTransformationIndexIsLoggedAndIgnored) {
    openLevel(1);
    startPlay();
    gm().ReverseTransform(7);
    EXPECT_TRUE(levelChild(1, "Police_Robot").activeSelf());
    EXPECT_EQ(logs.count(ir::LogLevel::Error, "ReverseTransform"), 1);
}

// The bike end event holds 0.5 s when the transformed avatar was the robot, 4 s when it was a car.
TEST_F(MissionTest, TheBikeEndEventHoldsByTheTransformedAvatar) {
    struct Case {
        bool carActive;
        double hold;
    };
    for (Case c : {Case{false, 0.5}, Case{true, 4.0}}) {
        openLevel(1);
        startPlay();
        if (c.carActive) {
            report();
            step();
        }
        int before = gm().objCount;
        gm().ReverseTransform(c.carActive ? 1 : 0);
        named("modelGTRToRob").getComponent<core::TransformationScript>()->StopBikeTransformation();
        runFor(c.hold - 0.05);
        EXPECT_EQ(gm().objCount, before) << c.hold;
        runFor(0.1);
        EXPECT_EQ(gm().objCount, before + 1) << c.hold;
    }
}
