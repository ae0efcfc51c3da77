// The host event reporter: the text of every report, lookups of the reporter and the host
// object, and the reward callbacks it keeps.
#include <functional>

#include "tests/host/host_fixture.h"

namespace ir::test {
namespace {

using Report = std::function<void(SendMsgAndroidUtil&)>;

// One report call and the exact text it must send; the name only labels a failure through
// SCOPED_TRACE.
struct ReportCase {
    const char* name;
    Report report;
    const char* text;
};

class ReporterTest : public HostTest {};

TEST_F(ReporterTest, EveryReportSendsItsTextToInvokeAndAsAnEventLine) {
    // Two rows may share a text: resuming through ClickPauseBtn(false) and the continue button
    // both send ContinueGame. GameOver sends its argument as it stands, or "GameOver" without one,
    // while other reports put a prefix before theirs, as in Click + StoryOkBtn.
    const ReportCase cases[] = {
        {"menu start", [](auto& r) { r.LoadScene("MainScene"); }, "LoadMainScene"},
        {"level selection opens", [](auto& r) { r.ClickOpenUIBtn("SelectLevelPanel", true); }, "OpenSelectLevelPanel"},
        {"level selection closes", [](auto& r) { r.ClickOpenUIBtn("SelectLevelPanel", false); }, "CloseSelectLevelPanel"},
        {"level launch", [](auto& r) { r.ClickStartGameBtn(); }, "StartGame"},
        {"story ok", [](auto& r) { r.ClickSelectBtn("StoryOkBtn"); }, "ClickStoryOkBtn"},
        {"mission ok", [](auto& r) { r.ClickSelectBtn("MissionOKBtn"); }, "ClickMissionOKBtn"},
        {"pause", [](auto& r) { r.ClickPauseBtn(true); }, "PauseGame"},
        {"resume", [](auto& r) { r.ClickPauseBtn(false); }, "ContinueGame"},
        {"continue button", [](auto& r) { r.ClickContinueGameBtn(); }, "ContinueGame"},
        {"win", [](auto& r) { r.GameOver(std::string("GameWin")); }, "GameWin"},
        {"loss", [](auto& r) { r.GameOver(std::string("GameFail")); }, "GameFail"},
        {"restart", [](auto& r) { r.ClickRestartGameBtn(); }, "RestartGame"},
        {"home", [](auto& r) { r.ClickHomeBtn(); }, "HomeBtn"},
        {"next level", [](auto& r) { r.ClickSelectBtn("NextLevel"); }, "ClickNextLevel"},
        {"game over", [](auto& r) { r.GameOver(); }, "GameOver"},
        {"settings open", [](auto& r) { r.ClickOpenSettingBtn(true); }, "OpenSetting"},
        {"settings close", [](auto& r) { r.ClickOpenSettingBtn(false); }, "CloseSetting"},
        {"quit", [](auto& r) { r.ClickQuitCurrentGameBtn(); }, "QuitCurrentGame"},
        {"exit", [](auto& r) { r.ClickExitGameBtn(); }, "ExitGame"},
        {"return", [](auto& r) { r.ClickReturnBtn(); }, "ReturnBtn"},
        {"music on", [](auto& r) { r.ClickBgMusicBtn(true); }, "OpenBgMusic"},
        {"music off", [](auto& r) { r.ClickBgMusicBtn(false); }, "CloseBgMusic"},
        {"audio on", [](auto& r) { r.ClickAudioBtn(true); }, "OpenAudio"},
        {"audio off", [](auto& r) { r.ClickAudioBtn(false); }, "CloseAudio"},
        {"vibrate on", [](auto& r) { r.ClickVibrateBtn(true); }, "OpenVibrate"},
        {"vibrate off", [](auto& r) { r.ClickVibrateBtn(false); }, "CloseVibrate"},
        {"rank on", [](auto& r) { r.ClickRankBtn(true); }, "OpenRank"},
        {"rank off", [](auto& r) { r.ClickRankBtn(false); }, "CloseRank"},
        {"skin on", [](auto& r) { r.ClickOpenSkinBtn(true); }, "OpenSelectSkin"},
        {"skin off", [](auto& r) { r.ClickOpenSkinBtn(false); }, "CloseSelectSkin"},
        {"confirm", [](auto& r) { r.ClickConfirmBtn(); }, "ConfirmBtn"},
        {"cancel", [](auto& r) { r.ClickCancleBtn(); }, "CancleBtn"},
        {"buy", [](auto& r) { r.ClickBuyBtn(); }, "BuyBtn"},
        {"store", [](auto& r) { r.ClickStoreBtn(); }, "StoreBtn"},
        {"skill up", [](auto& r) { r.ClickSkillUpBtn("Armor"); }, "SkillUpArmor"},
        {"use skill", [](auto& r) { r.ClickUseSkillBtn(); }, "UseSkillBtn"},
        {"watch ad", [](auto& r) { r.ClickWatchAdBtn("Coins", [] {}); }, "RewardCoins"},
    };
    addReporter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are emptied for each case, so the comparisons below also catch a report
        // that sends twice. The count of created objects is not reset by this, which the check
        // after the loop relies on.
        host->clear();
        events.clear();
        SendMsgAndroidUtil* reporter = SendMsgAndroidUtil::Instance(world);
        ASSERT_NE(reporter, nullptr);
        c.report(*reporter);
        EXPECT_EQ(host->texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(events.texts("host"), std::vector<std::string>{c.text});
    }
    // The first pass makes the host object and the other 36 lookups find it cached.
    EXPECT_EQ(host->createdCount(), 1) << "the host object is made once per reporter";
}

// callMethod goes straight to the component without Instance(), and it is Instance() that makes
// the host object. The first three reports therefore leave an event line but send nothing; the two
// after the lookup do both. That is why the host has two texts and the event list five.
TEST_F(ReporterTest, ButtonBindingsReachTheReportsByName) {
    auto& reporter = addReporter();
    EXPECT_TRUE(reporter.callMethod("ClickPauseBtn", Value(true)));
    EXPECT_TRUE(reporter.callMethod("ClickSelectBtn", Value(std::string("NextLevel"))));
    EXPECT_TRUE(reporter.callMethod("ClickHomeBtn"));
    SendMsgAndroidUtil::Instance(
        world);  // the bound calls above ran before any lookup made the host object
    EXPECT_TRUE(reporter.callMethod("GameOver"));
    EXPECT_TRUE(reporter.callMethod("GameOver", Value(std::string("GameWin"))));  // the text form
    EXPECT_EQ(host->texts(), (std::vector<std::string>{"GameOver", "GameWin"}));
    EXPECT_EQ(events.texts("host"),
              (std::vector<std::string>{"PauseGame", "ClickNextLevel", "HomeBtn", "GameOver", "GameWin"}));
}

// A failed creation does not hide the reporter: the lookup still returns it, and its reports still
// write their event lines. The failure is remembered for this reporter, so the second lookup does
// not try again.
TEST_F(ReporterTest, WithoutTheHostClassEachLookupLogsOnceAndReportsAreSkipped) {
    setHostBridge(nullptr);
    addReporter();
    SendMsgAndroidUtil* reporter = SendMsgAndroidUtil::Instance(world);
    ASSERT_NE(reporter, nullptr);
    reporter->ClickStartGameBtn();
    SendMsgAndroidUtil::Instance(world)
        ->ClickHomeBtn();  // cached: no second lookup, no second error
    EXPECT_EQ(logs.count(LogLevel::Error, "JavaObject异常"), 1);
    EXPECT_EQ(SendMsgAndroidUtil::hostObject(), nullptr);
    EXPECT_EQ(events.texts("host"), (std::vector<std::string>{"StartGame", "HomeBtn"}));
}

// The host object is shared state that outlives the reporter it was made for. The second
// reporter's lookup tries to make its own, logs the failure and leaves the old object in place, so
// RestartGame still goes out on it.
TEST_F(ReporterTest, AFailedCreationKeepsTheEarlierHostObject) {
    auto& first = addReporter("First");
    SendMsgAndroidUtil::Instance(world);
    auto earlier = SendMsgAndroidUtil::hostObject();
    ASSERT_NE(earlier, nullptr);
    world.destroy(first.object());
    // The destroyed reporter is gone from lookups after this frame, so the next lookup sees Second
    // as a new reporter.
    step();
    setHostBridge(nullptr);
    addReporter("Second");
    SendMsgAndroidUtil::Instance(world)->ClickRestartGameBtn();
    EXPECT_EQ(logs.count(LogLevel::Error, "JavaObject异常"), 1);
    EXPECT_EQ(SendMsgAndroidUtil::hostObject(), earlier);
    // The fixture's own pointer keeps the loopback host alive after the null bridge took its
    // place, so its record can still be read.
    EXPECT_EQ(host->texts(), std::vector<std::string>{"RestartGame"}) << "sent on the earlier object";
}

TEST_F(ReporterTest, ANewReporterGetsANewHostObjectAndLookupsWithoutOneKeepMaking) {
    auto& first = addReporter("First");
    SendMsgAndroidUtil::Instance(world)->ClickStartGameBtn();
    world.destroy(first.object());
    step();
    EXPECT_EQ(SendMsgAndroidUtil::Instance(world), nullptr);
    EXPECT_EQ(SendMsgAndroidUtil::Instance(world), nullptr);
    // One object came from the first reporter's lookup and one from each of the two lookups that
    // returned null. Only a found reporter stops further creation.
    EXPECT_EQ(host->createdCount(), 3) << "every lookup without a reporter makes a host object";
    auto& second = addReporter("Second");
    EXPECT_EQ(SendMsgAndroidUtil::Instance(world), &second);
    SendMsgAndroidUtil::Instance(world)->ClickHomeBtn();
    EXPECT_EQ(host->createdCount(), 4);
    ASSERT_EQ(host->calls().size(), 2u);
    // The loopback host numbers its objects from 1 in order of creation. StartGame went to the
    // first; objects 2 and 3 were made without a reporter and got no call, so HomeBtn goes to the
    // fourth.
    EXPECT_EQ(host->calls()[0].object, 1);
    EXPECT_EQ(host->calls()[1].object, 4);
}

// A lookup that found nothing is not remembered, so the active reporter added afterwards is found
// at once.
TEST_F(ReporterTest, InactiveReportersAreNotFound) {
    auto& hidden = addReporter("Hidden");
    hidden.object().setActive(false);
    EXPECT_EQ(SendMsgAndroidUtil::Instance(world), nullptr);
    auto& shown = addReporter("Shown");
    EXPECT_EQ(SendMsgAndroidUtil::Instance(world), &shown);
}

// The table is keyed by the full text sent, so type "Coins" is stored under "RewardCoins", the
// same text a reply must carry. A second request for a known key leaves the stored callback alone,
// yet the host is still asked to show the ad.
TEST_F(ReporterTest, WatchAdKeepsTheFirstCallbackAndSendsTheKeyEveryTime) {
    addReporter();
    int first = 0, second = 0;
    SendMsgAndroidUtil::Instance(world)->ClickWatchAdBtn("Coins", [&] { ++first; });
    SendMsgAndroidUtil::Instance(world)->ClickWatchAdBtn("Coins", [&] { ++second; });
    EXPECT_EQ(host->texts(), (std::vector<std::string>{"RewardCoins", "RewardCoins"}));
    auto& table = *SendMsgAndroidUtil::Instance(world)->actDict;
    ASSERT_EQ(table.size(), 1u);
    table.at("RewardCoins")();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// An empty type is refused before anything is sent, logged as an event or stored. The table is an
// optional that stays unset until the first registration, so has_value() tells that none took
// place.
TEST_F(ReporterTest, WatchAdWithAnEmptyTypeOrNoHostObjectRegistersNothing) {
    auto& reporter = addReporter();
    SendMsgAndroidUtil::Instance(world)->ClickWatchAdBtn("", [] {});
    EXPECT_EQ(logs.count(LogLevel::Error, "广告类型为空!"), 1);
    EXPECT_TRUE(host->texts().empty());
    EXPECT_TRUE(events.texts("host").empty());
    EXPECT_FALSE(reporter.actDict.has_value());

    // Without this reset the host object made by the first lookup would stay in use, even with the
    // null bridge set, and the reward would be registered.
    SendMsgAndroidUtil::resetForTests();
    setHostBridge(nullptr);
    SendMsgAndroidUtil::Instance(world)->ClickWatchAdBtn("Coins", [] {});
    EXPECT_FALSE(reporter.actDict.has_value()) << "nothing registered while no host object exists";
    EXPECT_TRUE(host->texts().empty());
}

TEST_F(ReporterTest, AFailingHostCallIsLoggedAndTheCallerGoesOn) {
    addReporter();
    // This makes calls on the host object fail, not its creation. The failure's text ends up in a
    // warning, and the event line is written all the same.
    host->failCalls = "host threw";
    SendMsgAndroidUtil::Instance(world)->ClickStartGameBtn();
    EXPECT_EQ(logs.count(LogLevel::Warning, "host threw"), 1);
    EXPECT_EQ(events.texts("host"), std::vector<std::string>{"StartGame"});
}

}  // namespace
}  // namespace ir::test
