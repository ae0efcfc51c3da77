// Keys, virtual buttons and the pointer: edges belong to the frame after they arrive, and a
// press and release between two frames still counts once.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

class InputTest : public WorldTest {};

TEST_F(InputTest, ButtonAndKeyEdgesLastOneFrame) {
    input(world).setButtonDown("Fire");
    input(world).keyDown("left shift");
    EXPECT_FALSE(input(world).getButton("Fire"));  // seen from the next frame on
    step();
    EXPECT_TRUE(input(world).getButtonDown("Fire") && input(world).getButton("Fire"));
    EXPECT_TRUE(input(world).getKeyDown("left shift"));
    step();
    EXPECT_FALSE(input(world).getButtonDown("Fire"));
    EXPECT_TRUE(input(world).getButton("Fire"));
    input(world).setButtonUp("Fire");
    step();
    EXPECT_TRUE(input(world).getButtonUp("Fire"));
    EXPECT_FALSE(input(world).getButton("Fire"));

    input(world).setButtonDown("Jump");  // down and up between two frames
    input(world).setButtonUp("Jump");
    step();
    EXPECT_TRUE(input(world).getButtonDown("Jump") && input(world).getButtonUp("Jump"));
    EXPECT_FALSE(input(world).getButton("Jump"));
}

TEST_F(InputTest, AxesReleaseAllAndQuickTaps) {
    input(world).setAxis("Mouse X", 14.5f);
    EXPECT_EQ(input(world).getAxis("Mouse X"), 14.5f);
    input(world).setAxis("Horizontal", std::nanf(""));
    EXPECT_EQ(input(world).getAxis("Horizontal"), 0);
    EXPECT_EQ(input(world).getAxis("Never"), 0);
    input(world).setButtonDown("Fire");
    step();
    input(world).releaseAll();
    step();
    EXPECT_FALSE(input(world).getButton("Fire"));
    EXPECT_EQ(input(world).getAxis("Mouse X"), 0);

    input(world).setPointer({10, 10}, true);
    input(world).setPointer({10, 10}, false);
    step();
    EXPECT_TRUE(input(world).pointerPressed());
    step();
    EXPECT_TRUE(input(world).pointerReleased());
}

}  // namespace
}  // namespace ir::test
