// Buttons and sliders answer to the virtual input named as their shortcut, as to a finger: the
// UI clicks the button when its button goes down, and one press clicks one button, so a press
// that closes a dialog never also closes the dialog it opens, in that frame or later.
#include "tests/ui/ui_fixture.h"

namespace ir::test {
namespace {

class Shortcuts : public UiTest {
protected:
    // The briefing: the story's OK closes the story and opens the mission dialog, whose OK
    // (the same shortcut) closes it.
    void SetUp() override {
        Object& canvas = makeCanvas();
        story = &makeRect(canvas, "Story", {0, 0}, {400, 300});
        dialog = &makeRect(canvas, "Dialog", {0, 0}, {400, 300});
        storyOk = &makeButton(*story, "StoryOk", {100, 20}, {200, 60});
        missionOk = &makeButton(*dialog, "MissionOk", {100, 20}, {200, 60});
        for (Button* b : {storyOk, missionOk}) b->shortcut = "DialogOk";
        storyOk->onClick.addListener([this] {
            clicks.push_back("story");
            story->setActive(false);
            dialog->setActive(true);
        });
        missionOk->onClick.addListener([this] {
            clicks.push_back("mission");
            dialog->setActive(false);
        });
        dialog->setActive(false);
        step();
    }
    void press(const char* name = "DialogOk") {
        input(world).setButtonDown(name);
        step();
        input(world).setButtonUp(name);
        step();
    }
    Object *story = nullptr, *dialog = nullptr;
    Button *storyOk = nullptr, *missionOk = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(Shortcuts, OnePressClosesOneDialog) {
    input(world).setButtonDown("DialogOk");
    step(3);  // held: the press is new in one frame only
    EXPECT_EQ(clicks, std::vector<std::string>{"story"});
    EXPECT_TRUE(dialog->activeSelf());
    input(world).setButtonUp("DialogOk");
    step();
    press();
    EXPECT_EQ(clicks, (std::vector<std::string>{"story", "mission"}));
    EXPECT_FALSE(dialog->activeSelf());
    press();
    EXPECT_EQ(clicks.size(), 2u) << "nothing left to close";
}

// With two buttons of one shortcut on screen, the one shown last (the dialog on top) takes the
// press; a button that does not take clicks is passed over, as by a finger.
TEST_F(Shortcuts, ThePressGoesToTheButtonShownLastThatTakesClicks) {
    dialog->setActive(true);
    press();
    EXPECT_EQ(clicks, std::vector<std::string>{"mission"});
    missionOk->interactable = false;
    dialog->setActive(true);
    press();
    EXPECT_EQ(clicks, (std::vector<std::string>{"mission", "story"}));
    press("Pause");  // another shortcut's press clicks neither
    EXPECT_EQ(clicks.size(), 2u);
}

// A slider moves by its shortcut axis times its range per second, both ways, within its range.
TEST_F(UiTest, ASliderFollowsItsShortcutAxis) {
    Object& canvas = makeCanvas();
    Object& o = makeRect(canvas, "Throttle", {0, 0}, {60, 300});
    o.addComponent<Image>();
    auto& s = o.addComponent<Slider>();
    s.minValue = 0;
    s.maxValue = 2;
    s.shortcut = "ShipThrottle";
    std::vector<float> seen;
    s.onValueChanged.addListener([&](const Value& v) { seen.push_back(std::get<float>(v)); });
    input(world).setAxis("ShipThrottle", 0.5f);
    runFor(1);
    EXPECT_NEAR(s.value(), 1.0f, 0.05f);
    EXPECT_FALSE(seen.empty()) << "a move notifies as a finger's does";
    input(world).setAxis("ShipThrottle", -1);
    runFor(2);
    EXPECT_EQ(s.value(), 0);
    s.interactable = false;
    input(world).setAxis("ShipThrottle", 1);
    runFor(1);
    EXPECT_EQ(s.value(), 0) << "a slider that takes no input keeps its value";
}

}  // namespace
}  // namespace ir::test
