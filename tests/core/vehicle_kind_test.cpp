// A vehicle's kind is the first of four components it carries: robot, car, ship, aeroplane.
#include <gtest/gtest.h>

#include "core/vehicle_kind.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/third_person.h"
#include "tests/core/avatar_stand_ins.h"
#include "tests/support/world_fixture.h"

namespace {
using namespace ir;
using core::VehicleKind;

// Checks that the kind of a vehicle follows from the components on its object, with a fixed
// priority when it carries more than one. The fixture creates inactive objects, and a table of
// cases chooses which components each one gets before vehicleKindOf is asked for the answer.
class VehicleKindTest : public test::WorldTest {
protected:
    // Dormant, so no component wakes up: only what the object carries counts.
    Object& vehicle(const char* name) {
        Object& o = world.createObject(name);
        o.setActive(false);
        return o;
    }
};

TEST_F(VehicleKindTest, TheFirstOfTheFourComponentsDecides) {
    struct Case {
        const char* name;
        bool robot, car, ship, plane;
        VehicleKind kind;
    };
    // The single-component rows show that each kind is recognised, and the paired rows fix the
    // priority: robot beats car, car beats aeroplane and ship beats aeroplane. An object with none
    // of the four gives None.
    const Case cases[] = {
        {"nothing", false, false, false, false, VehicleKind::None},
        {"robot", true, false, false, false, VehicleKind::Robot},
        {"car", false, true, false, false, VehicleKind::Car},
        {"ship", false, false, true, false, VehicleKind::Ship},
        {"plane", false, false, false, true, VehicleKind::Aeroplane},
        {"robot and car", true, true, false, false, VehicleKind::Robot},
        {"car and plane", false, true, false, true, VehicleKind::Car},
        {"ship and plane", false, false, true, true, VehicleKind::Ship},
    };
    for (const Case& c : cases) {
        // Each case gets its own object, so components added for an earlier row cannot decide a
        // later one.
        Object& o = vehicle(c.name);
        if (c.robot) o.addComponent<ThirdPersonUserControl>();
        if (c.car) o.addComponent<CarController>();
        if (c.ship) o.addComponent<stand_ins::ShipMovement>();
        if (c.plane) o.addComponent<AeroplaneController>();
        EXPECT_EQ(core::vehicleKindOf(o), c.kind) << c.name;
    }
}

}  // namespace
