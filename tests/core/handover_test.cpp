// Vehicle hand-over: panels, joysticks and cameras by vehicle kind, passing control to the next
// vehicle, and the camera switch that happens on a later frame.
#include "tests/core/mission_fixture.h"

#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/ui/virtual_controls.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/cameras.h"
#include "platform/vehicles/car_camera_rig.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/third_person.h"

using namespace mission_test;

namespace {
// Reads the component's own enabled flag, not whether the joystick's object is active.
bool joystickOn(ir::Object& stick) { return stick.getComponent<ir::Joystick>()->enabled(); }
}  // namespace

// Panels and joysticks change within the call itself, whereas the camera is switched by a sequence
// that resumes on a later frame. Tests that look at cameras therefore step first.
TEST_F(MissionTest, ClosingTheDialogShowsTheRobotPanelAndCameraOnALaterFrame) {
    openLevel(1);
    ui().CloseMissionDialog();
    EXPECT_TRUE(named("panelRobot").activeSelf());
    EXPECT_TRUE(joystickOn(named("robotJoystick")));
    EXPECT_FALSE(joystickOn(named("planeJoystick")));
    EXPECT_EQ(activeCameras(), 0) << "the switch waits for a later frame";
    step();
    EXPECT_EQ(activeCameras(), 1);
    EXPECT_TRUE(named("robotCam").activeSelf());
}

TEST_F(MissionTest, RobotToCarHandOver) {
    openLevel(0);
    startPlay();
    ir::Object& robot = levelChild(0, "Police_Robot");
    ir::Object& car = levelChild(0, "Ford_Mustang");
    // Control, engine sound and audio source are switched off beforehand, so finding them on after
    // the report proves that the hand-over enabled them.
    car.getComponent<ir::CarController>()->controlEnabled = false;
    car.getComponent<stand_ins::VehicleSoundController>()->setEnabled(false);
    car.getComponent<ir::AudioSource>()->setEnabled(false);
    report();
    EXPECT_FALSE(robot.activeSelf());
    EXPECT_FALSE(joystickOn(named("robotJoystick")));
    EXPECT_EQ(gm().activePlayer.get(), &car);
    EXPECT_TRUE(car.activeSelf());
    EXPECT_TRUE(car.getComponent<ir::CarController>()->controlEnabled);
    EXPECT_TRUE(named("panelCar").activeSelf());
    EXPECT_FALSE(named("panelRobot").activeSelf());
    EXPECT_TRUE(car.getComponent<stand_ins::VehicleSoundController>()->enabled());
    EXPECT_TRUE(car.getComponent<ir::AudioSource>()->enabled());
    EXPECT_EQ(named("carCam").getComponent<ir::CarCameraRig>()->target.get(), &car);
    step();
    EXPECT_EQ(activeCameras(), 1);
    EXPECT_TRUE(named("carCam").activeSelf());
}

// Setting activePlayer and calling SetControllers directly, with no report in between, shows that
// the camera's target comes from SetControllers and not from the hand-over.
TEST_F(MissionTest, ALevelStartingInACarPointsTheCarCameraAtThatCar) {
    openLevel(0);
    startPlay();
    ir::Object& car = levelChild(0, "Ford_Mustang");
    auto* rig = named("carCam").getComponent<ir::CarCameraRig>();
    rig->target = nullptr;  // the shared camera was set up for another level's car
    gm().activePlayer = &car;
    gm().SetControllers();
    EXPECT_EQ(rig->target.get(), &car);
    step();
    EXPECT_TRUE(named("carCam").activeSelf());
}

