// On-screen controls feeding the virtual input: joystick axes with range and dead zone, the
// joystick's enable switch over its two images, fire buttons with press, hold and release (also
// on demand and when hidden), several fingers at once, and the look pad's per-frame deltas.
#include "tests/ui/ui_fixture.h"

namespace ir::test {
namespace {

class Controls : public UiTest {
protected:
    Controls() {
        Object& canvas = makeCanvas();
        // Base 200 x 200 centred at (200, 200); knob 80 x 80 centred on it.
        Object& base = makeRect(canvas, "Stick", {100, 100}, {200, 200});
        base.addComponent<Image>();
        stick = &base.addComponent<Joystick>();
        Object& knob = world.createObject("Knob", &base.transform());
        auto& krt = knob.addComponent<RectTransform>();
        krt.sizeDelta = {80, 80};
        knob.addComponent<Image>();
        Object& fire = makeRect(canvas, "Fire", {1000, 100}, {150, 150});
        fire.addComponent<Image>();
        fireButton = &fire.addComponent<VirtualButton>();
        fireButton->buttonName = "FireBullets";
        Object& pad = makeRect(canvas, "Pad", {640, 300}, {640, 420});
        pad.addComponent<Image>();
        lookPad = &pad.addComponent<TouchPad>();
    }
    glm::vec2 axes() {
        return {input(world).getAxis("Horizontal"), input(world).getAxis("Vertical")};
    }
    glm::vec2 knobPos() const {
        return stick->transform().child(0).object().getComponent<RectTransform>()->anchoredPosition;
    }
    Joystick* stick;
    VirtualButton* fireButton;
    TouchPad* lookPad;
};

void expectNear(glm::vec2 a, glm::vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST_F(Controls, JoystickAxesFollowTheFingerWithinItsRange) {
    struct Case {
        const char* what;
        glm::vec2 finger;
        float range, deadZone;
        Joystick::Axes axes;
        glm::vec2 expected;
    };
    const float d = 0.70710678f;
    const Case cases[] = {
        {"half right", {250, 200}, 1, 0, Joystick::Axes::Both, {0.5f, 0}},
        {"full up", {200, 300}, 1, 0, Joystick::Axes::Both, {0, 1}},
        {"beyond the rim is clamped to length 1", {290, 290}, 1, 0, Joystick::Axes::Both, {d, d}},
        {"half the range doubles the reading", {225, 175}, 0.5f, 0, Joystick::Axes::Both, {0.5f, -0.5f}},
        {"inside the dead zone", {210, 205}, 1, 0.2f, Joystick::Axes::Both, {0, 0}},
        {"past the dead zone", {250, 200}, 1, 0.2f, Joystick::Axes::Both, {0.5f, 0}},
        {"horizontal only", {250, 250}, 1, 0, Joystick::Axes::HorizontalOnly, {0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stick->handleRange = c.range;
        stick->deadZone = c.deadZone;
        stick->axesToUse = c.axes;
        touch(1, {199, 199}, Touch::Phase::Began);
        touch(1, c.finger, Touch::Phase::Moved);
        expectNear(stick->direction(), c.expected);
        expectNear(axes(), c.expected);
        // The knob shows the deflection in canvas units (range × half the base size).
        expectNear(knobPos(), c.expected * 100.0f * c.range);
        touch(1, c.finger, Touch::Phase::Ended);
        expectNear(axes(), {0, 0});
        expectNear(knobPos(), {0, 0});
    }
}

TEST_F(Controls, DisablingTheJoystickDisablesBothImagesAndLetsGo) {
    touch(1, {300, 200}, Touch::Phase::Began);
    expectNear(axes(), {1, 0});
    stick->setEnabled(false);
    EXPECT_FALSE(stick->baseImage()->enabled());
    EXPECT_FALSE(stick->knobImage()->enabled());
    EXPECT_TRUE(stick->object().activeSelf());
    expectNear(axes(), {0, 0});
    // Hidden, it is not hit: the finger moving on does nothing.
    touch(1, {250, 250}, Touch::Phase::Moved);
    touch(1, {250, 250}, Touch::Phase::Ended);
    touch(2, {250, 200}, Touch::Phase::Began);
    expectNear(axes(), {0, 0});
    touch(2, {250, 200}, Touch::Phase::Ended);
    stick->setEnabled(true);
    EXPECT_TRUE(stick->baseImage()->enabled());
    EXPECT_TRUE(stick->knobImage()->enabled());
    touch(3, {250, 200}, Touch::Phase::Began);
    expectNear(axes(), {0.5f, 0});
}

TEST_F(Controls, VirtualButtonPressHoldAndRelease) {
    // A press lands in the virtual input at the next frame's input edge.
    touch(1, {1075, 175}, Touch::Phase::Began);
    step();
    EXPECT_TRUE(input(world).getButton("FireBullets"));
    step();
    EXPECT_TRUE(input(world).getButton("FireBullets"));
    EXPECT_FALSE(input(world).getButtonDown("FireBullets"));
    touch(1, {1075, 175}, Touch::Phase::Ended);
    step();
    EXPECT_FALSE(input(world).getButton("FireBullets"));
    EXPECT_TRUE(input(world).getButtonUp("FireBullets"));
}

TEST_F(Controls, ReleaseOnDemandAndWhenHidden) {
    touch(1, {1075, 175}, Touch::Phase::Began);
    step();
    ASSERT_TRUE(input(world).getButton("FireBullets"));
    // The release on demand, by name as the game calls it; the finger is still on it.
    EXPECT_EQ(fireButton->object().sendMessage("setUpState"), 1);
    step();
    EXPECT_FALSE(input(world).getButton("FireBullets"));
    touch(1, {1075, 175}, Touch::Phase::Ended);  // lifting later changes nothing
    step();
    EXPECT_FALSE(input(world).getButton("FireBullets"));
    EXPECT_FALSE(input(world).getButtonDown("FireBullets"));

    touch(2, {1075, 175}, Touch::Phase::Began);
    step();
    ASSERT_TRUE(input(world).getButton("FireBullets"));
    fireButton->object().setActive(false);
    step();
    EXPECT_FALSE(input(world).getButton("FireBullets"));
}

TEST_F(Controls, StickAndFireButtonWorkWithTwoFingers) {
    touch(1, {200, 300}, Touch::Phase::Began);  // stick full up
    touch(2, {1075, 175}, Touch::Phase::Began);  // fire
    step();
    expectNear(axes(), {0, 1});
    EXPECT_TRUE(input(world).getButton("FireBullets"));
    // A second finger landing on the stick does not take it over.
    touch(3, {100, 200}, Touch::Phase::Began);
    expectNear(axes(), {0, 1});
    touch(1, {200, 300}, Touch::Phase::Ended);
    step();
    expectNear(axes(), {0, 0});
    EXPECT_TRUE(input(world).getButton("FireBullets"));
    touch(2, {1075, 175}, Touch::Phase::Ended);
    step();
    EXPECT_FALSE(input(world).getButton("FireBullets"));
}

TEST_F(Controls, LookPadGivesPerFrameDeltas) {
    touch(1, {900, 500}, Touch::Phase::Began);
    EXPECT_FLOAT_EQ(input(world).getAxis("Mouse X"), 0);
    touch(1, {905, 498}, Touch::Phase::Moved);
    expectNear(lookPad->lookDelta(), {0.5f, -0.2f});
    EXPECT_FLOAT_EQ(input(world).getAxis("Mouse X"), 0.5f);
    touch(1, {905, 498}, Touch::Phase::Stationary);
    EXPECT_FLOAT_EQ(input(world).getAxis("Mouse X"), 0);
    touch(1, {905, 498}, Touch::Phase::Ended);
    // Once released it no longer writes the axis, so another source may own it.
    input(world).setAxis("Mouse X", 0.3f);
    step();
    EXPECT_FLOAT_EQ(input(world).getAxis("Mouse X"), 0.3f);
}

}  // namespace
}  // namespace ir::test
