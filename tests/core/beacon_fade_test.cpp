// The objective column fades by the camera's distance from its side: as authored far off, gone
// (and not drawn) close by or inside it, part way between.
#include <gtest/gtest.h>

#include "core/beacon_fade.h"
#include "platform/render/register.h"
#include "platform/render/render.h"
#include "tests/support/world_fixture.h"

namespace core {
namespace {

using namespace ir;

class BeaconFadeTest : public test::WorldTest {};

TEST_F(BeaconFadeTest, TheColumnFadesAsTheCameraComesClose) {
    installRender(world, true);
    Object& column = world.createObject("Beacon");
    column.transform().setPosition({0, 7, 0});
    column.transform().setLocalScale({2.5f, 14, 2.5f});  // 1.25 m radius
    column.addComponent<MeshFilter>().mesh = "cylinder";
    MeshRenderer& drawn = column.addComponent<MeshRenderer>();
    drawn.colour = {1, 0.8f, 0.1f, 0.4f};
    column.addComponent<BeaconFade>();  // gone at 2 m from its side, full at 12 m
    Object& eye = world.createObject("Camera");
    eye.addComponent<Camera>();
    struct Case {
        float x;  // the camera's distance from the column's axis, level with it
        float alpha;
        bool shown;
    } cases[] = {{40, 0.4f, true}, {13.25f, 0.4f, true}, {8.25f, 0.2f, true}, {3, 0, false}, {0, 0, false},
                 {30, 0.4f, true}};
    for (const Case& c : cases) {
        eye.transform().setPosition({c.x, 2, 0});
        step();
        EXPECT_NEAR(drawn.colour.a, c.alpha, 1e-4f) << c.x;
        EXPECT_EQ(drawn.enabled(), c.shown) << c.x;
    }
}

}  // namespace
}  // namespace core
