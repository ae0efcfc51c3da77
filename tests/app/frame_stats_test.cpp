// --bench figures: nearest-rank percentiles, frames grouped by the scene they ran in, and a
// scene's load counted from the frame that switched to it through the end of its first frame.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

#include "app/frame_stats.h"
#include "app/options.h"

namespace ironshift {
namespace {

// Nearest rank picks a sample that was really added and never interpolates: of 100 samples the
// median is the 50th, 50, where averaging the middle two would give 50.5. Adding them in reverse
// shows that the order of arrival does not matter.
TEST(FrameStats, PercentilesAreNearestRankOverTheSortedSamples) {
    FrameSamples s;
    // With no samples the median is 0, so an empty set needs no check by the caller.
    EXPECT_EQ(s.median(), 0);
    for (int i = 100; i >= 1; --i) s.add(i);  // 1..100 ms, given in reverse
    EXPECT_EQ(s.median(), 50);
    EXPECT_EQ(s.percentile(0.99), 99);
    EXPECT_EQ(s.max(), 100);
    // A fraction of 0 gives the smallest sample, although its computed rank would lie before the
    // first.
    EXPECT_EQ(s.percentile(0), 1);
    EXPECT_DOUBLE_EQ(s.mean(), 50.5);
    FrameSamples one;
    one.add(7);
    // A single sample answers for a high percentile too.
    EXPECT_EQ(one.percentile(0.99), 7);
}

TEST(FrameStats, FramesGroupBySceneAndLoadsEndWithTheFirstFrame) {
    using namespace std::chrono_literals;
    FrameStats st;
    // The first load has no frame before it to start the clock, so it is opened and closed by
    // hand.
    st.beginLoad();
    std::this_thread::sleep_for(2ms);
    st.endLoad("Splash");
    for (int i = 0; i < 3; ++i) {
        st.beginFrame("Splash");
        // beginFrame names the scene the frame is counted under, endFrame the scene current
        // afterwards. When they differ, the load of the new scene begins.
        st.endFrame(i == 2 ? "MainMenu" : "Splash");  // the third frame switches scenes
    }
    EXPECT_GE(st.loadTime("Splash"), 2.0);
    // A negative time means not measured yet, which keeps it apart from a very quick load.
    EXPECT_LT(st.loadTime("MainMenu"), 0);  // not until its first frame is over
    EXPECT_LT(st.mainMenuFirstFrame(), 0);
    st.beginFrame("MainMenu");
    // This sleep lies inside the menu's first frame, so it must show up in the menu's load time.
    std::this_thread::sleep_for(1ms);
    st.endFrame("MainMenu");
    EXPECT_GE(st.loadTime("MainMenu"), 1.0);
    // The first-frame figure starts earlier than the menu's load and so is the larger of the two.
    EXPECT_GT(st.mainMenuFirstFrame(), st.loadTime("MainMenu"));
    // The frame that switched scenes still belongs to Splash: 3, not 2.
    EXPECT_EQ(st.scenes().at("Splash").count(), 3u);
    EXPECT_EQ(st.scenes().at("MainMenu").count(), 1u);
    std::string r = st.report();
    EXPECT_NE(r.find("bench frames Splash count 3 "), std::string::npos) << r;
    EXPECT_NE(r.find("bench load MainMenu ms "), std::string::npos) << r;
    EXPECT_NE(r.find("bench main-menu-first-frame ms "), std::string::npos) << r;
    EXPECT_NE(r.find("bench peak-rss MB "), std::string::npos) << r;
}

// A presented frame's update is its step less the plan and the submission inside the step.
TEST(FrameStats, PresentedFramesSplitIntoUpdatePlanSubmitAndPresent) {
    using namespace std::chrono_literals;
    FrameStats st;
    st.beginFrame("GamePlay");
    std::this_thread::sleep_for(4ms);
    st.endFrame("GamePlay");
    // The braces hold plan, submit and present in ms. Update is at least 4 - 1.0 - 0.5 = 2.5; the
    // 2.0 of present lies outside the step and is not taken off.
    st.presented(6, 12, {1.0, 0.5, 2.0});
    std::string r = st.report();
    auto at = r.find("bench split GamePlay update_ms ");
    ASSERT_NE(at, std::string::npos) << r;
    double update = 0, plan = 0, submit = 0, present = 0;
    // All four numbers must be read, or the comparisons below would run on the zeros set above.
    ASSERT_EQ(std::sscanf(r.c_str() + at, "bench split GamePlay update_ms %lf plan_ms %lf submit_ms %lf present_ms %lf",
                          &update, &plan, &submit, &present), 4) << r;
    EXPECT_GE(update, 2.5);
    EXPECT_EQ(plan, 1.0);
    EXPECT_EQ(submit, 0.5);
    EXPECT_EQ(present, 2.0);
    // 1000 / 6 ms = 166.7 frames per second.
    EXPECT_NE(r.find("bench window GamePlay frames 1 fps_median 166.7 "), std::string::npos) << r;
}

TEST(FrameStats, TheExecutablePrintsItsFiguresWithBench) {
    EXPECT_TRUE(parseOptions({"--bench"}).options.bench);
    EXPECT_FALSE(parseOptions({}).options.bench);
    // The process id keeps test runs going on at the same time out of each other's save folder.
    auto dir = std::filesystem::temp_directory_path() / ("ironshift-bench-flag-" + std::to_string(::getpid()));
    std::string cmd = std::string(IRONSHIFT_EXE) + " --headless --bench --scene MainMenu --frames 3 --save-dir " +
                      dir.string() + " 2>/dev/null";
    // The deleter closes the pipe if the test leaves early.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 512> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p.get())) out.append(buf.data(), n);
    // release() gives up the pipe first, so it is closed once and the exit status can be read.
    // pclose waits for the program to end, which is why the folder is removed only afterwards.
    EXPECT_EQ(pclose(p.release()), 0);
    std::filesystem::remove_all(dir);
    EXPECT_NE(out.find("bench frames MainMenu count 3 "), std::string::npos) << out;
    EXPECT_NE(out.find("bench load MainMenu ms "), std::string::npos) << out;
    EXPECT_NE(out.find("bench main-menu-first-frame ms "), std::string::npos) << out;
}

}  // namespace
}  // namespace ironshift
