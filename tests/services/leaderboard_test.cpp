// The desktop leaderboard: sign-in follows the network, answers come on a later frame, and
// scores are kept in the saved-progress database with their time.
#include <sqlite3.h>

#include <sstream>

#include "platform/services/host_bridge.h"
#include "tests/services/services_fixture.h"

namespace ir::test {
namespace {

// Checks the local score service from sign-in to the rows it leaves in SQLite. Each test installs
// a service, and most sign in and then step the world, because answers are delivered on a later
// step and not inside the request. Scores reported after that are read back through
// leaderboardEntries(), the printed list or a separate database connection. The callbacks from
// record() append to one shared list, so its length and order show how many answers came and when.
// The last test covers the start-up options for network and host layer.
class LeaderboardTest : public ServicesTest {
protected:
    std::vector<bool> answers;
    std::function<void(bool)> record() {
        return [this](bool ok) { answers.push_back(ok); };
    }
};

TEST_F(LeaderboardTest, SignInAnswersOnTheNextFrameAndFollowsTheNetwork) {
    struct Case {
        const char* name;
        NetworkReachability network;
        bool refuse;
        bool signedIn;
    };
    // The refused case has a working network, so the refusal alone explains its failure; mobile
    // data counts as online just like a local network.
    const Case cases[] = {
        {"offline", NetworkReachability::NotReachable, false, false},
        {"refused", NetworkReachability::ReachableViaLocalAreaNetwork, true, false},
        {"local network", NetworkReachability::ReachableViaLocalAreaNetwork, false, true},
        {"mobile data", NetworkReachability::ReachableViaCarrierDataNetwork, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        // A new service for each case, so a sign-in from the case before cannot carry over.
        auto services = std::make_shared<LocalGameServices>("Tester");
        services->setRefuseSignIn(c.refuse);
        setGameServices(services);
        setNetworkOverride(c.network);
        gameServices().authenticate(record());
        EXPECT_TRUE(answers.empty()) << "never inside the request";
        step();
        EXPECT_EQ(answers, std::vector<bool>{c.signedIn});
        EXPECT_EQ(gameServices().authenticated(), c.signedIn);
    }
}

TEST_F(LeaderboardTest, ScoresAreKeptInTheProgressDatabaseOnlyWhenSignedIn) {
    auto services = std::make_shared<LocalGameServices>("Tester");
    setGameServices(services);
    // Reported before any sign-in: the answer is false and no row may be stored.
    gameServices().reportScore(100, "board.main", record());
    step();
    EXPECT_EQ(answers, std::vector<bool>{false}) << "not signed in yet";
    EXPECT_TRUE(leaderboardEntries().empty());

    gameServices().authenticate({});
    step();
    gameServices().reportScore(100, "board.main", record());
    // 2 to the power 40 is 1099511627776, too big for 32 bits, so a narrowing anywhere on the way
    // to the file would show in the row read back.
    gameServices().reportScore(int64_t(1) << 40, "board.main", record());
    step();
    // The list is not cleared in between, so the leading false is the answer from before the
    // sign-in.
    EXPECT_EQ(answers, (std::vector<bool>{false, true, true}));

    // Read back from the file with a connection of our own: the scores outlive the process.
    prefs().close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT board, player, score, reported_at FROM leaderboard_scores "
                                     "ORDER BY score", -1, &st, nullptr), SQLITE_OK);
    std::vector<std::string> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // SQLite's text pointers last only until the next step on the statement, so the columns
        // are copied into a string at once.
        rows.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + " " +
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + " " +
                       std::to_string(sqlite3_column_int64(st, 2)) + " " +
                       std::to_string(sqlite3_column_int64(st, 3)));
    }
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // one open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    // 1700000000 is the test clock in Unix seconds, the same moment the printed list shows as
    // 2023-11-14T22:13:20Z.
    EXPECT_EQ(rows, (std::vector<std::string>{"board.main Tester 100 1700000000",
                                              "board.main Tester 1099511627776 1700000000"}));
    prefs().open(dir / "progress.db");
    EXPECT_EQ(prefs().getInt("anything"), 0) << "the progress store still opens the shared file";
}

TEST_F(LeaderboardTest, PrintListsEveryScoreBestFirst) {
    auto services = std::make_shared<LocalGameServices>("Tester");
    setGameServices(services);
    gameServices().authenticate({});
    step();
    gameServices().reportScore(100, "b", {});
    gameServices().reportScore(300, "b", {});
    // No step follows before printing: the rows are there as soon as the score is reported, and
    // only the answers wait.
    gameServices().reportScore(5, "a", {});
    std::ostringstream out;
    printLeaderboard(out);
    // Boards come in name order and the best score leads within its board, so a's 5 stands before
    // b's 300 and 100.
    EXPECT_EQ(out.str(),
              "a\tTester\t5\t2023-11-14T22:13:20Z\n"
              "b\tTester\t300\t2023-11-14T22:13:20Z\n"
              "b\tTester\t100\t2023-11-14T22:13:20Z\n");
}

TEST_F(LeaderboardTest, BoardNamesAreStoredAsDataNeverAsStatements) {
    setGameServices(std::make_shared<LocalGameServices>("Tester"));
    gameServices().authenticate({});
    step();
    // Pasted into the SQL text, the quote and bracket would end the value and the rest would run
    // as a statement; bound as data, the name comes back unchanged.
    const std::string board = "x'); DROP TABLE leaderboard_scores; --";
    gameServices().reportScore(1, board, record());
    step();
    EXPECT_EQ(answers, std::vector<bool>{true});
    auto entries = leaderboardEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].board, board);
}

TEST_F(LeaderboardTest, WithTheStoreInMemoryScoresStillWorkForTheRun) {
    prefs().close();
    setGameServices(std::make_shared<LocalGameServices>("Tester"));
    gameServices().authenticate({});
    step();
    gameServices().reportScore(7, "mem", record());
    step();
    EXPECT_EQ(answers, std::vector<bool>{true});
    // Looks for its own entry and makes no claim about how many others there are.
    bool found = false;
    for (auto& e : leaderboardEntries()) found |= e.board == "mem" && e.score == 7;
    EXPECT_TRUE(found);
}

TEST_F(LeaderboardTest, ForcedOfflineWinsOverTheInterfaces) {
    setNetworkOverride(NetworkReachability::NotReachable);
    EXPECT_FALSE(internetReachable());
    // Lifts the override, so the answer now depends on the machine running the test.
    setNetworkOverride(std::nullopt);
    // Whatever this machine has, the answer is one of the three and asking twice agrees.
    EXPECT_EQ(networkReachability(), networkReachability());
}

}  // namespace
}  // namespace ir::test

namespace ir::test {
namespace {

TEST_F(ServicesTest, CommandLineOptionsSetTheNetworkAndTheHostLayer) {
    // An empty class path means no host layer is wanted, which counts as success.
    EXPECT_TRUE(configureServices({.hostClasspath = {}, .offline = true, .launchUrls = false}));
    EXPECT_FALSE(internetReachable());
    // A path that does not exist makes the call return false and logs one error.
    EXPECT_FALSE(configureServices({.hostClasspath = (dir / "missing").string(), .offline = false,
                                    .launchUrls = false}));
    EXPECT_EQ(logs.count(LogLevel::Error, "not a folder"), 1);
    std::string error;
    EXPECT_EQ(hostBridge().create("com.android.boot.relay.AndroidHelper", error), nullptr)
        << "no host layer after a failed start";
}

}  // namespace
}  // namespace ir::test
