// Buttons: clicks bound in scene files reach their methods with their arguments; only active,
// enabled, interactable buttons take clicks; the topmost graphic decides who gets a press.
#include "tests/ui/ui_fixture.h"

namespace ir::test {
namespace {

// The button spans (100, 100) to (300, 180), and its label is stretched over the whole of it. The
// three bindings cover a number argument, a string argument with the component named, and no
// argument at all.
constexpr const char* kMenu = R"({"objects": [
  {"id": "menu", "name": "Menu", "components": [{"type": "Recorder"}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas", "uiScaleMode": 0}, {"type": "RectTransform"}],
   "children": [
     {"id": "level3", "name": "Level3", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [100, 100], "sizeDelta": [200, 80]},
        {"type": "Image", "color": "#3366ffff"},
        {"type": "Button", "onClick": [
           {"target": "@menu", "method": "OpenSelectedLevel", "arg": 3},
           {"target": "@menu", "component": "Recorder", "method": "Say", "arg": "任务"},
           {"target": "@menu", "method": "Clicked"}]}],
      "children": [{"name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "Level 3"}]}]}]}]})";

TEST_F(UiTest, ClickReachesBoundMethodsWithTheirArgumentsInOrder) {
    build(kMenu);
    auto* rec = world.find("Menu")->getComponent<Recorder>();
    tapAt({200, 140});
    // The recorder keeps one string per call, the method followed by its argument, so this single
    // comparison checks methods, arguments and order together.
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"OpenSelectedLevel 3", "Say 任务", "Clicked"}));
    // A press on the label reaches the button on its parent.
    rec->calls.clear();
    // Still inside the button, 10 units in from its lower-left corner.
    tapAt({110, 110});
    EXPECT_EQ(rec->calls.size(), 3u);
}

// The flag is tested on all three ways in: a tap on the screen, a direct press() and a tap by
// path. Each must refuse while it is false, and setting it back must be enough to make the same
// button work again.
TEST_F(UiTest, NonInteractableButtonIgnoresClicksAndScriptedPresses) {
    build(kMenu);
    auto* rec = world.find("Menu")->getComponent<Recorder>();
    auto* button = world.find("Level3")->getComponent<Button>();
    button->interactable = false;
    tapAt({200, 140});
    EXPECT_FALSE(button->press());
    EXPECT_FALSE(sys.tap("/Canvas/Level3"));
    // A scripted tap takes effect in a later frame, so frames are run here to show that the
    // refused one left nothing queued.
    step(2);
    EXPECT_TRUE(rec->calls.empty());
    button->interactable = true;
    EXPECT_TRUE(button->press());
    // press() runs the bindings before it returns; no frame is needed in between.
    EXPECT_EQ(rec->calls.size(), 3u);
}

TEST_F(UiTest, ATapShorterThanAFrameStillClicks) {
    build(kMenu);
    auto* rec = world.find("Menu")->getComponent<Recorder>();
    // This finger is first seen in its Ended phase, with no Began before it. Press and release
    // then have to be handled together, or quick taps would be lost at low frame rates.
    touch(4, {200, 140}, Touch::Phase::Ended);
    EXPECT_EQ(rec->calls.size(), 3u);
}

TEST_F(UiTest, ReleaseAwayFromTheButtonIsNoClick) {
    build(kMenu);
    auto* rec = world.find("Menu")->getComponent<Recorder>();
    touch(1, {200, 140}, Touch::Phase::Began);
    // (700, 500) is well outside the button, which ends at (300, 180). The press started on the
    // button, but a click also needs the release to happen there.
    touch(1, {700, 500}, Touch::Phase::Moved);
    touch(1, {700, 500}, Touch::Phase::Ended);
    EXPECT_TRUE(rec->calls.empty());
}

// Two overlapping buttons, the front one drawn later; what happens to a tap on the overlap when
// the front one is changed.
TEST_F(UiTest, TopmostGraphicDecidesWhoGetsThePress) {
    struct Case {
        const char* change;
        bool backClicked;
        bool frontClicked;
    };
    // A front graphic that is hidden, disabled or no raycast target lets the tap through to the
    // back button. A front button that merely refuses clicks keeps its image as a target, so
    // neither button is clicked.
    const Case cases[] = {
        {"none", false, true},
        {"front object inactive", true, false},
        {"front image disabled", true, false},
        {"front image not a raycast target", true, false},
        {"front button disabled", false, false},  // still hit: it blocks, but takes nothing
        {"front not interactable", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case changes its front button for good, so the scene is rebuilt every time. The
        // references taken below belong to this pass only.
        world.clearScene();
        Object& canvas = makeCanvas();
        Object& target = world.createObject("Target");
        auto& rec = target.addComponent<Recorder>();
        Button& back = makeButton(canvas, "Back", {0, 0}, {300, 300});
        Button& front = makeButton(canvas, "Front", {100, 100}, {300, 300});
        // The last field of a binding is true when an argument comes with it, as here, and false
        // in the bindings below that pass {}.
        back.onClick.calls.push_back({&target, "", "Say", std::string("back"), true});
        front.onClick.calls.push_back({&target, "", "Say", std::string("front"), true});
        std::string change = c.change;
        if (change == "front object inactive") front.object().setActive(false);
        if (change == "front image disabled") front.getComponent<Image>()->setEnabled(false);
        if (change == "front image not a raycast target") front.getComponent<Image>()->raycastTarget = false;
        if (change == "front button disabled") front.setEnabled(false);
        if (change == "front not interactable") front.interactable = false;
        // Back reaches from (0, 0) to (300, 300) and Front starts at (100, 100), so this point
        // lies on both.
        tapAt({200, 200});
        std::vector<std::string> expected;
        if (c.backClicked) expected.push_back("Say back");
        if (c.frontClicked) expected.push_back("Say front");
        EXPECT_EQ(rec.calls, expected);
    }
}

// High is created first, so by creation order alone Low would cover it. Both buttons fill the same
// rectangle, which leaves the sorting order, 5 against 0, to decide.
TEST_F(UiTest, HigherSortingOrderCanvasIsOnTopWhateverTheHierarchyOrder) {
    Object& high = makeCanvas("High", 5);
    Object& low = makeCanvas("Low", 0);
    Object& target = world.createObject("Target");
    auto& rec = target.addComponent<Recorder>();
    makeButton(high, "A", {0, 0}, {100, 100}).onClick.calls.push_back({&target, "", "Say", std::string("high"), true});
    makeButton(low, "B", {0, 0}, {100, 100}).onClick.calls.push_back({&target, "", "Say", std::string("low"), true});
    tapAt({50, 50});
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"Say high"}));
    auto order = sys.canvasesInDrawOrder();
    ASSERT_EQ(order.size(), 2u);
    // The list runs from back to front: the canvas drawn first, and so lowest, comes first.
    EXPECT_EQ(order[0]->name(), "Low");
}

TEST_F(UiTest, ScriptedTapByPathClicksAtTheNextFrame) {
    build(kMenu);
    auto* rec = world.find("Menu")->getComponent<Recorder>();
    // An unknown path is refused at once through the return value, so a script can tell a wrong
    // path from a tap that had no effect.
    EXPECT_FALSE(sys.tap("/Canvas/Missing"));
    // The path names the label, which has no button of its own; the click goes up to Level3.
    EXPECT_TRUE(sys.tap("/Canvas/Level3/Label"));
    // The tap is only queued so far. The bindings run during the next step().
    EXPECT_TRUE(rec->calls.empty());
    step();
    EXPECT_EQ(rec->calls.size(), 3u);
    auto centre = sys.screenCenterOf("Canvas/Level3");
    ASSERT_TRUE(centre);
    // Half the size added to the lower-left corner: 100 + 200 / 2 = 200 and 100 + 80 / 2 = 140.
    // The path is given here without its leading slash, which is accepted too.
    EXPECT_EQ(*centre, glm::vec2(200, 140));
    // Covered by another button: the tap would land on that one, so it is refused.
    Object& canvas = *world.find("Canvas");
    makeButton(canvas, "Cover", {0, 0}, {1280, 720});
    EXPECT_FALSE(sys.tap("/Canvas/Level3"));
}

TEST_F(UiTest, AFailingBindingIsLoggedAndTheRestStillRun) {
    Object& canvas = makeCanvas();
    Object& target = world.createObject("Target");
    auto& rec = target.addComponent<Recorder>();
    Object& gone = world.createObject("Gone");
    gone.addComponent<Recorder>();
    Button& b = makeButton(canvas, "B", {0, 0}, {100, 100});
    // The two bindings that fail are put first on purpose: the third binding and the listener can
    // only run if neither failure ends the loop over the calls.
    b.onClick.calls.push_back({&target, "", "Explode", {}, false});
    b.onClick.calls.push_back({&gone, "", "Clicked", {}, false});
    b.onClick.calls.push_back({&target, "", "Clicked", {}, false});
    int listened = 0;
    b.onClick.addListener([&] { ++listened; });
    // The object is destroyed after the binding to it was stored, and a frame passes before the
    // tap, so the click meets a target that no longer exists.
    world.destroy(gone);
    step();
    tapAt({50, 50});
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"Clicked"}));
    EXPECT_EQ(listened, 1);
    // Each failure leaves its own trace in the log: "boom" for the method that fails, "gone" for
    // the lost target.
    EXPECT_TRUE(logs.contains("boom"));
    EXPECT_TRUE(logs.contains("gone"));
}

