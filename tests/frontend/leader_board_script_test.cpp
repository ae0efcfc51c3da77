// The leaderboard scene: sign-in 2 s after the start when the network is there, the fixed
// score on the button only when signed in, and the two scene buttons.
#include "frontend/leader_board_script.h"
#include "platform/services/leaderboard.h"
#include "platform/services/network.h"
#include "tests/frontend/frontend_fixture.h"

namespace ir::test {
using namespace ::frontend;
namespace {

// Runs the leaderboard component against an in-process game service and a forced network state,
// and reads the outcome from the log and the stored scores. Each test adds a board, lets game time
// pass the 2 s sign-in wait, then presses the buttons by calling their methods directly. The
// service and the network override are global, so the destructor puts both back before the next
// test. The fixture keeps its own pointer to the service so that a test can make it refuse
// sign-in.
class LeaderBoardTest : public FrontendTest {
protected:
    LeaderBoardTest() {
        services = std::make_shared<LocalGameServices>("Tester");
        setGameServices(services);
        setNetworkOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    ~LeaderBoardTest() override {
        setNetworkOverride(std::nullopt);
        setGameServices(nullptr);
    }
    LeaderBoardScript& addBoard() {
        auto& board = world.createObject("LeaderBoard").addComponent<LeaderBoardScript>();
        board.leaderboard = "ironshift.score";
        return board;
    }
    // Each comparison adds 0 or 1, so this counts the entries of 100 on this one board. Callers
    // compare two readings, because entries from other tests may already be there.
    int scoresStored() {
        int n = 0;
        for (auto& e : leaderboardEntries()) n += e.board == "ironshift.score" && e.score == 100;
        return n;
    }
    std::shared_ptr<LocalGameServices> services;
};

TEST_F(LeaderBoardTest, OfflineAtStartNoSignInAndTheScoreButtonDoesNothing) {
    setNetworkOverride(NetworkReachability::NotReachable);
    auto& board = addBoard();
    // Three seconds pass the 2 s mark while offline, which uses up the only sign-in attempt.
    runFor(3);
    setNetworkOverride(NetworkReachability::ReachableViaLocalAreaNetwork);  // back later: no retry
    runFor(3);
    board.OnAddScoreToLeaderBorad();
    step(2);
    EXPECT_FALSE(logs.contains("Login"));
    EXPECT_FALSE(logs.contains("Update Score"));
    EXPECT_FALSE(gameServices().authenticated());
}

TEST_F(LeaderBoardTest, ARefusedSignInIsLoggedAndTheScoreButtonDoesNothing) {
    services->setRefuseSignIn(true);
    auto& board = addBoard();
    // Just past the 2 s wait, so the refusal has already been logged.
    runFor(2.1);
    EXPECT_EQ(logs.count(LogLevel::Info, "Login failed"), 1);
    board.OnAddScoreToLeaderBorad();
    step(2);
    EXPECT_FALSE(logs.contains("Update Score"));
}

TEST_F(LeaderBoardTest, SignedInEveryPressReportsOneHundredAndLogsTheOutcome) {
    const int before = scoresStored();  // the run's in-memory database is shared by tests
    auto& board = addBoard();
    runFor(1.9);
    EXPECT_FALSE(logs.contains("Login")) << "sign-in waits 2 s";
    // Brings the total to 2.1 s, across the 2 s mark that the 1.9 s above stopped short of.
    runFor(0.2);
    EXPECT_EQ(logs.count(LogLevel::Info, "Login Sucess"), 1);
    board.OnAddScoreToLeaderBorad();
    board.OnAddScoreToLeaderBorad();
    step();
    EXPECT_EQ(logs.count(LogLevel::Info, "Update Score Success"), 2);
    EXPECT_EQ(scoresStored() - before, 2);

    setNetworkOverride(NetworkReachability::NotReachable);
    board.OnAddScoreToLeaderBorad();
    step();
    // The shorter text also matches the two success lines above, so a count still at 2 means the
    // offline press logged neither success nor failure.
    EXPECT_EQ(logs.count(LogLevel::Info, "Update Score"), 2) << "offline: the press stops silently";
}

TEST_F(LeaderBoardTest, AFailedReportIsLogged) {
    auto& board = addBoard();
    runFor(2.1);
    board.leaderboard.clear();  // a board the provider cannot record
    board.OnAddScoreToLeaderBorad();
    step();
    EXPECT_EQ(logs.count(LogLevel::Info, "Update Score Fail"), 1);
}

TEST_F(LeaderBoardTest, TheSceneButtonsLoadBuildIndicesOneAndThree) {
    // Build indices follow call order: Board is 0, One is 1, Two is 2 and Three is 3.
    for (const char* name : {"Board", "One", "Two", "Three"}) addScene(name, emptyScene());
    for (auto [press, expected] : {std::pair{&LeaderBoardScript::OnNextScene, "One"},
                                   std::pair{&LeaderBoardScript::OnNotificationScene, "Three"}}) {
        // Each pass starts again from Board with a new component, so the scene reached can only
        // come from this press.
        ASSERT_TRUE(sm->loadSceneNow("Board"));
        auto& board = addBoard();
        (board.*press)();
        step();
        EXPECT_EQ(sm->activeSceneName(), expected);
    }
}

}  // namespace
}  // namespace ir::test
