// A car, its camera rig and a minimap written as a scene file, the way content sets them up:
// the loader names the components and fields, and the loaded car drives.
#include <gtest/gtest.h>

#include "platform/scene/scene.h"
#include "platform/vehicles/car_camera_rig.h"
#include "platform/vehicles/minimap.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace ir::test {
namespace {

// Loads a car, camera rig and minimap from scene text into the physics world of the vehicle
// fixture, holds the accelerator for 20 seconds and checks speed, rig position and map. Only the
// ground comes from a fixture builder; components, field values and object references all pass
// through the scene loader.
class VehicleScene : public VehicleTest {};

TEST_F(VehicleScene, ACarFromASceneFileDrivesAndItsRigFollowsIt) {
    auto& mgr = world.addSubsystem(std::make_unique<SceneManager>(world));
    ground();
    // "@car" refers to an object by id and "@car/FL" to a child by name. The wheel list stands
    // before the children it names, so the references can only be resolved once those exist.
    mgr.buildFromText(R"({ "objects": [
      { "id": "car", "name": "Ford_Mustang", "tag": "Player", "position": [0, 0.05, 0],
        "components": [
          { "type": "Rigidbody", "mass": 1200 },
          { "type": "BoxCollider", "size": [1.8, 0.7, 4.2], "center": [0, 0.75, 0] },
          { "type": "CarController", "topSpeed": 120, "controlEnabled": true,
            "wheels": ["@car/FL", "@car/FR", "@car/RL", "@car/RR"] },
          { "type": "MinimapMarker", "color": [0, 0.5, 1] } ],
        "children": [
          { "name": "FL", "position": [-0.8, 0.36, 1.35] }, { "name": "FR", "position": [0.8, 0.36, 1.35] },
          { "name": "RL", "position": [-0.8, 0.36, -1.35] }, { "name": "RR", "position": [0.8, 0.36, -1.35] } ] },
      { "name": "car_cam", "components": [ { "type": "CarCameraRig", "target": "@car", "distance": 7 } ] },
      { "name": "miniMap", "components": [ { "type": "Minimap", "target": "@car", "viewSize": 200 } ] }
    ] })", "garage.json");
    // Looked up by its name; the id "car" serves the references inside the scene text.
    Object* car = world.find("Ford_Mustang");
    ASSERT_NE(car, nullptr);
    auto& c = *car->getComponent<CarController>();
    EXPECT_EQ(c.topSpeed, 120);
    input(world).setButtonDown(vehicle_input::kAccelerate);
    runFor(20);
    EXPECT_NEAR(c.currentSpeed(), 120, 4);
    auto& rig = *world.find("car_cam")->getComponent<CarCameraRig>();
    // The offset is in world axes, which works because the car starts facing +z and is never
    // steered: behind is negative z. The rig's distance is 7, so -6 leaves some slack.
    glm::vec3 rel = rig.transform().position() - car->transform().position();
    EXPECT_LT(rel.z, -6) << "behind the car";
    auto blips = world.find("miniMap")->getComponent<Minimap>()->visibleMarkers();
    ASSERT_EQ(blips.size(), 1u);
    EXPECT_NEAR(glm::length(blips[0].position), 0, 1e-3) << "the map is centred on its target";
}

}  // namespace
}  // namespace ir::test