TEST_F(UiTest, CopiedButtonCallsTheCopyOfItsTarget) {
    Object& canvas = makeCanvas();
    Object& panel = makeRect(canvas, "Panel", {0, 0}, {200, 200});
    auto& rec = panel.addComponent<Recorder>();
    Button& b = makeButton(panel, "B", {0, 0}, {100, 100});
    // The binding points at the panel, which is itself part of the tree being copied. In the copy
    // it must point at the copied panel, or pressing the copy would act on the original.
    b.onClick.calls.push_back({&panel, "", "Clicked", {}, false});
    // Copied as a root, then placed under the canvas.
    Object& copy = world.instantiate(panel);
    copy.transform().setParent(&canvas.transform(), false);
    copy.getComponent<RectTransform>()->anchoredPosition = {500, 0};
    // The copied button now starts at x = 500, while the original panel ends at x = 200, so this
    // tap can reach only the copy.
    tapAt({550, 50});
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(copy.getComponent<Recorder>()->calls, (std::vector<std::string>{"Clicked"}));
}

TEST_F(UiTest, BadBindingsInSceneFilesAreLocatedLoadErrors) {
    struct Case {
        const char* binding;
        const char* fragment;
    };
    // Each binding has one mistake, and the fragment is the word the error must contain: an
    // unknown method, an argument of the wrong type, an argument too many, an unknown target, a
    // component the target lacks, and an unknown key.
    const Case cases[] = {
        {R"({"target": "@menu", "method": "NoSuchMethod"})", "NoSuchMethod"},
        {R"({"target": "@menu", "method": "OpenSelectedLevel", "arg": "three"})", "arg"},
        {R"({"target": "@menu", "method": "Clicked", "arg": 1})", "takes no argument"},
        {R"({"target": "@nobody", "method": "Clicked"})", "target"},
        {R"({"target": "@menu", "component": "Image", "method": "Clicked"})", "has no Image"},
        {R"({"target": "@menu", "method": "Clicked", "when": 2})", "when"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binding);
        std::string text = std::string(R"({"objects": [
          {"id": "menu", "name": "Menu", "components": [{"type": "Recorder"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Btn", "components": [{"type": "RectTransform"}, {"type": "Image"},
              {"type": "Button", "onClick": [)") + c.binding + "]}]}]}]}";
        try {
            build(text);
            // Reached only if the bad binding loaded. It marks the test as failed but lets the
            // remaining cases run.
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            std::string what = e.what();
            // The message must name the field, the object that holds the button and the mistake
            // itself, so that an author can find the spot in a large scene file.
            EXPECT_NE(what.find("onClick"), std::string::npos) << what;
            EXPECT_NE(what.find("Btn"), std::string::npos) << what;
            EXPECT_NE(what.find(c.fragment), std::string::npos) << what;
        }
    }
}

