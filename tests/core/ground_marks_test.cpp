// Scorch and tyre marks as the game lays them: a scorch only on fixed ground close below the
// effect, tyre marks along the rear wheels while a car brakes hard at speed and none while it
// drives straight or stands; dents where a shot meets the drawn surface of a vehicle or robot.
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

// A car whose collider is a size larger than its drawn body (a 2 m box round a 1 m one): shots
// dent the drawn body where their line meets it, and only on vehicles and robots.
TEST_F(GroundMarksTest, ADentLiesOnTheDrawnSurfaceOfATaggedBodyOnly) {
    const char* const kDent = "textures/dent.png";
    auto target = [&](const char* tag, glm::vec3 at) -> Object& {
        Object& o = world.createObject("Target");
        o.setTag(tag);
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>().size = {2, 2, 2};
        Object& shell = world.createObject("Shell", &o.transform());
        shell.addComponent<MeshFilter>().mesh = "box";
        shell.addComponent<MeshRenderer>();
        return o;
    };
    Object& gun = world.createObject("Gun");
    Dents& dents = gun.addComponent<Dents>();
    dents.texture = kDent;
    struct Case {
        const char* what;
        const char* tag;
        glm::vec3 contact;  // on the collider, relative to the target
        bool dented;
    } cases[] = {
        {"a vehicle", "Player", {-1, 0.2f, 0}, true},
        {"an enemy", "Enemy", {-1, 0.2f, 0}, true},
        {"a wall", "Untagged", {-1, 0.2f, 0}, false},
        {"beside the drawn body", "EnemyCar", {-1, 0.8f, 0}, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        const glm::vec3 at{x += 10, 5, 0};
        Object& o = target(c.tag, at);
        const int before = decals(world)->liveCount(kDent);
        dents.strike(o, at + c.contact, {1, 0, 0});
        EXPECT_EQ(decals(world)->liveCount(kDent) - before, c.dented ? 1 : 0) << c.what;
    }
    step();
    int onSurface = 0;
    for (MeshRenderer* r : world.findObjectsOfType<MeshRenderer>()) {
        if (r->texture != kDent || !r->object().activeSelf()) continue;
        const glm::vec3 p = r->transform().position();
        EXPECT_NEAR(std::fmod(p.x, 10.0f), 10 - 0.5f - Decals::kLift, 1e-3f);  // on the 1 m box's face
        EXPECT_NEAR(glm::dot(r->transform().up(), glm::vec3(-1, 0, 0)), 1, 1e-4f);
        ++onSurface;
    }
    EXPECT_EQ(onSurface, 2);
}

}  // namespace
}  // namespace core