TEST_F(MissionTest, CarToRobotAfterATransformationPlacesTheRobotWhereTheCarStood) {
    openLevel(1);
    startPlay();
    report();  // robot -> car (no transformation: the car stays where it is)
    step();
    ir::Object& car = levelChild(1, "Ford_Mustang");
    ir::Object& robot = levelChild(1, "Police_Robot");
    // The car is moved and turned by 90 degrees, so the robot can only match this pose by taking
    // it over from the car.
    car.transform().setPositionAndRotation({7, 0, -3}, ir::quatFromEuler({0, 90, 0}));
    gm().transformedOnce = true;
    report();  // car -> robot
    // The flag is used up by the hand-over, so one transformation places one vehicle; the next
    // hand-over leaves the new vehicle where it stands unless the flag is set again.
    EXPECT_FALSE(gm().transformedOnce);
    EXPECT_FALSE(car.activeSelf());
    EXPECT_TRUE(robot.activeSelf());
    EXPECT_NEAR(glm::distance(robot.transform().position(), glm::vec3(7, 0, -3)), 0.0f, 1e-4f);
    EXPECT_NEAR(robot.transform().eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_TRUE(logs.contains("transformedOnce"));
    EXPECT_TRUE(robot.getComponent<ir::ThirdPersonUserControl>()->enabled());
    // The follow camera aims at the robot's upper-body target.
    EXPECT_EQ(named("robotCam").getComponent<ir::FollowCamera>()->target.get(), &levelChild(1, "AimPoint"));
}

// The counterpart of the test above: with transformedOnce unset, the next vehicle appears at its
// own place in the level and not where the last one stopped.
TEST_F(MissionTest, TheCarKeepsItsPlaceWithoutATransformation) {
    openLevel(1);
    startPlay();
    ir::Object& robot = levelChild(1, "Police_Robot");
    ir::Object& car = levelChild(1, "Ford_Mustang");
    glm::vec3 carAt = car.transform().position();
    report();
    EXPECT_NEAR(glm::distance(car.transform().position(), carAt), 0.0f, 1e-4f);
    EXPECT_FALSE(robot.activeSelf());
}

// Checks the aeroplane's state while it flies and again after the report, so each part the
// hand-over turns on is also seen to be turned off.
TEST_F(MissionTest, AfterTheAeroplaneTheShipTakesOverAndThePlaneFallsSilent) {
    openLevel(2);
    startPlay();
    ir::Object& plane = levelChild(2, "Plane");
    ir::Object& ship = levelChild(2, "Ship");
    EXPECT_TRUE(named("panelPlane").activeSelf());
    EXPECT_TRUE(joystickOn(named("planeJoystick")));
    EXPECT_TRUE(plane.getComponent<ir::AeroplaneUserControl>()->enabled());
    EXPECT_FALSE(plane.getComponent<ir::Rigidbody>()->isKinematic);
    EXPECT_TRUE(levelChild(2, "Cockpit").activeSelf());
    EXPECT_TRUE(named("planeCam").activeSelf());
    EXPECT_EQ(named("planeCam").getComponent<ir::AutoCameraRig>()->target.get(), &levelChild(2, "CamTarget"));
    EXPECT_EQ(plane.getComponent<ir::AeroplaneController>()->body.get(), plane.getComponent<ir::Rigidbody>());
    report();
    EXPECT_FALSE(plane.activeSelf());
    EXPECT_FALSE(plane.getComponent<ir::AeroplaneUserControl>()->enabled());
    EXPECT_FALSE(joystickOn(named("planeJoystick")));
    auto* audio = plane.getComponent<ir::AeroplaneAudio>();
    // Both the wind and the engine source are muted, in addition to the object being deactivated.
    EXPECT_TRUE(audio->windSource->mute);
    EXPECT_TRUE(audio->engineSource->mute);
    EXPECT_TRUE(ship.activeSelf()) << "the ship is active again when the hand-over returns";
    EXPECT_EQ(gm().activePlayer.get(), &ship);
    EXPECT_TRUE(named("panelShip").activeSelf());
    step();
    EXPECT_EQ(activeCameras(), 1);
    EXPECT_TRUE(named("shipCam").activeSelf());
}

TEST_F(MissionTest, AnAeroplaneAfterAnAeroplaneStaysInactiveWithItsControlsOn) {
    openLevel(2);
    startPlay();
    // Hand the plane to itself: the next vehicle is deactivated after an aeroplane and
    // SetControllers does not activate aeroplanes.
    gm().objVehicle[1] = gm().objVehicle[0];
    report();
    ir::Object& plane = levelChild(2, "Plane");
    // An object's active flag and a component's enabled flag are separate, so the user control can
    // be on while the aeroplane itself is inactive.
    EXPECT_FALSE(plane.activeSelf());
    EXPECT_TRUE(plane.getComponent<ir::AeroplaneUserControl>()->enabled());
    EXPECT_TRUE(levelChild(2, "Cockpit").activeSelf());
    step();
    // The camera switch runs as a sequence on the director, so it completes even though the
    // aeroplane is inactive.
    EXPECT_TRUE(named("planeCam").activeSelf());
    EXPECT_EQ(activeCameras(), 1);
}

// Level 2 starts in the aeroplane, so one report is needed to make the ship the active vehicle.
// DisablePlayerControls must then leave both the ship and its panel on.
TEST_F(MissionTest, AShipObjectiveLeavesTheShipsControlsUntouched) {
    openLevel(2);
    startPlay();
    report();  // plane -> ship
    step();
    ir::Object& ship = levelChild(2, "Ship");
    gm().DisablePlayerControls();
    EXPECT_TRUE(ship.activeSelf());
    EXPECT_TRUE(named("panelShip").activeSelf());
}

TEST_F(MissionTest, EnableCamWithAnUnknownKeyLeavesTheCamerasAsTheyWere) {
    openLevel(0);
    startPlay();
    ASSERT_TRUE(named("robotCam").activeSelf());
    // An unknown key must not switch the current camera off either, or the player would be left
    // without a view; two frames give the sequence time to finish.
    gm().startSequence(gm().EnableCam("tank", 0));
    step(2);
    EXPECT_TRUE(named("robotCam").activeSelf());
    EXPECT_EQ(activeCameras(), 1);
}

// Both sequences start in the same frame and finish in the next, in the order they were started.
// The car's comes last and wins, and it has to turn the ship's camera off for the count to stay at
// 1.
TEST_F(MissionTest, SeveralCameraSwitchesFinishInOrderWithOneCameraActive) {
    openLevel(0);
    startPlay();
    gm().startSequence(gm().EnableCam("ship", 0));
    gm().startSequence(gm().EnableCam("car", 0));
    step();
    EXPECT_TRUE(named("carCam").activeSelf());
    EXPECT_EQ(activeCameras(), 1);
}

TEST_F(MissionTest, DelayCharacterAppearPastTheVehicleListDoesNothing) {
    openLevel(0);
    startPlay();
    ir::Object* before = gm().activePlayer.get();
    // An index of 5 lies past the end of the level's vehicle list, so the call must return before
    // it reads the list.
    gm().objCount = 5;
    gm().DelayCharacterAppear();
    EXPECT_EQ(gm().activePlayer.get(), before);
}

// Level data with fewer vehicles than objectives stops that hand-over with an error, not the game.
TEST_F(MissionTest, AShortVehicleListStopsOnlyTheHandOver) {
    openLevel(1);
    startPlay();
    // Only the robot stays in the list, so the first report finds no vehicle for objective 1. The
    // objective still advances, and the two further reports finish the level's three objectives as
    // a win.
    gm().objVehicle.resize(1);
    report();
    EXPECT_EQ(gm().objCount, 1);
    EXPECT_TRUE(levelChild(1, "L1_obj1").activeSelf());
    EXPECT_EQ(logs.count(ir::LogLevel::Error, "hand-over skipped"), 1);
    report();
    report();
    EXPECT_EQ(events.texts("gameover"), std::vector<std::string>{"win"});
}

// Both vehicles end up inactive, not just the one being played, and the director's own audio
// source is off as well.
TEST_F(MissionTest, DisableAllCameraAndDisAbleAllPlayers) {
    openLevel(0);
    startPlay();
    gm().DisableAllCamera();
    EXPECT_EQ(activeCameras(), 0);
    gm().DisAbleAllPlayers();
    EXPECT_FALSE(levelChild(0, "Police_Robot").activeSelf());
    EXPECT_FALSE(levelChild(0, "Ford_Mustang").activeSelf());
    EXPECT_FALSE(gm().getComponent<ir::AudioSource>()->enabled());
}

// A follow camera takes its first target from the director's avatar when it starts: the
// robot's upper-body target, or the ship's camera target.
TEST_F(MissionTest, FollowCamerasStartOnTheActiveAvatarsTarget) {
    // Before the dialog is closed no camera is active, so the follow camera has not started and
    // still holds the target set in the scene.
    openLevel(1);
    EXPECT_EQ(named("robotCam").getComponent<ir::FollowCamera>()->target.get(), &named("Minimap"))
        << "the scene's target until the camera starts";
    startPlay();
    step();
    EXPECT_EQ(named("robotCam").getComponent<ir::FollowCamera>()->target.get(), &levelChild(1, "AimPoint"));

    openLevel(2);
    startPlay();
    report();  // plane -> ship
    // The camera is switched on a frame after the report and takes its target only when it starts,
    // so the check needs more than the report itself.
    step(2);
    // Searched for under the ship, because the aeroplane's camera follows a target of the same
    // name in this level.
    ir::Transform* shipTarget = levelChild(2, "Ship").transform().find("CamTarget");
    ASSERT_NE(shipTarget, nullptr);
    EXPECT_EQ(named("shipCam").getComponent<ir::FollowCamera>()->target.get(), &shipTarget->object());
}

// A car offers neither the robot's nor the ship's camera target, so a follow camera that starts
// while one is active must keep the target it has rather than clear it.
TEST_F(MissionTest, AFollowCameraStartingOnAVehicleKeepsTheScenesTarget) {
    openLevel(0);
    startPlay();
    report();  // robot -> car: the robot camera has started already, on the robot
    step();
    gm().robot_cam->setActive(false);
    // Confirms the starting point: the ship camera has not run yet, so its target is still the
    // scene's.
    EXPECT_EQ(named("shipCam").getComponent<ir::FollowCamera>()->target.get(), &named("Minimap"));
    named("shipCam").setActive(true);  // starts now, while a car is the active vehicle
    step();
    EXPECT_EQ(named("shipCam").getComponent<ir::FollowCamera>()->target.get(), &named("Minimap"));
}

TEST_F(MissionTest, AVehicleOfNoKnownKindGetsNoPanelAndNoCameraChange) {
    openLevel(0);
    startPlay();
    // This object has none of the known vehicle kinds. SetControllers still turns off the robot
    // panel that startPlay() brought up, but it starts no camera switch, so the robot camera stays
    // on.
    gm().activePlayer = &named("Ambience");
    gm().SetControllers();
    step();
    for (const char* panel : {"panelRobot", "panelCar", "panelShip", "panelPlane"})
        EXPECT_FALSE(named(panel).activeSelf()) << panel;
    EXPECT_TRUE(named("robotCam").activeSelf());
    EXPECT_EQ(activeCameras(), 1);
}