TEST_F(UiTest, ButtonTintFollowsItsState) {
    Object& canvas = makeCanvas();
    Button& b = makeButton(canvas, "B", {0, 0}, {100, 100});
    // With a white image the drawn colour is exactly the colour of the button's state, which keeps
    // the expected values simple.
    b.getComponent<Image>()->color = {1, 1, 1, 1};
    b.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    b.disabledColor = {1, 1, 1, 0.25f};
    // Runs a frame first, because the draw list shows a changed state only after it has been
    // rebuilt.
    auto drawnColor = [&] {
        step();
        return sys.drawList().canvases.at(0).items.at(0).quad.color;
    };
    EXPECT_EQ(drawnColor(), (Color{1, 1, 1, 1}));
    touch(1, {50, 50}, Touch::Phase::Began);
    // Read directly, without drawnColor(): the list already shows the pressed colour when touch()
    // returns.
    EXPECT_EQ(sys.drawList().canvases.at(0).items.at(0).quad.color, (Color{0.5f, 0.5f, 0.5f, 1}));
    touch(1, {50, 50}, Touch::Phase::Ended);
    b.interactable = false;
    EXPECT_EQ(drawnColor(), (Color{1, 1, 1, 0.25f}));
}

TEST_F(UiTest, MouseHighlightsHoveredButtonAndClicksLikeAFinger) {
    Object& canvas = makeCanvas();
    Object& target = world.createObject("Target");
    auto& rec = target.addComponent<Recorder>();
    Button& b = makeButton(canvas, "B", {0, 0}, {100, 100});
    b.onClick.calls.push_back({&target, "", "Clicked", {}, false});
    // The second argument tells whether the mouse button is down. The pointer starts away from the
    // button, hovers, presses, releases and leaves; the click is expected only after the release.
    input(world).setPointer({500, 500}, false);
    step(2);
    EXPECT_EQ(b.currentState(), Selectable::State::Normal);
    input(world).setPointer({50, 50}, false);
    step(2);
    EXPECT_EQ(b.currentState(), Selectable::State::Highlighted);
    input(world).setPointer({50, 50}, true);
    step(2);
    EXPECT_EQ(b.currentState(), Selectable::State::Pressed);
    input(world).setPointer({50, 50}, false);
    step(2);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"Clicked"}));
    input(world).setPointer({500, 500}, false);
    step(2);
    EXPECT_EQ(b.currentState(), Selectable::State::Normal);
}

