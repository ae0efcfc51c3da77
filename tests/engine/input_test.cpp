// Keys, virtual buttons and the pointer: edges belong to the frame after they arrive, and a
// press and release between two frames still counts once.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

class InputTest : public WorldTest {};

TEST_F(InputTest, ButtonAndKeyEdgesLastOneFrame) {
    input().setButtonDown("Fire");
    input().keyDown("left shift");
    EXPECT_FALSE(input().getButton("Fire"));  // seen from the next frame on
    step();
    EXPECT_TRUE(input().getButtonDown("Fire") && input().getButton("Fire"));
    EXPECT_TRUE(input().getKeyDown("left shift"));
    step();
    EXPECT_FALSE(input().getButtonDown("Fire"));
    EXPECT_TRUE(input().getButton("Fire"));
    input().setButtonUp("Fire");
    step();
    EXPECT_TRUE(input().getButtonUp("Fire"));
    EXPECT_FALSE(input().getButton("Fire"));

    input().setButtonDown("Jump");  // down and up between two frames
    input().setButtonUp("Jump");
    step();
    EXPECT_TRUE(input().getButtonDown("Jump") && input().getButtonUp("Jump"));
    EXPECT_FALSE(input().getButton("Jump"));
}

TEST_F(InputTest, AxesReleaseAllAndQuickTaps) {
    input().setAxis("Mouse X", 14.5f);
    EXPECT_EQ(input().getAxis("Mouse X"), 14.5f);
    input().setAxis("Horizontal", std::nanf(""));
    EXPECT_EQ(input().getAxis("Horizontal"), 0);
    EXPECT_EQ(input().getAxis("Never"), 0);
    input().setButtonDown("Fire");
    step();
    input().releaseAll();
    step();
    EXPECT_FALSE(input().getButton("Fire"));
    EXPECT_EQ(input().getAxis("Mouse X"), 0);

    input().setPointer({10, 10}, true);
    input().setPointer({10, 10}, false);
    step();
    EXPECT_TRUE(input().pointerPressed());
    step();
    EXPECT_TRUE(input().pointerReleased());
}

}  // namespace
}  // namespace ir::test
