// Sliders: range, whole numbers, the value-changed event bound in the scene (with the new value
// when the binding gives no argument), dragging along the track, the fill following the value.
// Toggles flip on a click and tell their binding the new state.
#include "tests/ui/ui_fixture.h"

namespace ir::test {
namespace {

// Tests that build a slider from scene text or sliders and toggles in code, drive them by setter
// or by simulated touch, and read back both the value and the calls logged by a Recorder. The
// scene's track spans x 100 to 500 and y 100 to 140 in pixels, and the tests' touch points and
// expected rectangles are worked out from those numbers. The slider's two bindings give no
// argument: OnValue takes a float and so gets the new value, while Clicked takes none.
constexpr const char* kThrottle = R"({"objects": [
  {"id": "ship", "name": "Ship", "components": [{"type": "Recorder"}]},
  {"name": "Canvas", "components": [{"type": "Canvas", "uiScaleMode": 0}, {"type": "RectTransform"}],
   "children": [
     {"id": "slider", "name": "Throttle", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [100, 100], "sizeDelta": [400, 40]},
        {"type": "Image"},
        {"type": "Slider", "minValue": 0, "maxValue": 10, "value": 4, "fillRect": "@fill",
         "onValueChanged": [{"target": "@ship", "method": "OnValue"},
                            {"target": "@ship", "method": "Clicked"}]}],
      "children": [{"name": "FillArea", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
        "children": [{"id": "fill", "name": "Fill", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Image", "raycastTarget": false}]}]}]}]}]})";

TEST_F(UiTest, SliderValueChangedReachesTheSceneBindingWithTheValue) {
    build(kThrottle);
    step();
    auto* rec = world.find("Ship")->getComponent<Recorder>();
    auto* slider = world.find("Throttle")->getComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 4);
    EXPECT_TRUE(rec->calls.empty());  // loading the scene value notifies nobody
    slider->setValue(7.5f);
    // Both bindings run inside setValue, in scene order, with no frame stepped. std::to_string
    // prints six decimals, hence the exact text.
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"OnValue 7.500000", "Clicked"}));
    rec->calls.clear();
    slider->setValue(7.5f);  // unchanged: no event
    slider->setValueWithoutNotify(2);
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_FLOAT_EQ(slider->value(), 2);
}

TEST_F(UiTest, SliderClampsAndRoundsItsValue) {
    struct Case {
        float min, max;
        bool whole;
        float set, expected;
    };
    // One slider serves all rows, so each row sets its whole range before the value. 42.6 must
    // give 43, which truncation would miss, and NaN must end at the minimum, 0.
    const Case cases[] = {
        {0, 1, false, -0.01f, 0},   // the timer's slightly negative last ratio shows empty
        {0, 1, false, 1.5f, 1},
        {0, 100, false, 42.25f, 42.25f},
        {0, 100, true, 42.6f, 43},
        {0, 100, true, -3.2f, 0},
        {0, 100, false, std::nanf(""), 0},
    };
    Object& canvas = makeCanvas();
    auto& s = makeRect(canvas, "S", {0, 0}, {100, 20}).addComponent<Slider>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        s.minValue = c.min;
        s.maxValue = c.max;
        s.wholeNumbers = c.whole;
        s.setValue(c.set);
        EXPECT_FLOAT_EQ(s.value(), c.expected);
    }
}

TEST_F(UiTest, DraggingAlongTheTrackSetsTheValueAndMovesTheFill) {
    build(kThrottle);
    auto* rec = world.find("Ship")->getComponent<Recorder>();
    auto* slider = world.find("Throttle")->getComponent<Slider>();
    auto* fill = world.find("Throttle")->transform().find("FillArea/Fill")->object().getComponent<RectTransform>();
    // The press alone sets the value, before any move: (200 - 100) / 400 = 0.25, times the range
    // of 10, gives 2.5.
    touch(1, {200, 120}, Touch::Phase::Began);  // a quarter of the way along 100..500
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    touch(1, {600, 120}, Touch::Phase::Moved);  // past the end
    EXPECT_FLOAT_EQ(slider->value(), 10);
    // y 300 is well above the track's top edge at 140, yet the finger that began on the track
    // keeps dragging it.
    touch(1, {100, 300}, Touch::Phase::Moved);  // back to the start, off the track vertically
    touch(1, {100, 300}, Touch::Phase::Ended);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_EQ(rec->calls.front(), "OnValue 2.500000");
    slider->setValue(5);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.5f);
    // The fill area is 400 wide and the fill's sizeDelta is zero, so its anchors alone set its
    // edges: 100 + 0.5 * 400 = 300.
    EXPECT_EQ(fill->screenRect(), (UiRect{{100, 100}, {300, 140}}));
}

TEST_F(UiTest, NonInteractableSliderIgnoresDragsButTakesCodeValues) {
    build(kThrottle);
    auto* slider = world.find("Throttle")->getComponent<Slider>();
    slider->interactable = false;
    // x 500 is the track's end and would give 10, so a value still at 4 shows the touch was
    // ignored.
    touch(1, {500, 120}, Touch::Phase::Began);
    touch(1, {500, 120}, Touch::Phase::Ended);
    EXPECT_FLOAT_EQ(slider->value(), 4);
    slider->setValue(9);
    EXPECT_FLOAT_EQ(slider->value(), 9);
}

TEST_F(UiTest, ToggleFlipsOnClickAndShowsItsCheckmark) {
    Object& canvas = makeCanvas();
    Object& target = world.createObject("Target");
    auto& rec = target.addComponent<Recorder>();
    Object& box = makeRect(canvas, "Box", {0, 0}, {50, 50});
    box.addComponent<Image>();
    auto& toggle = box.addComponent<Toggle>();
    Object& check = makeRect(box, "Check", {0, 0}, {50, 50});
    auto& mark = check.addComponent<Image>();
    // The checkmark covers the whole box, so it must not be a raycast target if the taps at (25,
    // 25) are to land on the box's own image.
    mark.raycastTarget = false;
    toggle.checkmark = &mark;
    // The binding carries no argument, so OnToggle receives the toggle's new state.
    toggle.onValueChanged.calls.push_back({&target, "", "OnToggle", {}, false});
    step();
    // Nothing above sets the state: a new toggle starts on, so the first tap turns it off.
    EXPECT_TRUE(toggle.isOn());
    tapAt({25, 25});
    EXPECT_FALSE(toggle.isOn());
    EXPECT_FALSE(mark.enabled());
    tapAt({25, 25});
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"OnToggle off", "OnToggle on"}));
    EXPECT_TRUE(mark.enabled());
}

}  // namespace
}  // namespace ir::test