TEST_F(UiTest, ButtonsWorkWhileTheGameIsPaused) {
    Object& canvas = makeCanvas();
    Object& target = world.createObject("Target");
    auto& rec = target.addComponent<Recorder>();
    makeButton(canvas, "Resume", {0, 0}, {100, 100}).onClick.calls.push_back({&target, "", "Clicked", {}, false});
    // Scaled time stands still from here on, but frames still run, and the UI must not depend on
    // the scaled clock. Otherwise a pause menu could never be closed.
    world.setTimeScale(0);
    tapAt({50, 50});
    EXPECT_EQ(rec.calls.size(), 1u);
}

TEST_F(UiTest, AFingerHeldThroughASceneChangePressesNothingInTheNewScene) {
    Object& canvas = makeCanvas();
    Object& target = world.createObject("Target");
    auto& rec = target.addComponent<Recorder>();
    makeButton(canvas, "Old", {0, 0}, {100, 100}).onClick.calls.push_back({&target, "", "Say", std::string("old"), true});
    touch(1, {50, 50}, Touch::Phase::Began);
    // Forgets the press that began on Old. The finger itself stays down, and its later phases
    // still arrive.
    sys.sceneChanged();
    // Placed exactly where the finger rests. Old is still there as well, but New comes later in
    // the hierarchy and lies on top.
    Button& fresh = makeButton(canvas, "New", {0, 0}, {100, 100});
    fresh.onClick.calls.push_back({&target, "", "Say", std::string("new"), true});
    touch(1, {50, 50}, Touch::Phase::Stationary);
    touch(1, {50, 50}, Touch::Phase::Ended);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(fresh.currentState(), Selectable::State::Normal);
    // A new press is accepted again, so the scene change blocks just the finger that was already
    // down.
    tapAt({50, 50});
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"Say new"}));
}

}  // namespace
}  // namespace ir::test
