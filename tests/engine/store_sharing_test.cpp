// Saved progress shared with a second running copy of the game, and places and numbers the store
// must not trust: copies that open a fresh folder together, locks held by another copy, a stale
// copy that would lower the unlock, a read-only session after a kill, links and devices where the
// file should be, a disk that takes no writes, and numbers beyond what the game reads.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cfloat>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "tests/engine/store_fixture.h"

namespace ir::test {
namespace {
namespace fs = std::filesystem;

constexpr int kNobody = 65534;

std::string slurp(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Rounds of the two-copies test; IRONSHIFT_STORE_ROUNDS asks for more (a soak, not CI).
int rounds() {
    const char* n = std::getenv("IRONSHIFT_STORE_ROUNDS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 40;
}

TEST_F(StoreTest, TwoCopiesOpeningAFreshFolderTogetherKeepEveryKeyAndMoveNothingAside) {
    constexpr int kKeys = 30;
    for (int round = 0; round < rounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Both children wait on the pipe; closing it starts them at the same moment.
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        pid_t kids[2];
        for (int k = 0; k < 2; ++k) {
            kids[k] = ::fork();
            ASSERT_GE(kids[k], 0);
            if (kids[k] == 0) {
                ::close(gate[1]);
                char c;
                [[maybe_unused]] ssize_t n = ::read(gate[0], &c, 1);
                Store s;
                if (!s.open(file)) ::_exit(2);
                for (int i = 0; i < kKeys; ++i)
                    s.setInt(std::string("copy").append(std::to_string(k)).append("_").append(std::to_string(i)), i);
                ::_exit(0);
            }
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (pid_t p : kids) {
            int status = 0;
            ::waitpid(p, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy could not open the store";
        }
        Store s;
        ASSERT_TRUE(s.open(file));
        ASSERT_EQ(s.entries().size(), size_t(2 * kKeys));
        ASSERT_EQ(damagedCopies(), 0);
    }
    EXPECT_EQ(logs.count(LogLevel::Error), 0);
}

TEST_F(StoreTest, ALockHeldByAnotherCopyIsWaitedForAndNeverTakenForDamage) {
    // An older store in rollback-journal mode, which the open converts to a write-ahead log.
    fs::create_directories(dir);
    {
        Store s;
        ASSERT_TRUE(s.open(file));
        s.setInt("UnlockedLevels", 4);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The other copy reads for a moment (a shared lock on the file), then lets go.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM prefs", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread reader([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    {
        Store s;
        EXPECT_TRUE(s.open(file));
        EXPECT_EQ(s.getInt("UnlockedLevels"), 4);
        reader.join();
    }
    EXPECT_EQ(damagedCopies(), 0);

    // A copy that keeps the file locked throughout: this session runs in memory with the
    // values as they were, and the file is left alone.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        Store s;
        EXPECT_FALSE(s.open(file));
        EXPECT_FALSE(s.memoryReason().empty());
        s.setInt("UnlockedLevels", 5);
        EXPECT_EQ(s.getInt("UnlockedLevels"), 5);
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(damagedCopies(), 0);
    EXPECT_EQ(logs.count(LogLevel::Error, "moved to"), 0);
    Store s;
    ASSERT_TRUE(s.open(file));
    EXPECT_EQ(s.getInt("UnlockedLevels"), 4);
}

TEST_F(StoreTest, AStaleSecondCopyCannotLowerTheUnlock) {
    fs::create_directories(dir);
    Store stale, winner;
    ASSERT_TRUE(stale.open(file));  // opened first, so its cache says nothing is unlocked
    ASSERT_TRUE(winner.open(file));
    EXPECT_TRUE(winner.replaceInt("UnlockedLevels", 0, 1));  // wins level 0
    EXPECT_TRUE(winner.replaceInt("UnlockedLevels", 1, 2));  // and level 1
    EXPECT_EQ(stale.getInt("UnlockedLevels"), 0);
    EXPECT_FALSE(stale.replaceInt("UnlockedLevels", 0, 1)) << "the stale copy wins level 0";
    EXPECT_EQ(stale.getInt("UnlockedLevels"), 2) << "and now reads what the file holds";
    EXPECT_TRUE(stale.replaceInt("UnlockedLevels", 2, 3));
    EXPECT_FALSE(winner.replaceInt("UnlockedLevels", 2, 3));
    stale.close();
    winner.close();
    Store s;
    ASSERT_TRUE(s.open(file));
    EXPECT_EQ(s.getInt("UnlockedLevels"), 3);
}

TEST_F(StoreTest, AReadOnlySessionAfterAKillReadsTheWriteAheadLog) {
    fs::create_directories(dir);
    // A run folds 3 into the file, writes 4 into the log, and is killed before it folds that in.
    const int killed = inChild([&] {
        Store s;
        s.open(file);
        s.setInt("UnlockedLevels", 3);
        s.writeThrough();
        s.setInt("UnlockedLevels", 4);
        ::kill(::getpid(), SIGKILL);
        return 0;
    });
    ASSERT_EQ(killed, -1);
    ASSERT_GT(fs::file_size(fs::path(file.string() + "-wal")), 0u);
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    std::error_code ec;
    for (const char* f : {"progress.db", "progress.db-wal", "progress.db-shm"}) fs::permissions(dir / f, readOnly, ec);
    fs::permissions(dir, readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    // Root may write anywhere: the session runs as an ordinary user then.
    const int read = inChild([&] {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return 125;
        Store s;
        if (s.open(file)) return 3;  // it should not have been writable
        return s.getInt("UnlockedLevels") == 4 ? 0 : 10 + s.getInt("UnlockedLevels");
    });
    if (read == 125) GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_EQ(read, 0) << (read >= 10 ? "read " + std::to_string(read - 10) + " instead of 4" : "opened for writing");
}

TEST_F(StoreTest, LinksAndDevicesWhereTheFileShouldBeAreRefusedWithoutWritingBesideThem) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path& elsewhere)> make;  // returns the link's target
    };
    const Case cases[] = {
        {"a link to a fifo", [&](const fs::path& elsewhere) {
             ::mkfifo((elsewhere / "pipe").c_str(), 0644);
             fs::create_symlink(elsewhere / "pipe", file);
             return elsewhere / "pipe";
         }},
        {"a link to another program's file", [&](const fs::path& elsewhere) {
             std::ofstream(elsewhere / "notes.txt") << "not ours";
             fs::create_symlink(elsewhere / "notes.txt", file);
             return elsewhere / "notes.txt";
         }},
        {"a fifo in its place", [&](const fs::path&) {
             ::mkfifo(file.c_str(), 0644);
             return file;
         }},
        {"its log is a link", [&](const fs::path& elsewhere) {
             { Store s; s.open(file); s.setInt("UnlockedLevels", 2); }
             std::ofstream(elsewhere / "victim") << "keep me";
             fs::create_symlink(elsewhere / "victim", file.string() + "-wal");
             return elsewhere / "victim";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        const fs::path elsewhere = dir / "elsewhere";
        fs::create_directories(elsewhere);
        const fs::path target = c.make(elsewhere);
        const std::string before = fs::is_regular_file(target) ? slurp(target) : "";
        logs.clear();
        Store s;
        EXPECT_FALSE(s.open(file));
        EXPECT_FALSE(s.persistent());
        EXPECT_FALSE(s.memoryReason().empty());
        s.setInt("UnlockedLevels", 1);
        EXPECT_EQ(s.getInt("UnlockedLevels"), 1) << "the session still plays, in memory";
        s.close();
        for (const char* side : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(fs::exists(target.string() + side)) << side << " written beside the target";
        if (!before.empty()) {
            EXPECT_EQ(slurp(target), before);
        }
        EXPECT_EQ(damagedCopies(), 0);
        EXPECT_TRUE(logs.contains("progress is kept in memory only"));
    }
}

TEST_F(StoreTest, ADiskThatTakesNoWritesRunsInMemoryAndMovesNothingAside) {
    fs::create_directories(dir);
    // Every write fails, as on a full disk: the file may be created but not given a byte.
    const int result = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return 125;
        Store s;
        if (s.open(file)) return 3;
        s.setInt("UnlockedLevels", 1);
        return s.getInt("UnlockedLevels") == 1 && !s.memoryReason().empty() ? 0 : 4;
    });
    ASSERT_NE(result, 125);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(damagedCopies(), 0);
    Store s;
    EXPECT_TRUE(s.open(file)) << "the folder is usable again once the disk takes writes";
    EXPECT_EQ(damagedCopies(), 0);
}

TEST_F(StoreTest, NumbersBeyondWhatTheGameReadsAreClampedWithAWarning) {
    fs::create_directories(dir);
    { Store s; ASSERT_TRUE(s.open(file)); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* rows =
        "INSERT INTO prefs VALUES('big', 0, 1099511627779, 0);"     // 2^40 + 3
        "INSERT INTO prefs VALUES('small', 0, -1099511627776, 0);"
        "INSERT INTO prefs VALUES('huge float', 1, 0, 1e30);"
        "INSERT INTO prefs VALUES('beyond float', 1, 0, 1e300);"
        "INSERT INTO prefs VALUES('below float', 1, 0, -1e300);"
        "INSERT INTO prefs VALUES('fine', 1, 0, 2.5);";
    ASSERT_EQ(sqlite3_exec(db, rows, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    Store s;
    ASSERT_TRUE(s.open(file));
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
    } cases[] = {
        {"big", INT_MAX, float(INT_MAX)},
        {"small", INT_MIN, float(INT_MIN)},
        {"huge float", INT_MAX, 1e30f},
        {"beyond float", INT_MAX, FLT_MAX},
        {"below float", INT_MIN, -FLT_MAX},
        {"fine", 2, 2.5f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.getInt(c.key), c.asInt) << c.key;
        EXPECT_EQ(s.getFloat(c.key), c.asFloat) << c.key;
    }
    EXPECT_GE(logs.count(LogLevel::Warning, "saved progress: 'big'"), 1);
    EXPECT_GE(logs.count(LogLevel::Warning, "saved progress: 'huge float'"), 1);
    EXPECT_EQ(logs.count(LogLevel::Warning, "'fine'"), 0);
    // A number that is not finite is never written.
    s.setFloat("LevelStarReward0", 0.5f);
    s.setFloat("LevelStarReward0", std::numeric_limits<float>::infinity());
    s.setFloat("LevelStarReward0", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(s.getFloat("LevelStarReward0"), 0.5f);
    EXPECT_EQ(logs.count(LogLevel::Error, "is not a finite number"), 2);
}

}  // namespace
}  // namespace ir::test
