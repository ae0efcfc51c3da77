// The executable with a damaged saved-progress store: a truncated file, random bytes, a folder
// where the file should be, a data folder it may not write, a data folder that cannot exist.
// The game never crashes: it starts fresh (moving the damaged file aside) or runs without
// saving, and says so in its log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "tests/reliability/run_game.h"

namespace ir::reliability {
namespace {
namespace fs = std::filesystem;

constexpr int kNobody = 65534;

class DamagedStore : public ::testing::Test {
public:  // the cases of the table below reach the helpers
    DamagedStore() {
        dir = fs::temp_directory_path() / ("ironshift-damaged-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "save");
        fs::permissions(dir, fs::perms::all);  // the child may run as another user
    }
    ~DamagedStore() override {
        std::error_code ec;
        fs::permissions(dir / "save", fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    fs::path store() const { return dir / "save" / "progress.db"; }
    GameRun game(std::vector<std::string> args, int asUser = 0) {
        args.insert(args.begin(), {"--save-dir", (dir / "save").string()});
        return runGame(args, dir, asUser);
    }
    // A real store holding the given writes, closed cleanly.
    void makeStore(const std::vector<std::string>& sets) {
        std::vector<std::string> args;
        for (auto& s : sets) args.insert(args.end(), {"--set-int", s});
        args.push_back("--print-prefs");
        ASSERT_EQ(game(args).status, 0);
        ASSERT_TRUE(fs::is_regular_file(store()));
    }
    std::vector<std::string> movedAside() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir / "save"))
            if (e.path().filename().string().find(".damaged-") != std::string::npos)
                out.push_back(e.path().filename().string());
        return out;
    }
    static void expectNoCrash(const GameRun& r) {
        EXPECT_TRUE(r.exited) << "killed by signal " << r.signal << "\n" << r.err;
        EXPECT_EQ(r.status, 0) << r.err;
    }
    // A short headless mission start: the game writes the chosen level itself.
    const std::vector<std::string> play{"--headless", "--level", "0", "--seconds", "2"};
    fs::path dir;
};

TEST_F(DamagedStore, ADamagedFileIsMovedAsideAndTheGameStartsFreshAndSavesAgain) {
    struct Case {
        const char* name;
        std::function<void(DamagedStore&)> damage;
    };
    const std::vector<Case> cases = {
        {"truncated inside its first page",
         [](DamagedStore& t) { t.makeStore({"UnlockedLevels=7"}); fs::resize_file(t.store(), 1000); }},
        {"truncated after its header page",
         [](DamagedStore& t) { t.makeStore({"UnlockedLevels=7"}); fs::resize_file(t.store(), 4096 + 100); }},
        {"random bytes",
         [](DamagedStore& t) {
             std::mt19937 rng(7);
             std::string bytes(8192, '\0');
             for (auto& b : bytes) b = char(rng());
             std::ofstream(t.store(), std::ios::binary) << bytes;
         }},
        {"a folder where the file should be",
         [](DamagedStore& t) {
             fs::create_directories(t.store() / "inside");
             std::ofstream(t.store() / "inside" / "note.txt") << "not a store";
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "save");
        fs::create_directories(dir / "save");
        c.damage(*this);
        GameRun r = game(play);
        expectNoCrash(r);
        EXPECT_NE(r.err.find("saved progress:"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("starting fresh"), std::string::npos) << r.err;
        EXPECT_EQ(movedAside().size(), 1u);
        // The fresh store took the game's own write and opens cleanly next time.
        GameRun after = game({"--print-prefs"});
        expectNoCrash(after);
        EXPECT_EQ(after.out, "OpenSelectedLevel int 0\n");
        EXPECT_EQ(movedAside().size(), 1u) << "the fresh store was damaged too";
    }
}

TEST_F(DamagedStore, AReadOnlyDataFolderKeepsTheSavedValuesAndRunsWithoutSaving) {
    makeStore({"UnlockedLevels=5", "OpenSelectedLevel=2"});
    const std::string before = slurp(store());
    fs::permissions(store(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir / "save", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // As root every folder is writable: the game runs as an ordinary user then.
    const int user = ::geteuid() == 0 ? kNobody : 0;
    GameRun r = game(play, user);
    if (r.status == 125 || r.status == 127) GTEST_SKIP() << "cannot run the game as an ordinary user";
    expectNoCrash(r);
    EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("progress is kept in memory only"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(store()), before);
    EXPECT_TRUE(movedAside().empty());
    GameRun prefs = game({"--print-prefs"}, user);
    expectNoCrash(prefs);
    EXPECT_EQ(prefs.out, "OpenSelectedLevel int 2\nUnlockedLevels int 5\n");
}

TEST_F(DamagedStore, ADataFolderThatCannotBeCreatedRunsWithoutSaving) {
    std::ofstream(dir / "blocker") << "a file where the data folder should be";
    GameRun r = runGame({"--save-dir", (dir / "blocker" / "ironshift").string(), "--headless", "--level", "0",
                         "--seconds", "2"},
                        dir);
    expectNoCrash(r);
    EXPECT_NE(r.err.find("progress is kept in memory only"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "blocker"));
}

}  // namespace
}  // namespace ir::reliability
