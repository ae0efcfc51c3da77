// Scorch and tyre marks as the game lays them: a scorch only on fixed ground close below the
// effect, tyre marks along the rear wheels while a car brakes hard at speed and none while it
// drives straight or stands.
#include <gtest/gtest.h>

#include "core/ground_marks.h"
#include "core/register.h"
#include "platform/render/decals.h"
#include "platform/render/register.h"
#include "platform/render/render.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace core {
namespace {

using namespace ir;

const char* const kScorch = "textures/scorch.png";
const char* const kTyre = "textures/tyre_mark.png";

class GroundMarksTest : public test::VehicleTest {
protected:
    GroundMarksTest() {
        installRender(world, true);
        registerCoreClasses();
        ground();
    }
    void effectAt(glm::vec3 at) {
        Object& o = world.createObject("Blast");
        o.transform().setPosition(at);
        o.addComponent<GroundMark>().texture = kScorch;
        step();  // marks are laid as the effect starts
    }
};

TEST_F(GroundMarksTest, AScorchOnlyOnFixedGroundCloseBelow) {
    effectAt({0, 0.3f, 0});
    EXPECT_EQ(decals(world)->liveCount(kScorch), 1);
    effectAt({10, 8, 0});  // in the air: nothing within reach
    Object& crate = world.createObject("Crate");
    crate.transform().setPosition({20, 0.5f, 0});
    crate.addComponent<Rigidbody>().mass = 50;
    crate.addComponent<BoxCollider>();
    step();
    effectAt({20, 1.2f, 0});  // on something that moves
    EXPECT_EQ(decals(world)->liveCount(kScorch), 1);
}

TEST_F(GroundMarksTest, TyreMarksFollowTheRearWheelsWhileBrakingHardAtSpeed) {
    CarController& car = this->car();
    car.object().addComponent<TyreMarks>().texture = kTyre;
    runUntil(8, [&] {
        car.Move(0, 1, 0, false);
        return car.currentSpeed() > 60;
    });
    ASSERT_GT(car.currentSpeed(), 60);
    EXPECT_EQ(decals(world)->liveCount(kTyre), 0);  // full throttle in a straight line: no marks
    runUntil(6, [&] {
        car.Move(0, 0, 1, false);
        return car.currentSpeed() < 1;
    });
    const int laid = decals(world)->liveCount(kTyre);
    EXPECT_GE(laid, 6);
    // Two strips, one behind each rear wheel, on the ground.
    int left = 0, right = 0;
    for (MeshRenderer* r : world.findObjectsOfType<MeshRenderer>()) {
        if (r->texture != kTyre || !r->object().activeSelf()) continue;
        const glm::vec3 p = r->transform().position();
        EXPECT_NEAR(p.y, Decals::kLift, 0.05f);
        (p.x < 0 ? left : right)++;
    }
    EXPECT_GT(left, 2);
    EXPECT_GT(right, 2);
    runUntil(1, [] { return false; });  // standing: no more
    EXPECT_EQ(decals(world)->liveCount(kTyre), laid);
}

}  // namespace
}  // namespace core
