// The briefing: story box and mission dialog typed one UTF-16 code unit every 0.04 s, and the
// buttons that lead from one to the other and into play.
#include "tests/core/mission_fixture.h"

#include "platform/log/utf.h"
#include "platform/ui/widgets.h"

using namespace mission_test;

namespace {
std::string shown(ir::Object& o) { return o.getComponent<ir::Text>()->text; }
}  // namespace

// Character k appears k x 0.04 s after the box opens, with no drift from frame lengths: each
// check sits between two characters' times.
TEST_F(MissionTest, TheTypewriterShowsOneCodeUnitEveryFortyMilliseconds) {
    openLevel(0);  // the story opened during this frame, at the current game time
    const double opened = world.time().time;
    const std::string story = core::GameManager::instance->levelStats->storyTxt;
    const std::u16string units = ir::utf8ToUtf16(story);
    ir::Object& box = named("StoryText");
    EXPECT_EQ(shown(box), "");
    runUntil(opened + 0.03);
    EXPECT_EQ(shown(box), "");
    for (size_t k = 1; k <= units.size(); ++k) {
        runUntil(opened + 0.04 * double(k) + 0.02);
        EXPECT_EQ(ir::utf8ToUtf16(shown(box)), units.substr(0, k)) << "after " << k << " steps";
    }
    EXPECT_EQ(shown(box), story);
}

TEST_F(MissionTest, AFiftyCharacterStoryShowsItsLastCharacterTwoSecondsAfterItOpens) {
    openLevel(1);
    ir::Object& box = named("StoryText");
    const double opened = world.time().time;
    ui().startSequence(ui().Typer(std::string(50, 'x'), &box));
    runUntil(opened + 1.98);
    EXPECT_EQ(shown(box).size(), 49u);
    runUntil(opened + 2.02);
    EXPECT_EQ(shown(box).size(), 50u);
}

TEST_F(MissionTest, ACharacterOutsideTheBasicPlaneTakesTwoSteps) {
    openLevel(1);
    ir::Object& box = named("StoryText");
    box.getComponent<ir::Text>()->text = "";
    const double opened = world.time().time;
    ui().startSequence(ui().Typer("任\U0001F697务", &box));
    runUntil(opened + 0.06);
    EXPECT_EQ(shown(box), "任");
    runUntil(opened + 0.10);
    EXPECT_EQ(ir::utf16Length(shown(box)), 2u);  // half of the pair
    runUntil(opened + 0.14);
    EXPECT_EQ(shown(box), "任\U0001F697");
    runUntil(opened + 0.18);
    EXPECT_EQ(shown(box), "任\U0001F697务");
}

TEST_F(MissionTest, AnEmptyTextOnlyWaits) {
    openLevel(1);
    ir::Object& box = named("StoryText");
    ui().startSequence(ui().Typer("", &box));
    runFor(0.1);
    EXPECT_EQ(shown(box), "");
}

TEST_F(MissionTest, StoryOkOpensTheDialogAndTheStoryKeepsTypingWhileHidden) {
    openLevel(0);
    runFor(0.1);
    ui().CloseStoryBox();
    EXPECT_FALSE(named("StoryBox").activeSelf());
    EXPECT_TRUE(named("MissionDialog").activeSelf());
    runFor(3);
    EXPECT_EQ(shown(named("StoryText")), gm().levelStats->storyTxt);
    EXPECT_EQ(shown(named("DialogText")), gm().levelStats->instruction);
    EXPECT_EQ(events.texts("host"), std::vector<std::string>{"ClickStoryOkBtn"});
}

TEST_F(MissionTest, MissionOkStartsPlay) {
    openLevel(1);
    runFor(0.2);
    ui().CloseMissionDialog();
    EXPECT_FALSE(named("MissionDialog").activeSelf());
    EXPECT_TRUE(named("panelRobot").activeSelf());
    EXPECT_FALSE(timer().stop);
    EXPECT_TRUE(gm().carAudio);
    EXPECT_EQ(events.texts("host"), std::vector<std::string>{"ClickMissionOKBtn"});
}

TEST_F(MissionTest, LevelOneNeverShowsTheStory) {
    openLevel(1);
    runFor(3);
    EXPECT_FALSE(named("StoryBox").activeSelf());
    EXPECT_EQ(shown(named("StoryText")), "");
}
