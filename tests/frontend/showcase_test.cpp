// The menu robot showcase: one model at a time for its own delay, endlessly, restarting from
// model 0 (with its trigger) whenever the showcase object becomes active again.
#include "tests/frontend/menu_fixture.h"

namespace ir::test {
namespace {

class ShowcaseTest : public MenuTest {
protected:
    // The model shown at each of `frames` frames from now.
    std::vector<int> timeline(int frames) {
        std::vector<int> out;
        for (int i = 0; i < frames; ++i) {
            step();
            out.push_back(modelShown());
        }
        return out;
    }
    // Lengths of the runs of one value: {model, frames} pairs.
    static std::vector<std::pair<int, int>> runs(const std::vector<int>& t) {
        std::vector<std::pair<int, int>> out;
        for (int m : t) {
            if (out.empty() || out.back().first != m) out.push_back({m, 0});
            ++out.back().second;
        }
        return out;
    }
};

TEST_F(ShowcaseTest, EachModelStaysForItsDelayAndTheLoopHasNoGap) {
    buildMenu({2, 3, 4});
    // Model 0 has been shown since the scene came to life, one frame ago.
    auto r = runs(timeline(60 * 20));
    ASSERT_GE(r.size(), 5u);
    EXPECT_EQ(r[0].first, 0);
    EXPECT_EQ(r[1], (std::pair<int, int>{1, 180}));
    EXPECT_EQ(r[2], (std::pair<int, int>{2, 240}));
    EXPECT_EQ(r[3], (std::pair<int, int>{0, 120}));
    EXPECT_EQ(r[4], (std::pair<int, int>{1, 180}));
    for (auto& [model, frames] : r) EXPECT_GE(model, 0) << "never none or several at once";
}

TEST_F(ShowcaseTest, EveryShownModelGetsTheTriggerNamedLikeIt) {
    buildMenu({1, 1});
    EXPECT_TRUE(models[0]->getComponent<Animator>()->isInState("Shown"));
    runFor(1.05);
    EXPECT_EQ(modelShown(), 1);
    EXPECT_TRUE(models[1]->getComponent<Animator>()->isInState("Shown"));
}

TEST_F(ShowcaseTest, AZeroDelayShowsItsModelForOneFrame) {
    buildMenu({0, 1});
    auto r = runs(timeline(200));
    // Model 0's zero wait ended in the frame that started the menu: model 1 was already shown.
    EXPECT_EQ(r[0], (std::pair<int, int>{1, 59}));
    EXPECT_EQ(r[1], (std::pair<int, int>{0, 1}));
    EXPECT_EQ(r[2], (std::pair<int, int>{1, 60}));
}

TEST_F(ShowcaseTest, LeavingMidDelayHidesAllAndReturningStartsAtModelZeroWithItsTrigger) {
    buildMenu({2, 3});
    runFor(2.5);
    EXPECT_EQ(modelShown(), 1);
    menu->EnableLevelSelectionScreen();
    EXPECT_EQ(modelShown(), -1);
    step(300);
    EXPECT_EQ(modelShown(), -1) << "no sequence runs while the showcase is off";
    menu->GoBackToMainMenu();
    EXPECT_EQ(modelShown(), 0);
    step();
    EXPECT_TRUE(models[0]->getComponent<Animator>()->isInState("Shown"));
    auto r = runs(timeline(60 * 6));
    EXPECT_EQ(r[0].first, 0);
    // Shown from the return through the frame before the one where 2 s have passed: the step
    // above plus 118 more.
    EXPECT_EQ(r[0].second, 118);
    EXPECT_EQ(r[1], (std::pair<int, int>{1, 180}));
}

TEST_F(ShowcaseTest, EnableTransformationRunsASecondLoopBesideTheFirst) {
    buildMenu({2, 2});
    EXPECT_EQ(world.runningSequenceCount(), 1u);
    showcase->EnableTransformation();
    EXPECT_EQ(world.runningSequenceCount(), 2u);
}

TEST_F(ShowcaseTest, AShowcaseWithoutModelsLogsAnErrorInsteadOfLoopingForever) {
    buildMenu({});
    EXPECT_EQ(logs.count(LogLevel::Error, "has no models"), 1);
    step(10);
    EXPECT_EQ(world.runningSequenceCount(), 0u);
}

}  // namespace
}  // namespace ir::test
